// libFuzzer harness: the PNG reader, and the writer on what it read.
#include "png_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::PngEntry(data, size);
  return 0;
}
