/*
 * Builds the library's error texts by filling a message pattern's placeholders.
 */
#include "imaging/corvane_error.h"

namespace kelvra {

// Scans the pattern once. "%%" gives "%", and "%s" or "%d" takes the next argument. Once the
// arguments run out, further placeholders stay as written, so kCannotAssign with {"A"} gives
// "Cannot assign a A to a %s".
std::string FormatCorvaneMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char conversion = pattern[i + 1];
      if (conversion == '%') {
        out += '%';
        ++i;
        continue;
      }
      if ((conversion == 's' || conversion == 'd') && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace kelvra
