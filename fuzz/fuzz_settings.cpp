// libFuzzer harness for the settings file parser.
#include <cstdlib>

#include "settings_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!kelvra::fuzz::SettingsRoundTrip(data, size)) std::abort();
  return 0;
}
