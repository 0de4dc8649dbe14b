// libFuzzer harness: the GIF reader on hostile bytes.
#include "gif_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::GifEntry(data, size);
  return 0;
}
