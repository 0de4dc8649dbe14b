/*
 * Builders here fill one 256-entry map chosen through ChannelMap, and many also zero entry 0 of
 * all three maps. Values pass through ToByte into 0..255, and doubles are bounded before Round.
 * ColorFilterBitmap and NegColorFilterBitmap look up bytes in row bands through MapRowBgr. The
 * luminance and saturation passes rescale map entries to the 0..3600 HLS scale for RecolourRowHls.
 * DoGamma builds a blended gamma table for each channel and then applies them.
 */
#include "enhance/tone_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "enhance/hls.h"
#include "enhance/hls_rows.h"
#include "enhance/pixel_walk.h"
#include "enhance/row_map.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

uint8_t ToByte(int64_t v) { return static_cast<uint8_t>(Clamp<int64_t>(v, 0, 255)); }

// Only a gamma curve gone to infinity (zero or negative gamma) gets near this bound, and its
// entries end at 255 either way; the bound keeps Round defined and the int64 products exact.
constexpr double kTableValueLimit = 1e15;

double LimitTableValue(double x) { return std::fmin(std::fmax(x, -kTableValueLimit), kTableValueLimit); }
int64_t RoundLimited(double x) { return Round(LimitTableValue(x)); }

void ZeroFirstEntries(TToneMaps& maps) { maps.RedMap[0] = maps.GreenMap[0] = maps.BlueMap[0] = 0; }

// fill(i) for the indices first..last that lie inside the table.
template <typename Fill>
void ForIndices(int64_t first, int64_t last, Fill fill) {
  // An empty or fully out-of-table range calls fill zero times.
  for (int64_t i = std::max<int64_t>(first, 0); i <= std::min<int64_t>(last, 255); ++i)
    fill(static_cast<int32_t>(i));
}

// map[low + j] = value(j) for j = 0 .. count - 1, skipping indices outside the table.
template <typename Value>
void FillRamp(TToneMap& map, int64_t low, int64_t count, Value value) {
  ForIndices(low, low + count - 1, [&](int32_t i) { map[i] = ToByte(value(i - low)); });
}

// 255 · (i / scale)^(1 / g), rounded.
int64_t GammaEntry(int32_t i, double scale, double g) {
  // Example: g 2, i 64 gives 255 × sqrt(64 / 255) ≈ 127.75, rounded to 128; i 255 always gives
  // 255.
  return RoundLimited(scale * std::pow(i / scale, 1.0 / g));
}

}  // namespace

TToneMap& ChannelMap(TToneMaps& maps, int32_t ch) {
  return ch == 0 ? maps.RedMap : ch == 1 ? maps.GreenMap : maps.BlueMap;
}

TGainMap& ChannelGainMap(TToneMaps& maps, int32_t ch) {
  return ch == 0 ? maps.RedGainMap : ch == 1 ? maps.GreenGainMap : maps.BlueGainMap;
}

void ResetMaps(TToneMaps& maps) {
  for (int i = 0; i < 256; ++i)
    maps.RedMap[i] = maps.GreenMap[i] = maps.BlueMap[i] = static_cast<uint8_t>(i);
}

void SetGammaLUT(TToneMaps& maps, int32_t a, int32_t ch, bool blend) {
  // Zero becomes 0.01, so pow never gets an exponent of 1 / 0.
  const double g = a == 0 ? 0.01 : a / 100.0;
  ZeroFirstEntries(maps);
  TToneMap& map = ChannelMap(maps, ch);
  for (int32_t i = 1; i < 256; ++i) {
    const int64_t e = GammaEntry(i, 255.0, g);
    // Blending fades the change out towards white; darkening always blends.
    const int64_t v = blend || a < 100 ? i + ((e - i) * (255 - i)) / 255 : e;
    map[i] = ToByte(std::min<int64_t>(v, 255));
  }
}

void SetBrightLUT(TToneMaps& maps, int32_t a, int32_t ch) {
  // a of -255 gives f 0, which blacks the channel out; a of 255 gives f 2, so i 200 becomes 400
  // and is limited to 255.
  const double f = (static_cast<double>(a) + 255) / 255;
  ZeroFirstEntries(maps);
  TToneMap& map = ChannelMap(maps, ch);
  for (int32_t i = 1; i < 256; ++i) map[i] = ToByte(RoundLimited(i * f));
}

void SetBrightLUTex(TToneMaps& maps, int32_t a, int32_t ch) {
  // k is a percentage truncated to an integer: a 0 gives 100 (identity) and a 127 gives 200.
  const int64_t k = ((int64_t{a} + 127) * 100) / 127;
  const double f = k / 100.0;
  maps.RedGainMap[0] = maps.GreenGainMap[0] = maps.BlueGainMap[0] = 0;
  TGainMap& map = ChannelGainMap(maps, ch);
  for (int32_t i = 1; i < 256; ++i) map[i] = ToByte(RoundLimited(i * f));
}

