// libFuzzer harness for Lab script text.
#include <cstdlib>

#include "lab_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kelvra::fuzz::LabScriptHolds(data, size)) std::abort();
  return 0;
}
