/*
 * Builds each one-click correction out of the measuring and mapping steps of auto_levels,
 * gamma_search and balance, and passes everything through the shared TCorrectionState. Param1..3
 * carry the values a step reads or reports, Maps holds the tone maps, and DuplicateBitmap is the
 * second picture used for averages, maxima and mask blends. Where the duplicate serves as scratch
 * space, a TKeptDuplicate is made before it is overwritten. SwapWithDuplicate lets the corrected
 * picture and the starting picture trade places, so a blend can take either one as its target.
 */
#include "enhance/auto_fix.h"

#include <algorithm>
#include <utility>

#include "enhance/auto_levels.h"
#include "enhance/balance.h"
#include "enhance/gamma_search.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

void SwapWithDuplicate(TBitmap& bitmap, TCorrectionState& state) {
  // Exchanges what the two Store() calls return, so the bitmap's pixels and the duplicate's pixels
  // change places.
  std::swap(bitmap.Store(), state.DuplicateBitmap.Store());
}

// The white point's red and green values, and its packed value, are left in Param1..3 for whatever
// reads the state next.
TWhitePoint FindWhitePoint(const TBitmap& bitmap, TCorrectionState& state) {
  const TWhitePoint w = WhiteMax(bitmap);
  state.Param1 = w.Red;
  state.Param2 = w.Green;
  state.Param3 = w.Packed();
  return w;
}

int32_t RoundedMidtoneMean(const TCorrectionState& state) {
  return static_cast<int32_t>(Round(static_cast<double>(MidtoneMean(state))));
}

// The composite corrections' blends: through the luminance mask, the starting picture
// (now in the bitmap) is the target and the corrected one the source.
void MaskIntoStart(TBitmap& bitmap, TCorrectionState& state, int32_t gamma) {
  // Param1 and Param2 record the same gamma and 99 that are passed to DoCompositeMask.
  state.Param1 = gamma;
  state.Param2 = 99;
  DoCompositeMask(bitmap, state.DuplicateBitmap, state.Maps, gamma, 99, false, false);
}

}  // namespace

void DoAutoReference(TBitmap& bitmap, TCorrectionState& state) {
  // The copy taken here is the starting picture. It is averaged back in at 33 percent after the
  // reference normalisation.
  TKeptDuplicate kept(state);
  state.DuplicateBitmap.Assign(bitmap);
  state.Param2 = 0;
  DoReference(bitmap, state, false);
  state.Param2 = 33;
  DoAverageBitmap(bitmap, state.DuplicateBitmap, 33);
}

void DoAutoBalance(TBitmap& bitmap, TCorrectionState& state) {
  state.Param2 = 0;
  DoReference(bitmap, state, false);
  const TWhitePoint w = FindWhitePoint(bitmap, state);
  // Each channel's gain is the gap between its white value and 255. For example, a red white point
  // of 230 gives 25.
  SetBrightLUTex(state.Maps, 255 - w.Red, 0);
  SetBrightLUTex(state.Maps, 255 - w.Green, 1);
  SetBrightLUTex(state.Maps, 255 - w.Blue, 2);
  BalanceFilter(bitmap, state.Maps);
}

bool DoAutoGamma(TBitmap& bitmap, TCorrectionState& state, bool skipStretch) {
  ResetMaps(state.Maps);
  const TGammaChoice choice = AutoGammaChoice(state, DoCalcMidtones(bitmap, state));
  // Returns before any filter runs, so the maps are reset but the pixels are unchanged.
  if (!choice.Found) return false;
  SetGammaLUT(state.Maps, choice.Gamma, 1, false);
  BalanceGammaFilter(bitmap, state.Maps);
  if (skipStretch) return true;
  // The duplicate keeps the gamma-corrected picture. After the contrast stretch, MaximumBitmap
  // combines the two.
  TKeptDuplicate kept(state);
  state.DuplicateBitmap.Assign(bitmap);
  DoEqualize(bitmap, state, kEqualizeContrast);
  MaximumBitmap(bitmap, state.DuplicateBitmap);
  return true;
}

