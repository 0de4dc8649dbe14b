/*
 * Turns one script line into an upper-case keyword, its argument text and up to four 32-bit
 * numbers. ParseLabLine splits the line at its first "=" and, unless the line names a string
 * command, reads comma-separated fields with ParseLabNumber. A field that will not read clears the
 * keyword and the numbers, so the line dispatches to nothing.
 */
#include "lab/lab_line.h"

#include <cstdint>

namespace kelvra {

// Only a to z change; bytes outside ASCII stay as they are.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool ParseLabNumber(std::string_view t, int32_t& value) {
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return false;
  int64_t v = 0;
  if (t[0] == '$') {
    t.remove_prefix(1);
    // Hex is a bit pattern: "$FFFFFFFF" is -1, as colour values are written.
    if (t.empty() || t.size() > 8) return false;
    for (char c : t) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else return false;
      v = v * 16 + d;
    }
    // Example: "$FFFFFFFF" reads as 4294967295, and the bit pattern reinterpreted as int32 is -1.
    v = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    // Ten digits keep the int64 sum from overflowing. The 32-bit range is checked after the sign
    // is applied, so "-2147483648" passes and "2147483648" fails.
    if (t.size() > 10) return false;
    for (char c : t) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

TLabLine ParseLabLine(std::string_view line) {
  TLabLine result;
  const std::string upper = UpperAscii(line);
  const size_t eq = line.find('=');
  // "=" as the very first character does not split the line.
  const bool split = eq != std::string_view::npos && eq >= 1;
  // The words are sought anywhere in the line, argument included, not only in the keyword.
  const bool stringCommand = upper.find("TEXTMARK") != std::string::npos || upper.find("SAVE") != std::string::npos ||
                             upper.find("STRING") != std::string::npos ||
                             upper.find("LOADFILE") != std::string::npos;
  if (!split) {
    result.Keyword = upper;
    if (stringCommand) result.Text = std::string(line);
    return result;
  }
  result.Keyword = upper.substr(0, eq);
  result.Text = std::string(line.substr(eq + 1));
  if (stringCommand) return result;
  std::string_view rest = line.substr(eq + 1);
  for (int i = 0; i < 4; ++i) {
    std::string_view part = rest;
    if (i < 3) {
      const size_t comma = rest.find(',');
      part = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    } else {
      rest = {};
    }
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    // An empty field leaves its number at 0. Example: "X=1,,3" gives 1, 0, 3, 0.
    if (part.empty()) continue;
    // Trailing blanks, or text after a fourth comma, make the number fail. Example: "X=1,2,3,4,5"
    // leaves "4,5" for the fourth field, and the line then runs nothing.
    if (!ParseLabNumber(part, result.Args[i])) {
      result.Keyword.clear();
      result.Args = {};
      return result;
    }
    if (rest.empty()) break;
  }
  return result;
}

}  // namespace kelvra
