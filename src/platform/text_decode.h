// Text read from outside files: UTF-8 when it is valid UTF-8, else Windows-1252
// (what the older lists and scripts were written in).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

bool IsValidUtf8(std::string_view bytes);
// The text as UTF-8.
std::string DecodeOutsideText(std::string_view bytes);
// Splits at CR LF, LF or CR; a final line without an end counts, an empty tail does not.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace kelvra
