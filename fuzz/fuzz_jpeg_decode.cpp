// libFuzzer harness: the JPEG header reader and decoder on hostile bytes.
#include "jpeg_decode_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::JpegDecodeEntry(data, size);
  return 0;
}
