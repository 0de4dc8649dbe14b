/*
 * Builds the plain texts and numbers of the compression dialog: a byte count with grouped digits,
 * a ratio with one truncated decimal, the tip that joins them, the value parsed from an edit box,
 * and the dialog width for a screen.
 */
#include "imaging/jpeg/compression_texts.h"

#include <charconv>

#include "platform/numeric.h"

namespace kelvra {

std::string FormatByteCount(uint64_t bytes) {
  const std::string digits = std::to_string(bytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: for 1234567 (7
    // digits) that is before index 1 and index 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + " bytes";
}

std::optional<std::string> CompressionRatioText(uint64_t original, uint64_t compressed) {
  if (compressed == 0) return std::nullopt;
  const uint64_t whole = original / compressed;
  // Tenths are truncated, not rounded: 1000 over 300 gives whole 3 and remainder 100, then 1000 /
  // 300 = 3 tenths, so "3.3 to 1".
  const uint64_t tenths = (original % compressed) * 10 / compressed;
  return std::to_string(whole) + "." + std::to_string(tenths) + " to 1";
}

std::optional<std::string> CompressionTipText(uint64_t original, uint64_t compressed) {
  const auto ratio = CompressionRatioText(original, compressed);
  if (!ratio) return std::nullopt;
  return "Original file size: " + FormatByteCount(original) + "\nCompressed size: " + FormatByteCount(compressed) +
         "\nCompression ratio: " + *ratio;
}

int EditBoxValue(std::string_view text, int current, int lo, int hi) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a lone sign, letters, or characters after the digits all keep the current value.
  if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size()) return current;
  // A number too long for long long still picks a bound by its sign.
  if (ec == std::errc::result_out_of_range) return text.front() == '-' ? lo : hi;
  return static_cast<int>(Clamp<long long>(value, lo, hi));
}

TCompressionLayout CompressionLayout(int screenWidth) {
  if (screenWidth >= 1280) return {1184, 208, 416};
  if (screenWidth > 800) return {928, 80, 160};
  return {};
}

}  // namespace kelvra
