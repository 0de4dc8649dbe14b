/*
 * Holds the per-pixel colour passes and the dispatchers of the colour commands. The passes (HLS
 * tuning, film noir, defog, uncook, negative, red eye, noise) each change a pixel from its own
 * values. The dispatchers choose by method number which tone maps to build in state.Maps or which
 * statistical correction to run, then apply it through ColorFilterBitmap, NegColorFilterBitmap or
 * SaturationFilterBitmap.
 */
#include "enhance/colour_adjust.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "enhance/hls.h"
#include "enhance/auto_levels.h"
#include "enhance/balance.h"
#include "enhance/histogram.h"
#include "enhance/pixel_walk.h"
#include "enhance/tone_tables.h"
#include "imaging/convert/color_depth.h"

namespace kelvra {

namespace {

// step(p) for every pixel (blue, green, red bytes), in row bands across the cores: every
// pass here depends on the pixel alone.
template <typename Step>
void EachPixel(TBitmap& bitmap, Step step) {
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
    for (int32_t y = first; y < first + count; ++y) {
      uint8_t* p = bitmap.ScanLine(y);
      for (uint8_t* end = p + rowBytes; p != end; p += 3) step(p);
    }
  });
}

uint8_t Byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The lowest level whose count exceeds 48, as a shift down; 0 when none qualifies.
int32_t ZeroShiftOf(const THistogram& h) {
  // Example: levels 0..9 hold at most 48 counts each and level 10 holds 60, so the shift is -10.
  for (int32_t i = 0; i < 256; ++i)
    if (h[static_cast<size_t>(i)] > 48) return -i;
  return 0;
}

}  // namespace

void ColorTuneHLS(TBitmap& bitmap, int32_t dHue, int32_t dLightness, int32_t dSaturation) {
  EachPixel(bitmap, [=](uint8_t* p) {
    int32_t h = 0, l = 0, s = 0;
    RGBToHLS(p[2], p[1], p[0], h, l, s);
    // Hue wraps by one turn: 3500 + 200 gives 100, and 100 - 300 gives 3400. Lightness and
    // saturation are clamped instead.
    h += dHue;
    if (h < 0) h += 3600;
    if (h > 3600) h -= 3600;
    StoreHLS(p, h, std::clamp(l + dLightness, 0, 3600), std::clamp(s + dSaturation, 0, 3600));
  });
}

void DoFilmNoir(TBitmap& bitmap, int32_t filter, int32_t effect, bool ccd) {
  EachPixel(bitmap, [=](uint8_t* p) {
    const int32_t r = p[2], g = p[1], b = p[0];
    int32_t lo = 0, hi = 0;
    // In CCD mode lo can exceed hi; pure blue, for example, gives lo 63 and hi 25.
    if (ccd) {
      lo = (r + 2 * g + b) / 4;
      hi = std::min(255, r * 3 / 10 + g * 6 / 10 + b / 10);
    } else {
      hi = std::max({r, g, b});
      lo = std::min({r, g, b});
    }
    const int32_t range = std::max(1, std::abs(hi - lo));
    // Example without ccd, with r 200, g 100, b 50 and filter 128: m = 50 + 150·128 div 255 = 125.
    // An effect of 255 then gives s = 124 and drops the colour, so all three channels become 124.
    int32_t m = lo + (filter * range) / 255;
    m = std::min(m, hi);
    m = std::max(m, lo);  // after the minimum: with lo above hi the level is lo
    const int32_t s = (m * effect) / 256;
    for (int c = 0; c < 3; ++c) p[c] = Byte(std::min(255, s + p[c] * (255 - effect) / 255));
  });
}

void DoDefog(TBitmap& bitmap, int32_t filter, int32_t effect) {
  constexpr int32_t kBlack = 3 * 255 * 255;
  EachPixel(bitmap, [=](uint8_t* p) {
    const int32_t r = p[2], g = p[1], b = p[0];
    // f is the squared distance from white, 0 for white and kBlack for black, so darker pixels
    // gain more saturation and lose more gray.
    const int32_t f = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    int32_t h = 0, l = 0, s = 0;
    RGBToHLS(r, g, b, h, l, s);
    // s * f stays below 2^31 (3600 * 195075); the effect multiplies the quotient.
    s = std::min(3599, s + ((s * f / kBlack) * effect) / 128);
    int32_t r2 = 0, g2 = 0, b2 = 0;
    HLSToRGB(h, l, s, r2, g2, b2);
    r2 = std::clamp(r2, 0, 255);
    g2 = std::clamp(g2, 0, 255);
    b2 = std::clamp(b2, 0, 255);
    // The smallest channel, weighted by darkness and filter, is taken off every channel. Example:
    // 200, 150, 100 with f = kBlack / 2 and filter 255 give k2 = 50, so the channels become 150,
    // 100, 50.
    const int32_t k = (std::min({r2, g2, b2}) * f) / kBlack;
    const int32_t k2 = k * filter / 255;
    p[2] = Byte(r2 - k2);
    p[1] = Byte(g2 - k2);
    p[0] = Byte(b2 - k2);
  });
}