void SetShiftLUT(TToneMaps& maps, int32_t a, int32_t ch) {
  ZeroFirstEntries(maps);
  TToneMap& map = ChannelMap(maps, ch);
  // Example: a -10 sends i 5 to -5, stored as 0.
  for (int32_t i = 1; i < 256; ++i) map[i] = ToByte(int64_t{i} + a);
}

void SetContrastLUT(TToneMaps& maps, int32_t a, int32_t ch) {
  TToneMap& map = ChannelMap(maps, ch);
  const bool reduce = a < 0;
  // A reduction of a -255 gives k 127, which makes the map flat at 127; a -100 gives 12700 / 255 =
  // 49.
  const int64_t k = reduce ? (-int64_t{a} * 127) / 255 : a;
  if (reduce && k == 127) {
    map.fill(127);
    return;
  }
  ZeroFirstEntries(maps);
  for (int32_t i = 1; i < 256; ++i) {
    double x;
    // Raising stretches away from the middle (k 127, i 200 gives 272, limited to 255); reducing
    // pulls towards 128 but never past it.
    if (!reduce)
      x = i > 127 ? i + k * (i - 128) / 127.0 : i - k * (127 - i) / 127.0;
    else if (i > 127)
      x = std::max(128.0, i - k * (i - 128) / 127.0);
    else
      x = std::min(128.0, i + k * (127 - i) / 127.0);
    map[i] = ToByte(Round(std::clamp(x, 0.0, 255.0)));
  }
}

void SetGammaContrastLUT(TToneMaps& maps, int32_t a, int32_t ch) {
  const double g = a / 256.0;
  ZeroFirstEntries(maps);
  TToneMap& map = ChannelMap(maps, ch);
  // Both halves from one curve, so the S-curve is symmetric about the middle; the last
  // step writes entry 0 of the selected map again.
  for (int32_t i = 1; i <= 128; ++i) {
    const int64_t e = GammaEntry(i, 255.0, g);
    const int64_t v = std::min<int64_t>(255, (i + 127) + ((255 - i) * (e - i)) / 255);
    map[i + 127] = ToByte(v);
    map[128 - i] = ToByte(255 - v);
  }
}

void SetSupressLUT(TToneMaps& maps, int32_t low, int32_t high, int32_t ch) {
  TToneMap& map = ChannelMap(maps, ch);
  const double span = static_cast<double>(high) - low;
  // Every entry is rewritten, including 0. Example: low 20, high 220 sends i 255 to 200 + 20 =
  // 220.
  for (int32_t i = 0; i < 256; ++i) map[i] = ToByte(RoundLimited(span * i / 255) + low);
}

void SetStretchLUT(TToneMaps& maps, int32_t low, int32_t high, int32_t ch) {
  TToneMap& map = ChannelMap(maps, ch);
  // Entry low is set to 0 here and again by the ramp; entry high gets 255 and the ramp covers
  // low..high - 1. A span of 0 or less calls the ramp zero times, so it never divides by zero.
  ForIndices(0, low, [&](int32_t i) { map[i] = 0; });
  ForIndices(high, 255, [&](int32_t i) { map[i] = 255; });
  const int64_t span = int64_t{high} - low;
  FillRamp(map, low, span, [&](int64_t j) { return RoundLimited(255.0 * j / span); });
}

void SetLoRemap(TToneMaps& maps, int32_t low, int32_t high, int32_t ch) {
  TToneMap& map = ChannelMap(maps, ch);
  ForIndices(0, low, [&](int32_t i) { map[i] = 0; });
  const int64_t span = int64_t{high} - low;
  // Entries from high upward keep whatever the map held before.
  FillRamp(map, low, span, [&](int64_t j) { return RoundLimited(static_cast<double>(high) * j / span); });
}

void SetHiRemap(TToneMaps& maps, int32_t high, int32_t low, int32_t ch) {
  TToneMap& map = ChannelMap(maps, ch);
  ForIndices(high, 255, [&](int32_t i) { map[i] = 255; });
  const int64_t span = int64_t{high} - low;
  // Example: low 100, high 200, i 120 gives j 20 and 100 + 155 × 20 / 100 = 131. Entries below low
  // keep their old contents.
  FillRamp(map, low, span, [&](int64_t j) {
    return std::min<int64_t>(255, low + RoundLimited((255.0 - low) * j / span));
  });
}

