/*
 * Checks DoCalcHistogram and LUT2Histogram. DoCalcHistogram counts a 24-bit bitmap into red,
 * green, blue and gray histograms, and optionally into saturation and hue histograms. It also
 * fills a THistStats with per-channel sums, sums of squares, a pixel count and the highest and
 * lowest channel sums. LUT2Histogram draws tone maps as histogram curves. Each test starts from
 * histograms full of leftovers, so it can tell which histograms a call clears, which it rewrites
 * and which it leaves alone. The expected bins put a saturation or hue value v in bin v * 255 div
 * 3600, and the saturation and hue sums add those bin indices.
 */
#include "enhance/histogram.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tone_test_support.h"

namespace kelvra {
namespace {

// Histograms full of leftovers, so clearing shows.
THistograms StaleHistograms() {
  // Every bin of all six histograms is set to 9 and the peak to 999, so a 9 found afterwards means
  // the call never touched that histogram.
  THistograms hist;
  for (THistogram* h : {&hist.HistRed, &hist.HistGreen, &hist.HistBlue, &hist.HistGray, &hist.HistSat,
                        &hist.HistHue})
    h->fill(9);
  hist.HistPeak = 999;
  return hist;
}

// Adds every bin, so a total equal to the pixel count shows that no stale 9 survived anywhere in
// the histogram.
uint64_t Total(const THistogram& h) {
  uint64_t total = 0;
  for (uint32_t v : h) total += v;
  return total;
}

// A 4 x 3 bitmap that is never written: the expectations treat all 12 pixels as black. The preset
// Red.Sum of 5 checks that the stats are reset, not added to.
TEST(Histogram, BlackPictureCountsPixelsButSumsNothing) {
  TBitmap b;
  b.SetSize(4, 3);
  THistograms hist = StaleHistograms();
  THistStats stats;
  stats.Red.Sum = 5;
  DoCalcHistogram(b, true, true, hist, &stats);
  for (const THistogram* h : {&hist.HistRed, &hist.HistGreen, &hist.HistBlue, &hist.HistGray, &hist.HistSat}) {
    EXPECT_EQ((*h)[0], 12u);
    EXPECT_EQ(Total(*h), 12u) << "bins 1..359 cleared";
  }
  EXPECT_EQ(hist.HistHue[170], 12u) << "black has the gray hue 2400";
  EXPECT_EQ(hist.HistPeak, 12u);
  EXPECT_EQ(stats.PixelCount, 12);
  for (const TChannelSums* c : {&stats.Gray, &stats.Red, &stats.Green, &stats.Blue, &stats.Sat}) {
    EXPECT_EQ(c->Sum, 0);
    EXPECT_EQ(c->SumOfSquares, 0);
  }
  // The hue sum adds bin 170 once per pixel, not the raw hue 2400.
  EXPECT_EQ(stats.Hue.Sum, 170 * 12);
  EXPECT_EQ(stats.HighSum, 0);
  EXPECT_EQ(stats.LowSum, 0);
}

// Red and gray are always recomputed, so they come back empty. Saturation and hue were not asked
// for and keep their 9s. The pixel count is reported as 1 even though there are no pixels.
TEST(Histogram, EmptyPictureHasPixelCountOne) {
  TBitmap empty;
  THistograms hist = StaleHistograms();
  THistStats stats;
  DoCalcHistogram(empty, false, false, hist, &stats);
  EXPECT_EQ(stats.PixelCount, 1);
  EXPECT_EQ(Total(hist.HistRed), 0u);
  EXPECT_EQ(Total(hist.HistGray), 0u);
  EXPECT_EQ(hist.HistPeak, 0u);
  EXPECT_EQ(hist.HistSat[0], 9u) << "saturation not asked for: left as it was";
  EXPECT_EQ(hist.HistHue[0], 9u);
}

TEST(Histogram, CountsAndStatisticsOfAKnownPicture) {
  TBitmap b;
  b.SetSize(2, 2);
  PutPixel(b, 0, 0, {200, 100, 50});  // gray 125, HLS (200, 1765, 2160)
  PutPixel(b, 1, 0, {200, 100, 50});
  PutPixel(b, 0, 1, {0, 0, 0});       // gray 0, HLS (2400, 0, 0)
  PutPixel(b, 1, 1, {255, 0, 0});     // gray 76, HLS (0, 1800, 3600)
  THistograms hist = StaleHistograms();
  THistStats stats;
  DoCalcHistogram(b, true, true, hist, &stats);

  // Gray is 30 R + 60 G + 10 B div 100, so (200, 100, 50) gives 12500 div 100 = 125. Saturation
  // 2160 lands in bin 2160 * 255 div 3600 = 153, and hue 200 in bin 14.
  EXPECT_EQ(hist.HistRed[200], 2u);
  EXPECT_EQ(hist.HistRed[255], 1u);
  EXPECT_EQ(hist.HistRed[0], 1u);
  EXPECT_EQ(hist.HistGreen[0], 2u);
  EXPECT_EQ(hist.HistBlue[50], 2u);
  EXPECT_EQ(hist.HistGray[125], 2u);
  EXPECT_EQ(hist.HistGray[76], 1u);
  EXPECT_EQ(hist.HistSat[153], 2u);
  EXPECT_EQ(hist.HistSat[255], 1u);
  EXPECT_EQ(hist.HistHue[14], 2u);
  EXPECT_EQ(hist.HistHue[170], 1u);
  EXPECT_EQ(hist.HistHue[0], 1u);
  EXPECT_EQ(hist.HistPeak, 2u);

  // Red adds 200 + 200 + 0 + 255 = 655 with squares 2 * 40000 + 65025 = 145025. Saturation adds
  // bins 153 + 153 + 0 + 255 = 561.
  EXPECT_EQ(stats.PixelCount, 4);
  EXPECT_EQ(stats.Red.Sum, 655);
  EXPECT_EQ(stats.Red.SumOfSquares, 145025);
  EXPECT_EQ(stats.Green.Sum, 200);
  EXPECT_EQ(stats.Green.SumOfSquares, 20000);
  EXPECT_EQ(stats.Blue.Sum, 100);
  EXPECT_EQ(stats.Blue.SumOfSquares, 5000);
  EXPECT_EQ(stats.Gray.Sum, 326);
  EXPECT_EQ(stats.Gray.SumOfSquares, 37026);
  EXPECT_EQ(stats.Sat.Sum, 561);
  EXPECT_EQ(stats.Sat.SumOfSquares, 111843);
  EXPECT_EQ(stats.Hue.Sum, 198);
  EXPECT_EQ(stats.Hue.SumOfSquares, 29292);
  // High and low take the largest and smallest channel sum and carry that same channel's sum of
  // squares along with it.
  EXPECT_EQ(stats.HighSum, 655) << "red has the largest sum";
  EXPECT_EQ(stats.HighSumOfSquares, 145025);
  EXPECT_EQ(stats.LowSum, 100) << "blue has the smallest sum";
  EXPECT_EQ(stats.LowSumOfSquares, 5000);
}

TEST(Histogram, SaturationAndHueOnlyWhenAskedFor) {
  TBitmap b;
  MakeRow(b, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});  // all saturation 3600
  THistograms hist = StaleHistograms();
  THistStats stats;
  // Hues 0, 1200 and 2400 fall in bins 0, 85 and 170, one pixel each. The peak of 2 therefore
  // comes from red bin 0, which holds the green and blue pixels, and the stale saturation 9s are
  // not counted in it.
  DoCalcHistogram(b, false, true, hist, &stats);
  EXPECT_EQ(hist.HistPeak, 2u) << "the three pixels share bin 255 of saturation only";
  EXPECT_EQ(hist.HistSat[255], 9u);
  EXPECT_EQ(hist.HistHue[85], 1u);
  EXPECT_EQ(stats.Sat.Sum, 0) << "no saturation sums without the histogram";
  EXPECT_EQ(stats.Hue.Sum, 85 + 170);

