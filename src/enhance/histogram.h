// Histograms and channel statistics of a 24-bit bitmap, read by the automatic corrections
// and the histogram window.
#pragma once

#include <array>
#include <cstdint>

#include "enhance/tone_tables.h"
#include "imaging/bitmap.h"

namespace kelvra {

// 360 counters; the passes here use bins 0..255 and leave the rest 0.
using THistogram = std::array<uint32_t, 360>;

// A counter stops before it would reach this value.
constexpr uint32_t kHistCounterLimit = 0x3FFFFFFF;

struct THistograms {
  THistogram HistRed{};
  THistogram HistGreen{};
  THistogram HistBlue{};
  THistogram HistGray{};
  THistogram HistSat{};
  THistogram HistHue{};
  uint32_t HistPeak = 0;  // largest counter reached: the histogram window's scale
};

// Sums over the per-pixel values greater than 0.
struct TChannelSums {
  long double Sum = 0;
  long double SumOfSquares = 0;
};

struct THistStats {
  long double PixelCount = 0;  // pixels visited, at least 1
  TChannelSums Gray, Red, Green, Blue, Sat, Hue;
  // The sums of whichever of gray, red, green, blue has the largest (smallest) Sum; on a
  // tie the earlier one stays.
  long double HighSum = 0;
  long double HighSumOfSquares = 0;
  long double LowSum = 0;
  long double LowSumOfSquares = 0;
};

// Clears and fills the red, green, blue and gray histograms, the saturation and hue ones
// when asked for (otherwise they keep their contents), and HistPeak. With stats, clears
// and fills them too; the saturation and hue sums only with their histograms.
// std::invalid_argument for a non-empty bitmap that is not 24 bits.
void DoCalcHistogram(const TBitmap& bitmap, bool withSat, bool withHue, THistograms& hist,
                     THistStats* stats = nullptr);

// The statistics of one channel's sums over count pixels (count below 1 counts as 1).
// mean = Sum / N; deviation = sqrt((SumOfSquares - Sum^2 / N) / N), where a variance
// that rounding leaves a little below 0 counts as 0. The integer forms are rounded.
long double StatsMean(long double sum, long double count);
long double StatsDeviation(long double sum, long double sumOfSquares, long double count);
int32_t IntMean(long double sum, long double count);
int32_t IntDeviation(long double sum, long double sumOfSquares, long double count);
inline long double StatsMean(const TChannelSums& c, long double count) { return StatsMean(c.Sum, count); }
inline long double StatsDeviation(const TChannelSums& c, long double count) {
  return StatsDeviation(c.Sum, c.SumOfSquares, count);
}

// The maps as curves for display: red, green, blue and sat cleared, the maps copied into
// red, green and blue, gray the identity, HistPeak 255. HistHue keeps its contents.
void LUT2Histogram(const TToneMaps& maps, THistograms& hist);

}  // namespace kelvra
