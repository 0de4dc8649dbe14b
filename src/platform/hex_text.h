// Numbers and bytes written as hex text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// Upper-case hex of value with at least `digits` digits (Delphi's IntToHex).
std::string IntToHex(uint64_t value, int digits);

// Keeps ASCII letters, digits and the characters in `keep`; every other byte becomes %XX.
std::string PercentEncode(std::string_view text, std::string_view keep);

}  // namespace kelvra