  // The stats object is reused from the first call. The hue sum dropping back to 0 shows that
  // every call resets all sums.
  DoCalcHistogram(b, true, false, hist, &stats);
  EXPECT_EQ(hist.HistSat[255], 3u);
  EXPECT_EQ(hist.HistPeak, 3u);
  EXPECT_EQ(stats.Sat.Sum, 3 * 255);
  EXPECT_EQ(stats.Hue.Sum, 0);
}

TEST(Histogram, TiesKeepTheEarlierChannel) {
  TBitmap b;
  MakeRow(b, {{100, 100, 100}});  // gray, red, green and blue all sum to 100
  THistograms hist;
  THistStats stats;
  DoCalcHistogram(b, false, false, hist, &stats);
  EXPECT_EQ(stats.HighSum, 100);
  EXPECT_EQ(stats.LowSum, 100);
  MakeRow(b, {{100, 120, 90}});  // gray (3000 + 7200 + 900) div 100 = 111
  // The stats are reset again here: gray 111 is the new value, not 100 + 111. Green 120 becomes
  // the high and blue 90 the low.
  DoCalcHistogram(b, false, false, hist, &stats);
  EXPECT_EQ(stats.Gray.Sum, 111);
  EXPECT_EQ(stats.HighSum, 120);
  EXPECT_EQ(stats.LowSum, 90);
}

TEST(Histogram, RefusesPictureThatIsNotTwentyFourBits) {
  TBitmap b;
  b.SetPixelFormat(pf4bit);
  b.SetSize(3, 3);
  THistograms hist;
  // No stats pointer is passed. The 4-bit format alone is enough to make the call throw.
  EXPECT_THROW(DoCalcHistogram(b, true, true, hist), std::invalid_argument);
}

TEST(Histogram, MapsShownAsCurves) {
  TToneMaps maps = IdentityMaps();
  SetShiftLUT(maps, 10, 0);
  SetShiftLUT(maps, -10, 2);
  THistograms hist = StaleHistograms();
  // Bin i of each curve receives entry i of its map, so red bin 100 reads 110 after the +10 shift.
  // The peak of 255 equals the largest entry. Gray bins past 255 and all of saturation are zeroed.
  LUT2Histogram(maps, hist);
  EXPECT_EQ(hist.HistPeak, 255u);
  EXPECT_EQ(hist.HistRed[100], 110u);
  EXPECT_EQ(hist.HistGreen[100], 100u);
  EXPECT_EQ(hist.HistBlue[100], 90u);
  EXPECT_EQ(hist.HistGray[100], 100u);
  EXPECT_EQ(hist.HistGray[300], 0u);
  EXPECT_EQ(Total(hist.HistSat), 0u);
  EXPECT_EQ(hist.HistHue[0], 9u) << "hue is not part of the curves";
}

}  // namespace
}  // namespace kelvra
