// Shared by the settings fuzzer and the corpus replay test: parse the text as
// a settings file, write it out and parse it again; the values must survive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/settings_store.h"

namespace kelvra::fuzz {

// False when the round trip changed a value (a fault); true otherwise.
inline bool SettingsRoundTrip(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TSettingsData parsed = ParseSettingsText(text);
  return ParseSettingsText(FormatSettingsText(parsed)) == parsed;
}

}  // namespace kelvra::fuzz
