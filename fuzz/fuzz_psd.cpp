// libFuzzer harness: the PSD reader on hostile bytes.
#include "psd_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::fuzz::PsdEntry(data, size);
  return 0;
}