void DoUnCook(TBitmap& bitmap) {
  EachPixel(bitmap, [](uint8_t* p) {
    const int32_t r = p[2], g = p[1], b = p[0];
    int32_t h = 0, l = 0, s = 0;
    RGBToHLS(r, g, b, h, l, s);
    const int32_t mn = std::min({r, g, b});
    const int32_t lm = HlsLightness(mn, mn);
    // Squaring on the 0..3600 scale darkens: 1800 becomes 900, while 3600 stays.
    const int32_t l2 = std::min(3600, lm * lm / 3600);
    int32_t r2 = 0, g2 = 0, b2 = 0;
    HLSToRGB(h, l2, s, r2, g2, b2);
    p[2] = Byte((r + std::clamp(r2, 0, 255)) / 2);
    p[1] = Byte((g + std::clamp(g2, 0, 255)) / 2);
    p[0] = Byte((b + std::clamp(b2, 0, 255)) / 2);
  });
}

TZeroShifts ZeroShifts(const THistograms& hist) {
  return {ZeroShiftOf(hist.HistRed), ZeroShiftOf(hist.HistGreen), ZeroShiftOf(hist.HistBlue)};
}

void DoZeroShift(TBitmap& bitmap, TCorrectionState& state) {
  // Measured first so the shifts refer to the picture as it is now; state.Hist and state.Stats are
  // overwritten.
  DoCalcHistogram(bitmap, false, false, state.Hist, &state.Stats);
  const TZeroShifts z = ZeroShifts(state.Hist);
  SetShiftLUT(state.Maps, z.Red, 0);
  SetShiftLUT(state.Maps, z.Green, 1);
  SetShiftLUT(state.Maps, z.Blue, 2);
  ColorFilterBitmap(bitmap, state.Maps);
}

void Negative(TBitmap& bitmap) {
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
    for (int32_t y = first; y < first + count; ++y) {
      uint8_t* p = bitmap.ScanLine(y);
      for (size_t i = 0; i < rowBytes; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
    }
  });
}

void RemoveRedEye(TBitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RequireTwentyFourBits(bitmap);
  left = std::max(left, 0);
  top = std::max(top, 0);
  // right and bottom are exclusive, and a rectangle that ends up empty changes nothing.
  right = std::min(right, bitmap.Width());
  bottom = std::min(bottom, bitmap.Height());
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* p = bitmap.ScanLine(y) + static_cast<size_t>(left) * 3;
    for (int32_t x = left; x < right; ++x, p += 3) {
      int32_t r = p[2];
      const int32_t g = p[1], b = p[0];
      // Red more than 8 above both other channels drops to the larger of them. Then every red in
      // the rectangle, dominant or not, loses 1 unless it is already 0. Example: 200, 60, 40 ends
      // with red 59, and 50, 45, 10 ends with red 49.
      if (r > g + 8 && r > b + 8) r = std::max(g, b);
      if (r > 0) --r;
      p[2] = static_cast<uint8_t>(r);
    }
  }
}

void RandomNoise(TBitmap& bitmap, int32_t redAmplitude, int32_t greenAmplitude, int32_t blueAmplitude,
                 std::mt19937& rng) {
  RequireTwentyFourBits(bitmap);
  const int32_t m = std::max({redAmplitude, greenAmplitude, blueAmplitude});
  if (m <= 0) return;  // no pixel can be chosen; keep the generator where it is
  // One generator in one order, so a fixed seed gives the same picture.
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = bitmap.Width() - 1; x >= 0; --x) {
      // Each pixel takes one draw to decide and three more when it is replaced, so the draws a
      // pixel sees depend on every pixel scanned before it. Replaced channels become draw ·
      // amplitude, with no regard to the old value.
      if (!(m > NoiseRandom(rng) * 255)) continue;
      uint8_t* p = row + static_cast<size_t>(x) * 3;
      p[2] = Byte(static_cast<int32_t>(NoiseRandom(rng) * redAmplitude));
      p[1] = Byte(static_cast<int32_t>(NoiseRandom(rng) * greenAmplitude));
      p[0] = Byte(static_cast<int32_t>(NoiseRandom(rng) * blueAmplitude));
    }
  }
}

