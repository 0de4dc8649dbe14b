// libFuzzer harness for reading thumbnail cache files.
#include "thumb_cache_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::ThumbFileEntry(data, size);
  return 0;
}
