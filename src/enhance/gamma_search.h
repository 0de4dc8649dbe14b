// Mid-tone statistics and the searches for a gamma that brings a picture's mid-tones or
// channel means to a target level. Every search is bounded: a target that no gamma
// reaches ends it after a few steps, and a picture that no gamma can change (only levels
// 0 and 255) ends it after the first.
#pragma once

#include <cstdint>

#include "enhance/correction_state.h"

namespace kelvra {

// The most gamma steps a conform search tries.
constexpr int32_t kMaxGammaSteps = 32;

// The gray histogram (HistGray, HistPeak) and the sums of the gray levels 16..240, which
// become Stats.Gray, HighSum and HighSumOfSquares, with their count as PixelCount (at
// least 1); MidMedian and MidMode (kept when no bin of 16..240 is occupied). Returns the
// real number of mid-tone pixels, 0 included.
int64_t DoCalcMidtones(const TBitmap& bitmap, TCorrectionState& state);
// HighSum / PixelCount after DoCalcMidtones.
long double MidtoneMean(const TCorrectionState& state);

// Searches the gamma (GreenMap through BalanceGammaFilter) that brings the mid-tone mean
// within 2 of Param1 (limited to 1..255), starting at 150 to brighten or 75 to darken and
// changing it by a quarter a step; ends below 26 or from 250. The picture takes the last
// gamma tried. Returns the number of gammas tried.
int32_t DoConformGamma(TBitmap& bitmap, TCorrectionState& state);
// The same per channel through ColorFilter, to the means Param1, Param2, Param3 (limited
// to 1..255); a channel without levels between 1 and 254 is done from the start.
int32_t DoConformGammaRGB(TBitmap& bitmap, TCorrectionState& state);

// The gamma of the automatic mid-tone correction, from the statistics DoCalcMidtones
// left: the target is the mean raised until its spread touches either end; the gamma is
// the first of 25..500 whose curve takes the mean within 2 of the target (else the
// closest one), limited to 100..500. Empty when there are no mid-tones.
struct TGammaChoice {
  bool Found = false;
  int32_t Gamma = 100;
  long double Target = 0;
};
TGammaChoice AutoGammaChoice(const TCorrectionState& state, int64_t midtoneCount);

}  // namespace kelvra
