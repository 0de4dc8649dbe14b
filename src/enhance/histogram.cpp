/*
 * Counts a 24-bit picture's channel, gray and, when asked, saturation and hue levels over row
 * bands, then merges the band counts under a lock. The merged counts are stored capped into the
 * histograms, and the sums are taken from the uncapped counts. FillHighAndLow picks the brightest
 * and darkest channel sums. The mean and deviation helpers turn any such sums into statistics.
 * LUT2Histogram reuses the histogram arrays to show tone maps as curves.
 */
#include "enhance/histogram.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "enhance/hls.h"
#include "enhance/pixel_walk.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

using TCounts = std::array<uint32_t, 256>;

// Counting first and saturating after gives the counters and HistPeak that saturating
// every increment gives, since counters only grow.
void StoreCounts(const TCounts& counts, THistogram& hist, uint32_t& peak) {
  // Bins 256..359 are cleared too and stay 0. peak is not reset here: the caller zeroes HistPeak
  // once, so it covers every histogram stored.
  hist.fill(0);
  for (size_t i = 0; i < counts.size(); ++i) {
    hist[i] = std::min(counts[i], kHistCounterLimit - 1);
    peak = std::max(peak, hist[i]);
  }
}

// The per-pixel sums of the nonzero values, from the unsaturated counts.
TChannelSums SumsOf(const TCounts& counts) {
  TChannelSums sums;
  // Starting at 1 drops nothing, since level 0 adds 0. The products are long double, so large
  // counts do not wrap. Example: 2 pixels of level 3 add 6 to Sum and 18 to SumOfSquares.
  for (size_t v = 1; v < counts.size(); ++v) {
    const long double n = counts[v];
    sums.Sum += n * v;
    sums.SumOfSquares += n * v * v;
  }
  return sums;
}

void FillHighAndLow(THistStats& stats) {
  const TChannelSums* high = &stats.Gray;
  const TChannelSums* low = &stats.Gray;
  // Strict comparisons keep the earlier candidate on a tie, with gray as the first one.
  for (const TChannelSums* c : {&stats.Red, &stats.Green, &stats.Blue}) {
    if (c->Sum > high->Sum) high = c;
    if (c->Sum < low->Sum) low = c;
  }
  stats.HighSum = high->Sum;
  stats.HighSumOfSquares = high->SumOfSquares;
  stats.LowSum = low->Sum;
  stats.LowSumOfSquares = low->SumOfSquares;
}

}  // namespace

void DoCalcHistogram(const TBitmap& bitmap, bool withSat, bool withHue, THistograms& hist,
                     THistStats* stats) {
  TCounts red{}, green{}, blue{}, gray{}, sat{}, hue{};
  const bool withHls = withSat || withHue;
  // A negative width counts as 0 bytes, so the inner loop never runs.
  const size_t rowBytes = static_cast<size_t>(std::max(bitmap.Width(), 0)) * 3;
  std::mutex merge;
  // Each band counts on its own; the sums of the bands are the counts of one scan.
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    // Band-local counts keep the per-pixel loop free of locking; the lock is taken once per band
    // to add them in.
    TCounts r{}, g{}, b{}, y{}, s{}, h{};
    for (int32_t row = first; row < first + count; ++row) {
      const uint8_t* p = bitmap.ScanLine(row);
      for (const uint8_t* end = p + rowBytes; p != end; p += 3) {
        ++b[p[0]];
        ++g[p[1]];
        ++r[p[2]];
        ++y[GrayLevel(p[2], p[1], p[0])];
        // Saturation and hue are both counted whenever either is asked for; only the requested
        // ones are stored below.
        if (withHls) {
          int32_t hh, l, ss;
          RGBToHLS(p[2], p[1], p[0], hh, l, ss);
          ++s[HlsToIndex(ss)];
          ++h[HlsToIndex(hh)];
        }
      }
    }
    const std::lock_guard<std::mutex> lock(merge);
    for (size_t i = 0; i < 256; ++i) {
      red[i] += r[i], green[i] += g[i], blue[i] += b[i], gray[i] += y[i];
      sat[i] += s[i], hue[i] += h[i];
    }
  });

  hist.HistPeak = 0;
  StoreCounts(red, hist.HistRed, hist.HistPeak);
  StoreCounts(green, hist.HistGreen, hist.HistPeak);
  StoreCounts(blue, hist.HistBlue, hist.HistPeak);
  StoreCounts(gray, hist.HistGray, hist.HistPeak);
  if (withSat) StoreCounts(sat, hist.HistSat, hist.HistPeak);
  if (withHue) StoreCounts(hue, hist.HistHue, hist.HistPeak);

  if (!stats) return;
  *stats = THistStats{};
  stats->PixelCount = static_cast<long double>(bitmap.Width()) * bitmap.Height();
  stats->Gray = SumsOf(gray);
  stats->Red = SumsOf(red);
  stats->Green = SumsOf(green);
  stats->Blue = SumsOf(blue);
  if (withSat) stats->Sat = SumsOf(sat);
  if (withHue) stats->Hue = SumsOf(hue);
  FillHighAndLow(*stats);
  // Raised after the sums, so an empty picture gives zero sums over a count of 1 and means of 0.
  if (stats->PixelCount < 1) stats->PixelCount = 1;
}

namespace {
long double AtLeastOne(long double count) { return count < 1 ? 1 : count; }
}  // namespace

long double StatsMean(long double sum, long double count) { return sum / AtLeastOne(count); }

long double StatsDeviation(long double sum, long double sumOfSquares, long double count) {
  const long double n = AtLeastOne(count);
  // Example: values 2 and 4 over 2 pixels give sum 6 and squares 20, so (20 - 36 / 2) / 2 = 1 and
  // the deviation is 1.
  const long double variance = (sumOfSquares - sum * sum / n) / n;
  return variance > 0 ? std::sqrt(variance) : 0;
}

int32_t IntMean(long double sum, long double count) {
  return static_cast<int32_t>(Round(static_cast<double>(StatsMean(sum, count))));
}

int32_t IntDeviation(long double sum, long double sumOfSquares, long double count) {
  return static_cast<int32_t>(Round(static_cast<double>(StatsDeviation(sum, sumOfSquares, count))));
}

void LUT2Histogram(const TToneMaps& maps, THistograms& hist) {
  for (THistogram* h : {&hist.HistRed, &hist.HistGreen, &hist.HistBlue, &hist.HistGray, &hist.HistSat})
    h->fill(0);
  hist.HistPeak = 255;
  for (size_t i = 0; i < 256; ++i) {
    hist.HistGray[i] = static_cast<uint32_t>(i);
    hist.HistRed[i] = maps.RedMap[i];
    hist.HistGreen[i] = maps.GreenMap[i];
    hist.HistBlue[i] = maps.BlueMap[i];
  }
}

}  // namespace kelvra
