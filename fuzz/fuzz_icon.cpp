// libFuzzer harness: the icon reader on hostile bytes.
#include "icon_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::IconEntry(data, size);
  return 0;
}
