// Integer colour-space conversions shared by the enhancement passes: hue, lightness and
// saturation on a 0..3600 scale each, and the gray level. Always inlined, because the
// passes call them once per pixel, also in debug builds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#define KELVRA_HOT_INLINE [[gnu::always_inline]] inline

namespace kelvra {

namespace hls_detail {
// ceil(2^31 / d): (x * kReciprocal[d]) >> 31 equals x / d exactly while x * d < 2^31,
// which holds for every dividend below (at most 918255, divisors at most 510). 32-bit
// entries, so vector code can gather them too.
inline constexpr std::array<uint32_t, 511> kReciprocal = [] {
  std::array<uint32_t, 511> r{};
  for (uint64_t d = 1; d < r.size(); ++d) r[d] = static_cast<uint32_t>(((uint64_t{1} << 31) + d - 1) / d);
  return r;
}();
KELVRA_HOT_INLINE constexpr int32_t Divide(int32_t x, int32_t d) {
  return static_cast<int32_t>((static_cast<uint64_t>(x) * kReciprocal[static_cast<size_t>(d)]) >> 31);
}
}  // namespace hls_detail

// Hue of a pixel without colour.
constexpr int32_t kGrayHue = 2400;

// (30 R + 60 G + 10 B) div 100, 0..255 for channel values 0..255.
KELVRA_HOT_INLINE constexpr int32_t GrayLevel(int32_t r, int32_t g, int32_t b) { return (30 * r + 60 * g + 10 * b) / 100; }

// Maps a value of the 0..3600 scale to a histogram bin or tone-table index.
KELVRA_HOT_INLINE constexpr int32_t HlsToIndex(int32_t v) { return std::min<int32_t>(255, v * 255 / 3600); }

KELVRA_HOT_INLINE constexpr int32_t HlsLightness(int32_t mx, int32_t mn) { return ((mx + mn) * 3600 + 255) / 510; }

// Channels 0..255 to H, L, S on 0..3600; ties of the largest channel go to red, then green.
KELVRA_HOT_INLINE constexpr void RGBToHLS(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& l, int32_t& s) {
  const int32_t mx = std::max({r, g, b});
  const int32_t mn = std::min({r, g, b});
  l = HlsLightness(mx, mn);
  if (mx == mn) {
    s = 0;
    h = kGrayHue;
    return;
  }
  using hls_detail::Divide;
  const int32_t d = mx - mn;
  const int32_t sum = l <= 1800 ? mx + mn : 510 - mx - mn;
  s = Divide(d * 3600 + sum / 2, sum);
  const int32_t rd = Divide((mx - r) * 600 + d / 2, d);
  const int32_t gd = Divide((mx - g) * 600 + d / 2, d);
  const int32_t bd = Divide((mx - b) * 600 + d / 2, d);
  if (r == mx)
    h = bd - gd;
  else if (g == mx)
    h = 1200 + rd - bd;
  else
    h = 2400 + gd - rd;
  if (h < 0) h += 3600;
  if (h > 3600) h -= 3600;
}

// Lightness alone (hue and saturation 0), for filters that work on lightness only.
KELVRA_HOT_INLINE constexpr void RGBToLightness(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& l, int32_t& s) {
  h = 0;
  s = 0;
  l = HlsLightness(std::max({r, g, b}), std::min({r, g, b}));
}

KELVRA_HOT_INLINE constexpr int32_t HueValue(int32_t n1, int32_t n2, int32_t h) {
  if (h < 0) h += 3600;
  if (h > 3600) h -= 3600;
  if (h < 600) return n1 + ((n2 - n1) * h + 300) / 600;
  if (h < 1800) return n2;
  if (h < 2400) return n1 + ((n2 - n1) * (2400 - h) + 300) / 600;
  return n1;
}

// H, L, S on 0..3600 back to channels. Not limited: a caller storing bytes limits them.
KELVRA_HOT_INLINE constexpr void HLSToRGB(int32_t h, int32_t l, int32_t s, int32_t& r, int32_t& g, int32_t& b) {
  if (s == 0) {
    r = g = b = l * 255 / 3600;
    return;
  }
  const int32_t m2 = l <= 1800 ? (l * (3600 + s) + 1800) / 3600 : l + s - (l * s + 1800) / 3600;
  const int32_t m1 = 2 * l - m2;
  r = (HueValue(m1, m2, h + 1200) * 255 + 1800) / 3600;
  g = (HueValue(m1, m2, h) * 255 + 1800) / 3600;
  b = (HueValue(m1, m2, h - 1200) * 255 + 1800) / 3600;
}

// H, L, S into a blue-green-red pixel; values past the scale give channels limited to 0..255.
KELVRA_HOT_INLINE constexpr void StoreHLS(uint8_t* bgr, int32_t h, int32_t l, int32_t s) {
  int32_t r = 0, g = 0, b = 0;
  HLSToRGB(h, l, s, r, g, b);
  bgr[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
  bgr[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
  bgr[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
}

}  // namespace kelvra
