/*
 * Writes numbers and bytes as upper-case hex from one shared digit table, used for tags, file
 * names and percent-encoded names.
 */
#include "platform/hex_text.h"

namespace kelvra {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
}

std::string IntToHex(uint64_t value, int digits) {
  std::string out;
  do {
    // Digits come out least significant first and are inserted at the front; the do-loop makes 0
    // give "0".
    out.insert(out.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  // Padding only: a longer value is never cut, e.g. IntToHex(0x12345, 4) gives "12345".
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
  return out;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        (c != 0 && keep.find(ch) != std::string_view::npos)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace kelvra