void DoHardLimit(TBitmap& bitmap, TToneMaps& maps, int32_t method, int32_t low, int32_t middle, int32_t high) {
  RequireTwentyFourBits(bitmap);
  // 401, 402 and 403 pick channel 0, 1 or 2 alone; any other method takes all three channels.
  const bool all = method < 401 || method > 403;
  auto forChannels = [&](auto build) {
    for (int32_t ch = 0; ch < 3; ++ch)
      if (all || ch == method - 401) build(ch);
  };
  // Maps left by an earlier command never take part.
  ResetMaps(maps);
  // The 64-bit difference cannot overflow for extreme script values. Each remap runs only when its
  // span exceeds 3, and the high remap works on the picture the low one already changed.
  if (int64_t{middle} - low > 3) {
    forChannels([&](int32_t ch) { SetLoRemap(maps, low, middle, ch); });
    ColorFilterBitmap(bitmap, maps);
  }
  if (int64_t{high} - middle > 3) {
    forChannels([&](int32_t ch) { SetHiRemap(maps, high, middle, ch); });
    ColorFilterBitmap(bitmap, maps);
  }
}

void DoUnCookMasked(TBitmap& bitmap, TCorrectionState& state, int32_t gamma) {
  RequireTwentyFourBits(bitmap);
  TKeptDuplicate kept(state);
  state.DuplicateBitmap.Assign(bitmap);
  DoUnCook(bitmap);
  // The picture as it was is the target, the uncooked one the source.
  std::swap(bitmap.Store(), state.DuplicateBitmap.Store());
  state.Param1 = gamma;
  state.Param2 = 99;
  // With blend 99 the mask depends on the original's luminance alone, read at 255 - f. Where the
  // mask is 255 the original stays; where it is 0 the uncooked colour replaces it.
  DoCompositeMask(bitmap, state.DuplicateBitmap, state.Maps, gamma, 99, true, false);
}

bool TintColours(TBitmap& bitmap, TToneMaps& maps, int32_t method, int32_t red, int32_t green, int32_t blue) {
  RequireTwentyFourBits(bitmap);
  if (method == 170) {
    // red is the hue shift and green the lightness shift; blue goes through LabSaturationShift to
    // give the saturation shift.
    ColorTuneHLS(bitmap, red, green, LabSaturationShift(blue));
    return true;
  }
  const int32_t values[3] = {red, green, blue};
  ResetMaps(maps);
  for (int32_t ch = 0; ch < 3; ++ch) {
    switch (method) {
      case 100:
      case 102: SetGammaLUT(maps, values[ch], ch, false); break;
      case 104: SetGammaLUT(maps, values[ch], ch, true); break;
      case 110: SetBrightLUT(maps, values[ch], ch); break;
      case 113: SetShiftLUT(maps, values[ch], ch); break;
      case 120: SetContrastLUT(maps, values[ch], ch); break;
      // An unknown method returns during the first channel, leaving the maps reset and the picture
      // untouched.
      default: return false;
    }
  }
  if (method == 102)
    NegColorFilterBitmap(bitmap, maps);
  else
    ColorFilterBitmap(bitmap, maps);
  return true;
}

bool AdjustSaturation(TBitmap& bitmap, TCorrectionState& state, int32_t method, int32_t v1, int32_t v2, int32_t v3) {
  RequireTwentyFourBits(bitmap);
  switch (method) {
    case 135:
      // This stretches v1..v2 on map 1 with a neutral gamma of 100 on map 2. A v3 other than 100
      // adds a second pass with a neutral 0..255 stretch and gamma v3.
      SetStretchLUT(state.Maps, v1, v2, 1);
      SetGammaLUT(state.Maps, 100, 2, false);
      SaturationFilterBitmap(bitmap, state.Maps);
      if (v3 != 100) {
        SetStretchLUT(state.Maps, 0, 255, 1);
        SetGammaLUT(state.Maps, v3, 2, false);
        SaturationFilterBitmap(bitmap, state.Maps);
      }
      return true;
    case 241: DoDefog(bitmap, v1, v2); return true;
    case 242: DoFilmNoir(bitmap, v1, v2, false); return true;
    case 243: DoFilmNoir(bitmap, v1, v2, true); return true;
    case 244: ApplyGrayRule(bitmap); return true;
    case 246: DoFilmNoir(bitmap, v1, 255, false); return true;
    case 414:
      // true measures saturation too, which nmSat reads; v1 and v2 become the target mean and
      // deviation.
      DoCalcHistogram(bitmap, true, false, state.Hist, &state.Stats);
      state.Param1 = v1;
      state.Param2 = v2;
      DoNormalize(bitmap, state, nmSat);
      return true;
    default: return false;
  }
}

void BalanceColours(TBitmap& bitmap, TCorrectionState& state, int32_t method, int32_t v1, int32_t v2, int32_t v3) {
  RequireTwentyFourBits(bitmap);
  // Any method other than 160 and 429 runs MAP_EQ, with v3 as its percent.
  if (method == 160)
    DoWhiteBalanceShift(bitmap, state, v1, v2, v3);
  else if (method == 429)
    DoRemapRGB(bitmap, state, v1, v2, v3);
  else
    DoMapEqual(bitmap, state, v1, v2, v3);
}

}  // namespace kelvra
