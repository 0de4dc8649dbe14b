// One line of a Lab script as the interpreter sees it: the keyword it is dispatched
// on, the argument text as typed and the four numbers.
#pragma once

#include <string>
#include <string_view>

#include "lab/lab_host.h"

namespace kelvra {

struct TLabLine {
  std::string Keyword;  // upper case; "" when a number would not read (the line runs nothing)
  std::string Text;     // the argument text, letter case as typed
  TLabArgs Args{};
  friend bool operator==(const TLabLine&, const TLabLine&) = default;
};

// Splits a line. Nothing is trimmed from the line itself, so a leading blank or a blank
// before "=" makes a keyword no command has, and the line serves as a comment. Lines
// naming TEXTMARK, SAVE, STRING or LOADFILE anywhere take their text after the first
// "=" whole; the others read up to four comma-separated integers (decimal, or "$" and
// hex digits), leading blanks of each removed, the fourth taking the rest of the line.
TLabLine ParseLabLine(std::string_view line);

// A script argument as a number: optional sign, then decimal digits or "$" and up to
// eight hex digits; false for anything else (blanks included) or a value outside 32 bits.
bool ParseLabNumber(std::string_view text, int32_t& value);

std::string UpperAscii(std::string_view text);

}  // namespace kelvra
