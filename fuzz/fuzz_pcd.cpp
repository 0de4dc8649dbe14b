// libFuzzer harness: the Photo CD reader, its record and the rights name on hostile bytes.
#include "pcd_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::PcdEntry(data, size);
  return 0;
}