void SetEqLUT(TToneMaps& maps, int32_t c, int32_t w, int32_t s, int32_t ch) {
  // A strength of 0 resets all three maps, not only channel ch.
  if (s == 0) {
    ResetMaps(maps);
    return;
  }
  TToneMap& map = ChannelMap(maps, ch);
  // The map serves first as scratch for the bump height, which the loop below turns into the final
  // entries.
  map.fill(0);
  const int64_t lo = int64_t{c} - w;
  const int64_t hi = int64_t{c} + w;
  const int64_t peak = Clamp<int64_t>(int64_t{c} + std::abs(int64_t{s}), 0, 255);
  // A zero width has no bump (its single sine argument would be 0 / 0).
  if (w > 0) {
    ForIndices(lo, hi, [&](int32_t i) {
      // The argument runs from 0 at lo to π at hi, so the bump peaks at c with height peak - lo.
      // Example: c 128, w 32, s 40 gives lo 96 and peak 168, so the height is 72.
      const double bump = (peak - lo) * std::sin(std::numbers::pi * (i - lo) / (2.0 * w));
      map[i] = ToByte(Trunc(LimitTableValue(bump)));
    });
  }
  for (int32_t i = 0; i < 256; ++i) {
    // Squaring over 255 flattens the bump. The example's 72 becomes 5184 / 255 = 20, so map[128] =
    // 148.
    const int32_t bump = map[i] * map[i] / 255;
    map[i] = ToByte(s > 0 ? i + bump : i - bump);
  }
}

void SetMidToneLUT(TToneMaps& maps, int32_t a) {
  const double g = a / 100.0;
  maps.GreenMap[0] = 0;
  // A gamma curve scaled to 127 over entries 1..127; entries above 127 keep their contents.
  for (int32_t i = 1; i <= 127; ++i) maps.GreenMap[i] = ToByte(GammaEntry(i, 127.0, g));
}

void ColorFilterBitmap(TBitmap& bitmap, const TToneMaps& maps) {
  // Clamps a negative width to 0.
  const size_t width = static_cast<size_t>(std::max(bitmap.Width(), 0));
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    for (int32_t y = first; y < first + count; ++y)
      MapRowBgr(bitmap.ScanLine(y), width, maps.BlueMap.data(), maps.GreenMap.data(), maps.RedMap.data());
  });
}

void NegColorFilterBitmap(TBitmap& bitmap, const TToneMaps& maps) {
  TToneMaps negative;
  for (int v = 0; v < 256; ++v) {
    // Example: identity maps stay identity, because 255 - (255 - v) = v.
    negative.RedMap[v] = static_cast<uint8_t>(255 - maps.RedMap[255 - v]);
    negative.GreenMap[v] = static_cast<uint8_t>(255 - maps.GreenMap[255 - v]);
    negative.BlueMap[v] = static_cast<uint8_t>(255 - maps.BlueMap[255 - v]);
  }
  ColorFilterBitmap(bitmap, negative);
}

namespace {

// An HLS pass in bands, one table of new values for the part it changes.
void RecolourBitmapHls(TBitmap& bitmap, THlsPart part, const std::array<int32_t, 256>& table) {
  const size_t width = static_cast<size_t>(std::max(bitmap.Width(), 0));
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    for (int32_t y = first; y < first + count; ++y) RecolourRowHls(bitmap.ScanLine(y), width, part, table);
  });
}

}  // namespace

void LuminanceFilterBitmap(TBitmap& bitmap, const TToneMaps& maps) {
  std::array<int32_t, 256> lightness{};
  // Scales to lightness: 255 → 3600, and 128 → 460800 / 255 = 1807.
  for (size_t i = 0; i < 256; ++i) lightness[i] = maps.GreenMap[i] * 3600 / 255;
  RecolourBitmapHls(bitmap, THlsPart::Lightness, lightness);
}

void SaturationFilterBitmap(TBitmap& bitmap, const TToneMaps& maps) {
  std::array<int32_t, 256> saturation{};
  // The composition BlueMap[GreenMap[i]], so GreenMap acts first.
  for (size_t i = 0; i < 256; ++i) saturation[i] = maps.BlueMap[maps.GreenMap[i]] * 3600 / 255;
  RecolourBitmapHls(bitmap, THlsPart::Saturation, saturation);
}

bool DoGamma(TBitmap& bitmap, int32_t viewGamma, TToneMaps& maps) {
  // Formats whose PixelFormatBits is below 3 are left untouched.
  if (PixelFormatBits(bitmap.PixelFormat()) < 3) return false;
  // The conversion must come first, because ColorFilterBitmap throws on anything but a non-empty
  // 24-bit bitmap.
  bitmap.SetPixelFormat(pf24bit);
  for (int32_t ch = 0; ch < 3; ++ch) SetGammaLUT(maps, viewGamma, ch, true);
  ColorFilterBitmap(bitmap, maps);
  return true;
}

}  // namespace kelvra