void DoAutoFlash(TBitmap& bitmap, TCorrectionState& state, int32_t variant) {
  // Out-of-range variants are folded: 5 becomes 1 and -3 becomes 0.
  variant = variant > 2 ? 1 : std::max(variant, 0);
  TKeptDuplicate kept(state);
  state.DuplicateBitmap.Assign(bitmap);
  ResetMaps(state.Maps);
  if (variant == 2) {
    DoCalcHistogram(bitmap, false, false, state.Hist, &state.Stats);
    const TGammaChoice choice = AutoGammaChoice(state, DoCalcMidtones(bitmap, state));
    const int32_t gamma = choice.Found ? choice.Gamma : 100;
    const int32_t high = HistogramEndPoints(state.Hist.HistGray, false).High;
    for (int32_t ch = 0; ch < 3; ++ch) SetStretchLUT(state.Maps, 0, high, ch);
    ColorFilterBitmap(bitmap, state.Maps);
    SetGammaLUT(state.Maps, gamma, 1, false);
    BalanceGammaFilter(bitmap, state.Maps);
    // The per-channel gamma map is applied twice in a row, so its effect is compounded.
    for (int32_t ch = 0; ch < 3; ++ch) SetGammaLUT(state.Maps, gamma, ch, true);
    ColorFilterBitmap(bitmap, state.Maps);
    ColorFilterBitmap(bitmap, state.Maps);
    // After the swap, the bitmap holds the starting picture and the duplicate holds the corrected
    // one, which the mask blends in with gamma 24.
    SwapWithDuplicate(bitmap, state);
    MaskIntoStart(bitmap, state, 24);
    return;
  }
  DoCalcMidtones(bitmap, state);
  // Measured on the untouched picture. The gamma conform step below runs only when its target is
  // above this level, so it only ever brightens.
  const int32_t startLevel = RoundedMidtoneMean(state);
  if (variant == 0) {
    const TWhitePoint w = FindWhitePoint(bitmap, state);
    ResetMaps(state.Maps);
    DoCalcMidtones(bitmap, state);
    // The target is the white point's luminance plus the mid-tone mean, capped at 255. For
    // example, 180 + 100 gives 255.
    state.Param1 = std::min(255, MaskLuminance(w.Red, w.Green, w.Blue) + RoundedMidtoneMean(state));
    // The gamma-corrected copy ends in the duplicate, the starting picture in the bitmap.
    SwapWithDuplicate(bitmap, state);
    if (state.Param1 > startLevel) DoConformGamma(bitmap, state);
    SwapWithDuplicate(bitmap, state);
    // The contrast stretch works on the starting picture, and the result is then mixed half and
    // half with the gamma-corrected copy.
    DoEqualize(bitmap, state, kEqualizeContrast);
    state.Param2 = 50;
    DoAverageBitmap(bitmap, state.DuplicateBitmap, 50);
    return;
  }
  ResetMaps(state.Maps);
  DoCalcHistogram(bitmap, false, false, state.Hist, &state.Stats);
  // DoOptimize reads the statistics measured on the line just above.
  DoOptimize(bitmap, state);
  ResetMaps(state.Maps);
  DoCalcMidtones(bitmap, state);
  state.Param1 = std::min(255, RoundedMidtoneMean(state));
  // The starting picture comes back and reaches the optimised picture's mid-tone level.
  SwapWithDuplicate(bitmap, state);
  if (state.Param1 > startLevel) DoConformGamma(bitmap, state);
}

void DoAutoWhite(TBitmap& bitmap, TCorrectionState& state) {
  TKeptDuplicate kept(state);
  state.DuplicateBitmap.Assign(bitmap);
  // The duplicate already holds the starting picture, so the mask blend at the end has it to work
  // from.
  DoReference(bitmap, state, false);
  const TWhitePoint w = FindWhitePoint(bitmap, state);
  // Each channel is brightened by half its gap to 255. For example, a white red of 201 gives 27.
  SetBrightLUT(state.Maps, (255 - w.Red) / 2, 0);
  SetBrightLUT(state.Maps, (255 - w.Green) / 2, 1);
  SetBrightLUT(state.Maps, (255 - w.Blue) / 2, 2);
  ColorFilterBitmap(bitmap, state.Maps);
  DoCalcHistogram(bitmap, false, false, state.Hist, &state.Stats);
  const THistStats& st = state.Stats;
  // The channel means after brightening are handed to DoConformGammaRGB through Param1..3.
  state.Param1 = IntMean(st.Red.Sum, st.PixelCount);
  state.Param2 = IntMean(st.Green.Sum, st.PixelCount);
  state.Param3 = IntMean(st.Blue.Sum, st.PixelCount);
  DoConformGammaRGB(bitmap, state);
  SwapWithDuplicate(bitmap, state);
  MaskIntoStart(bitmap, state, 110);
}

void BoostSaturation(TBitmap& bitmap, TCorrectionState& state) {
  DoEqualize(bitmap, state, kEqualizeSaturation);
  // After the saturation stretch, the maps are overwritten: map 1 gets a full 0..255 stretch and
  // map 2 a gamma of 116, and then the saturation filter runs again.
  SetStretchLUT(state.Maps, 0, 255, 1);
  SetGammaLUT(state.Maps, 116, 2, false);
  SaturationFilterBitmap(bitmap, state.Maps);
}

}  // namespace kelvra
