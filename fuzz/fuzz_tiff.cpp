// libFuzzer harness: the TIFF reader with its pages, and the page writer on what it read.
#include "tiff_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::TiffEntry(data, size);
  return 0;
}
