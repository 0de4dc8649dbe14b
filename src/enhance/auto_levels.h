// Statistical level corrections: normalising channels to a target mean and spread,
// stretching between histogram end points, widening the spread, and the map commands
// that pack or align the levels. Each works on a 24-bit bitmap and the shared state
// (maps, histograms, statistics, Param1..Param3) and leaves its results there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enhance/correction_state.h"

namespace kelvra {

// Statistics DoNormalize reads: 0 red, 1 green, 2 blue, -1 gray (lightness pass),
// -2 saturation (saturation pass).
enum TNormalizeMode : int32_t { nmRed = 0, nmGreen = 1, nmBlue = 2, nmGray = -1, nmSat = -2 };

// Maps one channel so its mean and deviation (from state.Stats, measured beforehand)
// become Param1 and Param2 (both limited to 1..255 first); a deviation of 0 counts as 1.
void DoNormalize(TBitmap& bitmap, TCorrectionState& state, int32_t mode);
// Red, green and blue at once to the means and deviations of ConformData.
void DoNormalizeRGB(TBitmap& bitmap, TCorrectionState& state);
// Red, green and blue take the mean and spread of the gray level (saturation when
// saturationMode), which removes colour casts. Param1 and Param2 keep those targets.
void DoReference(TBitmap& bitmap, TCorrectionState& state, bool saturationMode);

// The map commands of scripts, each on statistics measured once beforehand:
// "WHITEBALANCE": red, green and blue each to its own mean plus its shift, keeping its
// deviation.
void DoWhiteBalanceShift(TBitmap& bitmap, TCorrectionState& state, int32_t red, int32_t green, int32_t blue);
// "MAP_RED", "MAP_GRN", "MAP_BLU", "MAP_SAT" (mode nmRed..nmBlue, nmSat): that channel to
// its mean plus dMean and its deviation plus dDeviation.
void DoMapChannel(TBitmap& bitmap, TCorrectionState& state, int32_t mode, int32_t dMean, int32_t dDeviation);
// Red, green and blue to the absolute means given, each keeping its deviation; Param1..
// Param3 become each target minus the channel's integer mean before, the shifts that
// "MAP_RED", "MAP_GRN" and "MAP_BLU" would need for the same change.
void DoRemapRGB(TBitmap& bitmap, TCorrectionState& state, int32_t red, int32_t green, int32_t blue);
// "MAP_EQ": all three channels to one mean and deviation; with a percent other than 0
// the picture first becomes the duplicate and that percent of it is mixed back in.
void DoMapEqual(TBitmap& bitmap, TCorrectionState& state, int32_t mean, int32_t deviation, int32_t percent);

// The methods of DoEqualize.
constexpr int32_t kEqualizeContrast = 130;
constexpr int32_t kEqualizeLighting = 133;
constexpr int32_t kEqualizeSaturation = 135;

struct TEndPoints {
  int32_t Low = 0, High = 255;
  friend bool operator==(const TEndPoints&, const TEndPoints&) = default;
};
// The first runs of four bins with more than 48 counts from either end; saturation
// histograms search a shorter range. A high of 254 becomes 255.
TEndPoints HistogramEndPoints(const THistogram& hist, bool saturation);
// The end-point stretch: on all three channels alike (130), on lightness (133) or on
// saturation (135). Param1 and Param2 become the end points.
void DoEqualize(TBitmap& bitmap, TCorrectionState& state, int32_t method);
// Widens each channel's spread as far as its range allows, on the statistics already in
// state.Stats.
void DoOptimize(TBitmap& bitmap, TCorrectionState& state);

// Occupied levels packed downwards without gaps, in order, per channel.
void ZeroMap(TBitmap& bitmap, TCorrectionState& state);
// The three channels shifted so their histogram peaks meet, without pushing a channel's
// top past 255.
void CenterPeaks(TBitmap& bitmap, TCorrectionState& state);

// Histogram with saturation and statistics, then the integer means and deviations.
TConformData MeasureConformData(const TBitmap& bitmap, TCorrectionState& state);
// ">CONFORM_RED=" mean "," deviation, and the lines of green, blue, gray and saturation.
std::vector<std::string> ConformInfoLines(const TConformData& data);
// Red, green and blue normalised to ConformData on fresh statistics.
void UseConformData(TBitmap& bitmap, TCorrectionState& state);
// Saturation normalised to the stored saturation mean and deviation.
void ConformSaturation(TBitmap& bitmap, TCorrectionState& state);
// Every channel takes the statistics of the channel with the largest sum.
void NormalizeToHighest(TBitmap& bitmap, TCorrectionState& state);

}  // namespace kelvra
