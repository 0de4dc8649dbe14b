// libFuzzer harness: imglib's BMP reader and packed-DIB parser on hostile bytes.
#include "imglib_open_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::ImglibOpenEntry(data, size);
  return 0;
}
