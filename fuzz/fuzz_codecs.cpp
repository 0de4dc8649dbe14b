// libFuzzer harness: the BMP, PCX and TGA readers (and the BMP fallback) on hostile bytes.
#include "codecs_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::CodecsEntry(data, size);
  return 0;
}
