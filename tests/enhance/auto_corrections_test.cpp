/*
 * Tests the automatic picture corrections: the statistics helpers, per-channel normalisation,
 * histogram end points and contrast stretches, gamma searches toward a mid-tone target,
 * white-point and balance filters, mask blends, averaging, level maps and conform data, and then
 * the composite auto-fixes on small pictures. Most checks trace exact pixel values through the
 * integer arithmetic. Others compare the library against step-by-step restatements kept in this
 * file, on a large noise picture. TCorrectionState carries histograms, statistics, tone maps and
 * the Param fields into and out of each call, and several tests check what is left in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "enhance/auto_fix.h"
#include "enhance/auto_levels.h"
#include "enhance/balance.h"
#include "enhance/gamma_search.h"
#include "enhance/hls.h"
#include "platform/numeric.h"
#include "tone_test_support.h"

namespace kelvra {
namespace {

// A picture of one row with the pixels repeated count times each.
TBitmap Repeated(std::initializer_list<std::pair<TRgb, int32_t>> runs) {
  // The width is the sum of the run lengths, and runs are written left to right, so each run
  // starts at the sum of the earlier lengths; four runs of 49 put the fifth colour at x = 196.
  int32_t width = 0;
  for (const auto& r : runs) width += r.second;
  TBitmap b;
  b.SetSize(width, 1);
  int32_t x = 0;
  for (const auto& [c, n] : runs)
    for (int32_t i = 0; i < n; ++i) PutPixel(b, x++, 0, c);
  return b;
}

TBitmap Uniform(TRgb c, int32_t width = 4, int32_t height = 3) {
  TBitmap b;
  b.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) PutPixel(b, x, y, c);
  return b;
}

TRgb Gray(int32_t v) { return {v, v, v}; }

// Pictures of different sizes are never equal; otherwise every pixel is compared with TRgb's ==.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(GetPixel(a, x, y) == GetPixel(b, x, y))) return false;
  return true;
}

// ---- Statistics ----

TEST(CorrectionStatistics, MeansAndDeviationsFollowTheSums) {
  struct Case {
    const char* name;
    long double sum, squares, count;
    long double mean, deviation;
    int32_t intMean, intDeviation;
  };
  // First case: mean 200 / 2 = 100 and variance 40000 / 2 - 100² = 10000, so the deviation is 100.
  // Second: sqrt(13 / 2 - 2.5²) = 0.5, and both halves round to even. A count of 0 gives 0
  // everywhere rather than dividing by zero.
  const Case cases[] = {
      {"two colours 0 and 200", 200, 40000, 2, 100, 100, 100, 100},
      {"a half rounds to even", 5, 13, 2, 2.5L, 0.5L, 2, 0},
      {"no pixels counts as one", 0, 0, 0, 0, 0, 0, 0},
      // 33.333 is below 10^2 / 3: the variance is a rounding residue below 0.
      {"negative residue is no spread", 10, 33.333L, 3, 10 / 3.0L, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(static_cast<double>(StatsMean(c.sum, c.count)), static_cast<double>(c.mean), 1e-12);
    EXPECT_NEAR(static_cast<double>(StatsDeviation(c.sum, c.squares, c.count)), static_cast<double>(c.deviation),
                1e-12);
    EXPECT_EQ(IntMean(c.sum, c.count), c.intMean);
    EXPECT_EQ(IntDeviation(c.sum, c.squares, c.count), c.intDeviation);
  }
}

// ---- DoNormalize ----

TEST(DoNormalize, MapsOneChannelToTheTargetMeanAndSpread) {
  struct Case {
    const char* name;
    std::vector<int32_t> reds;
    int32_t mean, deviation;
    std::vector<int32_t> expected;
  };
  // Last case: mean 300 is clamped to 255 and deviation 0 to 1, so the map is 255 + (i - 100) /
  // 50. That sends 50 to 254, and 150 to 256, which is capped at 255.
  const Case cases[] = {
      // mean 100, deviation 50: 128 + 64 (i - 100) / 50
      {"two colours", {50, 150}, 128, 64, {64, 192}},
      {"one colour keeps only its own level", {100, 100}, 128, 64, {128, 128}},
      {"an empty channel stays black", {0, 0}, 128, 64, {0, 0}},
      {"targets are limited to 1..255", {50, 150}, 300, 0, {254, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    // Only red changes between cases; green and blue stay fixed to show that an nmRed call leaves
    // them alone.
    MakeRow(b, {{c.reds[0], 40, 7}, {c.reds[1], 90, 7}});
    TCorrectionState st;
    DoCalcHistogram(b, false, false, st.Hist, &st.Stats);
    st.Param1 = c.mean;
    st.Param2 = c.deviation;
    DoNormalize(b, st, nmRed);
    EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{c.expected[0], 40, 7}));
    EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{c.expected[1], 90, 7}));
    // Whatever targets were asked for, Param1 must come back within 1..255 and Param2 at least 1.
    EXPECT_GE(st.Param1, 1);
    EXPECT_LE(st.Param1, 255);
    EXPECT_GE(st.Param2, 1);
  }
}

TEST(DoNormalize, ReferenceGivesEveryChannelTheGraySpread) {
  TBitmap b;
  MakeRow(b, {{100, 40, 0}, {200, 120, 255}});
  ASSERT_EQ(GrayLevel(100, 40, 0), 54);
  TCorrectionState st;
  DoReference(b, st, false);
  // Gray 54 and 157: mean 105.5 rounds to 106, deviation 51.5 rounds to 52. Each channel
  // then has its low pixel at 106 - 52 and its high one at 106 + 52; level 0 stays 0.
  EXPECT_EQ(st.Param1, 106);
  EXPECT_EQ(st.Param2, 52);
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{54, 54, 0}));
  EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{158, 158, 158}));
}

// A picture large enough to be split into row bands, of photograph-like noise.
TBitmap LargeNoise() {
  TBitmap b;
  b.SetSize(1200, 900);
  uint32_t seed = 7;
  for (int32_t y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width() * 3; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Each byte is a diagonal ramp plus 0..39 of noise from a fixed-seed linear congruential
      // generator, so every run sees the same picture. The largest value is (1199 + 899) / 10 + 39
      // = 248, so the cast never wraps.
      row[x] = static_cast<uint8_t>((x / 3 + y) / 10 + (seed >> 16) % 40);
    }
  }
  return b;
}

TEST(DoNormalize, ChannelsOfReferenceAndOptimizeAsThreeCallsOnOneMeasurement) {
  const TBitmap start = LargeNoise();
  for (bool optimize : {false, true}) {
    SCOPED_TRACE(optimize ? "optimize" : "reference");
    TBitmap combined, oneByOne;
    combined.Assign(start);
    oneByOne.Assign(start);
    // a goes through the library's combined call. b is measured the same way and then normalised
    // one channel at a time. Both must end with equal pixels, maps and Param values.
    TCorrectionState a, b;
    DoCalcHistogram(start, false, false, a.Hist, &a.Stats);
    DoCalcHistogram(start, false, false, b.Hist, &b.Stats);
    if (optimize) {
      DoOptimize(combined, a);
    } else {
      DoReference(combined, a, false);
    }
    // The design's sequence: the targets, then DoNormalize per channel on the same statistics.
    const TChannelSums* sums[] = {&b.Stats.Red, &b.Stats.Green, &b.Stats.Blue};
    for (int32_t ch = 0; ch < 3; ++ch) {
      const long double n = b.Stats.PixelCount;
      if (optimize) {
        const long double m = StatsMean(*sums[ch], n), s = StatsDeviation(*sums[ch], n);
        long double c = 0, e = 0;
        while (m + c + s + e < 255 && m - (c + s + e) > 1) c = e / 2, e += 1;
        b.Param1 = static_cast<int32_t>(Round(static_cast<double>(m + c)));
        b.Param2 = static_cast<int32_t>(Round(static_cast<double>(s + e)));
      } else {
        // In reference mode every channel takes the gray channel's mean and deviation as its
        // targets.
        b.Param1 = IntMean(b.Stats.Gray.Sum, n);
        b.Param2 = IntDeviation(b.Stats.Gray.Sum, b.Stats.Gray.SumOfSquares, n);
      }
      // b's statistics were measured once on start, so each later channel is normalised from that
      // unchanged measurement even though oneByOne's earlier channels have already been rewritten.
      DoNormalize(oneByOne, b, ch);
    }
    EXPECT_TRUE(SamePixels(combined, oneByOne));
    EXPECT_EQ(a.Maps.RedMap, b.Maps.RedMap);
    EXPECT_EQ(a.Maps.BlueMap, b.Maps.BlueMap);
    EXPECT_EQ(a.Param1, b.Param1);
    EXPECT_EQ(a.Param2, b.Param2);
  }
}

TEST(DoCalcMidtones, BandsCountAsOneScan) {
  const TBitmap b = LargeNoise();
  // The expected values come from a plain per-pixel count: gray levels of every pixel, red levels,
  // and the count and level sum of gray 16..240. They must match the library, which may split this
  // picture into bands.
  std::array<uint64_t, 256> gray{}, red{};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TRgb c = GetPixel(b, x, y);
      ++gray[GrayLevel(c.R, c.G, c.B)];
      ++red[c.R];
    }
  int64_t mid = 0;
  long double sum = 0;
  for (int32_t i = 16; i <= 240; ++i) mid += gray[i], sum += static_cast<long double>(gray[i]) * i;
  TCorrectionState st;
  EXPECT_EQ(DoCalcMidtones(b, st), mid);
  EXPECT_EQ(st.Stats.HighSum, sum);
  DoCalcHistogram(b, true, false, st.Hist);
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(st.Hist.HistGray[i], gray[i]) << i;
    ASSERT_EQ(st.Hist.HistRed[i], red[i]) << i;
  }
}

// ---- DoEqualize ----

TEST(DoEqualize, EndPointsNeedFourNeighbouringBinsAbove48) {
  struct Case {
    const char* name;
    std::vector<int32_t> occupied;  // bins with 49 counts
    bool saturation;
    TEndPoints expected;
  };
  // The end points fall back to 0 and 255 unless four neighbouring bins each hold more than 48. In
  // gray mode the run 251..254 gives a low end of 251, and its high end of 254 is reported as 255.
  // With saturation on, the low-end search stops at 250 and the high-end one at 4, so runs at
  // either edge are missed.
  const Case cases[] = {
      {"a run of four", {60, 61, 62, 63}, false, {60, 63}},
      {"three are not enough", {60, 61, 62}, false, {0, 255}},
      {"a high end of 254 becomes 255", {251, 252, 253, 254}, false, {251, 255}},
      {"saturation looks for the low end only up to 250", {251, 252, 253, 254}, true, {0, 255}},
      {"gray looks down to bin 0", {0, 1, 2, 3}, false, {0, 3}},
      {"saturation stops looking for the high end at 4", {0, 1, 2, 3}, true, {0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THistogram h{};
    for (int32_t i : c.occupied) h[i] = 49;
    h[120] = 48;  // never counts
    EXPECT_EQ(HistogramEndPoints(h, c.saturation), c.expected);
  }
}

TEST(DoEqualize, ContrastStretchesAllChannelsBetweenTheGrayEndPoints) {
  // Four gray bins of 49 pixels at 60..63 make 60 and 63 the end points. The single coloured pixel
  // at x = 196 shows that all channels go through the same stretch.
  TBitmap b = Repeated({{Gray(60), 49}, {Gray(61), 49}, {Gray(62), 49}, {Gray(63), 49}, {{70, 64, 62}, 1}});
  TCorrectionState st;
  DoEqualize(b, st, kEqualizeContrast);
  EXPECT_EQ(st.Param1, 60);
  EXPECT_EQ(st.Param2, 63);
  EXPECT_EQ(GetPixel(b, 0, 0), Gray(0));
  EXPECT_EQ(GetPixel(b, 49, 0), Gray(85));    // Round(255 / 3)
  EXPECT_EQ(GetPixel(b, 98, 0), Gray(170));   // Round(510 / 3)
  EXPECT_EQ(GetPixel(b, 147, 0), Gray(255));
  // Red 70 and green 64 lie above 63 and clip to 255; blue 62 maps to Round(2 · 255 / 3) = 170.
  EXPECT_EQ(GetPixel(b, 196, 0), (TRgb{255, 255, 170}));
}

TEST(DoEqualize, PictureWithoutFourBusyBinsIsLeftAsItWas) {
  // The uniform gray has one busy bin, and the red/blue picture has only 30 pixels per colour.
  // Neither has four busy neighbours, so Param1 and Param2 report the 0..255 fallback.
  for (const TBitmap& start : {Uniform(Gray(90)), Repeated({{{255, 0, 0}, 30}, {{0, 0, 255}, 30}})}) {
    TBitmap b;
    b.Assign(start);
    TCorrectionState st;
    DoEqualize(b, st, kEqualizeContrast);
    EXPECT_TRUE(SamePixels(b, start));
    EXPECT_EQ(st.Param1, 0);
    EXPECT_EQ(st.Param2, 255);
  }
}

// ---- Mid-tones and gamma searches ----

TEST(DoCalcMidtones, CountsOnlyGrayLevels16To240) {
  TBitmap b;
  // Gray 10 and 250 fall outside 16..240, leaving three mid-tone pixels with sum 20 + 30 + 30 =
  // 80. The full gray histogram still records the outside levels.
  MakeRow(b, {Gray(10), Gray(20), Gray(30), Gray(30), Gray(250)});
  TCorrectionState st;
  // MidMode is preset so the test can see it overwritten when mid-tones exist and kept when none
  // do.
  st.MidMode = 77;
  EXPECT_EQ(DoCalcMidtones(b, st), 3);
  EXPECT_EQ(st.Stats.PixelCount, 3);
  EXPECT_EQ(st.Stats.HighSum, 80);
  EXPECT_EQ(st.Stats.HighSumOfSquares, 400 + 900 + 900);
  EXPECT_EQ(st.Hist.HistGray[10], 1u);
  EXPECT_EQ(st.Hist.HistGray[250], 1u);
  EXPECT_EQ(st.MidMedian, 30);
  EXPECT_EQ(st.MidMode, 30);

  TBitmap none;
  MakeRow(none, {Gray(0), Gray(255)});
  // With no mid-tone pixel the count is 0, PixelCount is set to 1, and MidMedian is 241, one above
  // the counted range.
  EXPECT_EQ(DoCalcMidtones(none, st), 0);
  EXPECT_EQ(st.Stats.PixelCount, 1);
  EXPECT_EQ(st.MidMedian, 241);
  EXPECT_EQ(st.MidMode, 30) << "kept when no mid-tone bin is occupied";
}

TEST(DoConformGamma, TargetAlreadyReachedStillTakesOneStep) {
  TBitmap b = Uniform(Gray(240));
  TCorrectionState st;
  // 240 is not below the target, so the first gamma is 75 (darkening). The result, 239, lies
  // within 2 of the target, which ends the search after that first step.
  st.Param1 = 240;
  EXPECT_EQ(DoConformGamma(b, st), 1);
  // Gamma 75 blends: GreenMap[240] = 240 + (235 - 240) · 15 div 255 = 240; luminance 240:
  // 240 · 240 / 255 + 240 · 15 / 255 = 225 + 14.
  EXPECT_EQ(GetPixel(b, 0, 0), Gray(239));
}

TEST(DoConformGamma, EndsOnEveryTargetAndOnPicturesNoGammaChanges) {
  TBitmap ramp;
  ramp.SetSize(64, 2);
  // Row 0 is a gray ramp 0..252 in steps of 4; row 1 has rising red, falling green and fixed blue.
  for (int32_t x = 0; x < 64; ++x) PutPixel(ramp, x, 0, Gray(x * 4)), PutPixel(ramp, x, 1, {x * 4, 255 - x * 4, 128});
  // Targets run from -5 to 296 in steps of 7, including values outside 1..255 that Param1 must
  // come back clamped into.
  for (int32_t target = -5; target <= 300; target += 7) {
    TBitmap b;
    b.Assign(ramp);
    TCorrectionState st;
    st.Param1 = target;
    EXPECT_LE(DoConformGamma(b, st), kMaxGammaSteps) << target;
    EXPECT_GE(st.Param1, 1);
    EXPECT_LE(st.Param1, 255);
  }
  // Gray 16 aiming at 3: darkening empties the mid-tones (mean 0), so the rule brightens
  // again, and so on for ever; the bound ends it.
  TBitmap sixteen = Uniform(Gray(16));
  TCorrectionState cycling;
  cycling.Param1 = 3;
  EXPECT_EQ(DoConformGamma(sixteen, cycling), kMaxGammaSteps);
  // Only levels 0 and 255: no gamma moves them, so one step and the picture as it was.
  const TBitmap twoColour = Repeated({{Gray(0), 5}, {{255, 0, 255}, 5}});
  for (bool rgb : {false, true}) {
    TBitmap b;
    b.Assign(twoColour);
    TCorrectionState st;
    // All three targets are set so the same state serves both the gray search and the RGB search.
    st.Param1 = st.Param2 = st.Param3 = 200;
    EXPECT_EQ(rgb ? DoConformGammaRGB(b, st) : DoConformGamma(b, st), 1);
    EXPECT_TRUE(SamePixels(b, twoColour));
  }
}

// The searches as the design words them: apply, measure, restore, step; the library's
// measure each step without writing and must end on the same gamma and the same pixels.
int32_t PlainConformGamma(TBitmap& b, TCorrectionState& st) {
  TBitmap scratch;
  scratch.Assign(b);
  const int32_t t = std::clamp(st.Param1, 1, 255);
  ResetMaps(st.Maps);
  DoCalcMidtones(b, st);
  // Starts brightening with 150 when the mid-tone mean is below the target, and darkening with 75
  // otherwise.
  int32_t g = static_cast<int32_t>(MidtoneMean(st)) < t ? 150 : 75;
  for (int32_t step = 1;; ++step) {
    SetGammaLUT(st.Maps, g, 1, false);
    BalanceGammaFilter(b, st.Maps);
    ResetMaps(st.Maps);
    DoCalcMidtones(b, st);
    const int32_t a = static_cast<int32_t>(MidtoneMean(st));
    // Stops within 2 of the target, when gamma leaves 26..249, or at the step bound; the picture
    // then keeps the last gamma's pixels.
    if (std::abs(a - t) < 3 || g < 26 || g >= 250 || step >= kMaxGammaSteps) return step;
    // Restores the start so that each gamma is applied to the original picture, not on top of the
    // previous one.
    b.Assign(scratch);
    // Moves by a quarter with integer division, so brightening goes 150, 187, 233.
    g = t < a ? g - g / 4 : g + g / 4;
  }
}

// The same search run per channel, except that channel means are taken over the whole histogram
// instead of the mid-tones. A finished channel keeps its gamma while the others move on, and the
// picture is restored only when another step follows.
int32_t PlainConformGammaRGB(TBitmap& b, TCorrectionState& st) {
  TBitmap scratch;
  scratch.Assign(b);
  const int32_t t[3] = {std::clamp(st.Param1, 1, 255), std::clamp(st.Param2, 1, 255), std::clamp(st.Param3, 1, 255)};
  ResetMaps(st.Maps);
  DoCalcHistogram(b, false, false, st.Hist, &st.Stats);
  const TChannelSums* sums[3] = {&st.Stats.Red, &st.Stats.Green, &st.Stats.Blue};
  int32_t g[3];
  bool done[3] = {};
  for (int ch = 0; ch < 3; ++ch) g[ch] = IntMean(sums[ch]->Sum, st.Stats.PixelCount) < t[ch] ? 150 : 75;
  for (int32_t step = 1;; ++step) {
    for (int ch = 0; ch < 3; ++ch) SetGammaLUT(st.Maps, g[ch], ch, false);
    ColorFilterBitmap(b, st.Maps);
    ResetMaps(st.Maps);
    DoCalcHistogram(b, false, false, st.Hist, &st.Stats);
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t a = IntMean(sums[ch]->Sum, st.Stats.PixelCount);
      if (std::abs(a - t[ch]) < 3 || g[ch] < 26 || g[ch] > 249)
        done[ch] = true;
      else
        g[ch] = t[ch] < a ? g[ch] - g[ch] / 4 : g[ch] + g[ch] / 4;
    }
    if ((done[0] && done[1] && done[2]) || step >= kMaxGammaSteps) return step;
    b.Assign(scratch);
  }
}

// Both searches must agree on the step count, the pixels and the measurement left in the state, so
// measuring without writing gives the same path as apply, measure, restore.
TEST(DoConformGamma, SearchesEndAsApplyMeasureRestoreWould) {
  const TBitmap start = LargeNoise();
  for (const std::array<int32_t, 3>& targets : {std::array{40, 60, 80}, std::array{120, 90, 200}, std::array{230, 230, 10}}) {
    SCOPED_TRACE(targets[0]);
    for (bool rgb : {false, true}) {
      TBitmap ours, plain;
      ours.Assign(start);
      plain.Assign(start);
      TCorrectionState a, b;
      a.Param1 = b.Param1 = targets[0];
      a.Param2 = b.Param2 = targets[1];
      a.Param3 = b.Param3 = targets[2];
      EXPECT_EQ(rgb ? DoConformGammaRGB(ours, a) : DoConformGamma(ours, a),
                rgb ? PlainConformGammaRGB(plain, b) : PlainConformGamma(plain, b));
      EXPECT_TRUE(SamePixels(ours, plain));
      EXPECT_EQ(a.Stats.PixelCount, b.Stats.PixelCount);
      EXPECT_EQ(a.Stats.HighSum, b.Stats.HighSum);
      EXPECT_EQ(a.Hist.HistGray, b.Hist.HistGray);
    }
  }
}

TEST(DoConformGammaRGB, BringsEachChannelMeanNearItsTarget) {
  TBitmap b = Uniform({100, 100, 100});
  TCorrectionState st;
  st.Param1 = 160;  // brighter
  st.Param2 = 100;  // already there, but the first step of 75 moves it away
  st.Param3 = 60;   // darker
  EXPECT_LE(DoConformGammaRGB(b, st), kMaxGammaSteps);
  const TRgb p = GetPixel(b, 0, 0);
  // Each search ends within 2 of its target.
  EXPECT_NEAR(p.R, 160, 2);
  EXPECT_NEAR(p.G, 100, 2);
  EXPECT_NEAR(p.B, 60, 2);
}

TEST(DoAutoGamma, UniformPictureMovesToItsTargetAndEmptyMidtonesStay) {
  // Mean 100, no spread: the target is 150, gamma 173 is the first within 2; its entry
  // for 100 is 148, and 100 · 100 / 255 + 148 · 155 / 255 = 39 + 89.
  TBitmap b = Uniform(Gray(100));
  TCorrectionState st;
  EXPECT_TRUE(DoAutoGamma(b, st, false));
  EXPECT_EQ(GetPixel(b, 2, 1), Gray(128));

  // No pixel here counts as a mid-tone, so DoAutoGamma returns false and leaves every pixel as it
  // was.
  const TBitmap noMidtones = Repeated({{Gray(5), 3}, {Gray(250), 3}, {{0, 0, 120}, 3}});
  TBitmap c;
  c.Assign(noMidtones);
  EXPECT_FALSE(DoAutoGamma(c, st, false));
  EXPECT_TRUE(SamePixels(c, noMidtones));
}

TEST(AutoGammaChoice, TargetRisesUntilTheSpreadTouchesAnEnd) {
  struct Case {
    int32_t level;
    long double target;
    int32_t gamma;  // the first of 25..500 within 2 of the target
  };
  // For uniform pictures: level 20 aims at 30, level 100 at 150, and level 230 at 243. Level 250
  // has no mid-tones, so no choice is found.
  const Case cases[] = {{20, 30, 116}, {100, 150, 173}, {230, 243, 183}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TCorrectionState st;
    const TGammaChoice choice = AutoGammaChoice(st, DoCalcMidtones(Uniform(Gray(c.level)), st));
    EXPECT_TRUE(choice.Found);
    EXPECT_EQ(choice.Target, c.target);
    EXPECT_EQ(choice.Gamma, c.gamma);
  }
  TCorrectionState st;
  EXPECT_FALSE(AutoGammaChoice(st, DoCalcMidtones(Uniform(Gray(250)), st)).Found);
}

// ---- White point and balance ----

TEST(WhiteMax, FirstPixelInScanOrderWithLowerHueAndSaturationWins) {
  // Scanned from the last pixel: gray 200 first (hue 2400, saturation 0); nothing has both lower after it.
  TBitmap grays;
  MakeRow(grays, {Gray(10), Gray(200)});
  EXPECT_EQ(WhiteMax(grays), (TWhitePoint{200, 200, 200}));
  // Packed puts red in the low byte, then green, then blue.
  EXPECT_EQ(WhiteMax(grays).Packed(), 200 + 256 * 200 + 65536 * 200);
  // An orange (hue 299) scanned after the gray is lower in hue but not in saturation.
  TBitmap mixed;
  MakeRow(mixed, {{255, 127, 0}, Gray(90)});
  EXPECT_EQ(WhiteMax(mixed), (TWhitePoint{90, 90, 90}));
  // Fully saturated colours never qualify: the candidate stays black.
  TBitmap pure;
  MakeRow(pure, {{255, 0, 0}, {0, 0, 255}});
  EXPECT_EQ(WhiteMax(pure), (TWhitePoint{0, 0, 0}));
}

TEST(WhiteProfile, BlackensOnlyStronglySaturatedPixels) {
  TBitmap b;
  // (200, 100, 100) is saturated enough to be blackened; (140, 120, 120) is less so, and gray has
  // no saturation.
  MakeRow(b, {{200, 100, 100}, {140, 120, 120}, Gray(77)});
  WhiteProfile(b);
  EXPECT_EQ(GetPixel(b, 0, 0), Gray(0));  // saturation 1800
  EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{140, 120, 120}));
  EXPECT_EQ(GetPixel(b, 2, 0), Gray(77));
}

TEST(BalanceFilter, BrightPixelsTakeTheBalancedColour) {
  TToneMaps maps = IdentityMaps();
  for (int32_t ch = 0; ch < 3; ++ch) SetBrightLUTex(maps, 0, ch);  // gains of 1
  TBitmap b;
  MakeRow(b, {{100, 50, 0}, Gray(0)});
  BalanceFilter(b, maps);
  // Gains (100, 50, 0) scaled to (255, 127, 0), through HLS (255, 127, 0); luminance 60:
  // 100 · 195 / 255 + 255 · 60 / 255 = 76 + 60, 50 · 195 / 255 + 127 · 60 / 255 = 38 + 29.
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{136, 67, 0}));
  EXPECT_EQ(GetPixel(b, 1, 0), Gray(0));
}

TEST(BalanceFilter, EveryColourAsThePerPixelRoundTripGivesIt) {
  TBitmap b;
  b.SetSize(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) PutPixel(b, x, y, {x, y, (x * 7 + y * 13) & 255});
  // Steps of zero and of mixed signs up to ±127 build different gain maps over one picture that
  // covers every red and green pair.
  for (const std::array<int32_t, 3>& steps : {std::array{0, 0, 0}, std::array{-40, 90, 127}, std::array{-127, 30, -5}}) {
    SCOPED_TRACE(steps[1]);
    TToneMaps maps = IdentityMaps();
    for (int32_t ch = 0; ch < 3; ++ch) SetBrightLUTex(maps, steps[ch], ch);
    TBitmap out;
    out.Assign(b);
    BalanceFilter(out, maps);
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) {
        const TRgb c = GetPixel(b, x, y);
        // Restates the filter for one pixel: take a gain per channel, scale so the largest is 255
        // (skipped when all are 0), and send the result through an HLS round trip.
        int32_t d[3] = {maps.RedGainMap[c.R], maps.GreenGainMap[c.G], maps.BlueGainMap[c.B]};
        const int32_t top = std::max({d[0], d[1], d[2]});
        if (top != 0)
          for (int32_t& v : d) v = std::min(255, v * 255 / top);
        int32_t h, l, sat, n[3];
        RGBToHLS(d[0], d[1], d[2], h, l, sat);
        HLSToRGB(h, l, sat, n[0], n[1], n[2]);
        const int32_t t = std::min(255, MaskLuminance(c.R, c.G, c.B));
        const int32_t in[3] = {c.R, c.G, c.B};
        int32_t want[3];
        // Weights the input by (255 - t) / 255 and the balanced colour by t / 255, truncating each
        // term and capping the sum at 255.
        for (int i = 0; i < 3; ++i) want[i] = std::min(255, in[i] * (255 - t) / 255 + std::clamp(n[i], 0, 255) * t / 255);
        ASSERT_EQ(GetPixel(out, x, y), (TRgb{want[0], want[1], want[2]})) << x << "," << y;
      }
  }
}

TEST(BalanceGammaFilter, CurveActsOnShadowsAndFadesInHighlights) {
  TToneMaps maps = InvertedMaps();
  TBitmap b;
  MakeRow(b, {Gray(0), Gray(100), Gray(255)});
  BalanceGammaFilter(b, maps);
  EXPECT_EQ(GetPixel(b, 0, 0), Gray(255));  // luminance 0: the curve alone
  EXPECT_EQ(GetPixel(b, 1, 0), Gray(133));  // 100 · 100 / 255 + 155 · 155 / 255 = 39 + 94
  EXPECT_EQ(GetPixel(b, 2, 0), Gray(254));  // luminance 254: 254 + 0
}

TEST(DoCompositeMask, BlendsThroughTheLuminanceMask) {
  struct Case {
    const char* name;
    int32_t blend;
    bool invert, swap;
    TRgb picture, other;
  };
  // Target (200, 100, 0), luminance 120, over a black source; gamma 100 is the identity mask.
  const Case cases[] = {
      {"mask of the target", 99, false, false, {94, 47, 0}, {0, 0, 0}},
      {"inverted mask", 99, true, false, {105, 52, 0}, {0, 0, 0}},
      {"blend 0 reads the source's luminance", 0, false, false, {0, 0, 0}, {0, 0, 0}},
      {"swap writes the other picture", 99, false, true, {200, 100, 0}, {200, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap picture, other;
    MakeRow(picture, {{200, 100, 0}});
    MakeRow(other, {{0, 0, 0}});
    TToneMaps maps = InvertedMaps();
    // Gamma is fixed at 100; blend and the invert and swap flags vary. The other picture starts
    // black to show which picture each case reads and which it writes.
    DoCompositeMask(picture, other, maps, 100, c.blend, c.invert, c.swap);
    EXPECT_EQ(GetPixel(picture, 0, 0), c.picture);
    EXPECT_EQ(GetPixel(other, 0, 0), c.other);
  }
}

TEST(DoAverageBitmap, WeightsTheSecondPictureAndIgnoresOneOfAnotherSize) {
  TBitmap picture, other, wide;
  MakeRow(picture, {{200, 101, 0}});
  MakeRow(other, {{100, 101, 255}});
  MakeRow(wide, {{0, 0, 0}, {0, 0, 0}});
  DoAverageBitmap(picture, other, 33);
  EXPECT_EQ(GetPixel(picture, 0, 0), (TRgb{167, 100, 84}));  // 134 + 33, 67 + 33, 0 + 84
  // wide has two pixels, so both DoAverageBitmap and MaximumBitmap must leave the one-pixel
  // picture unchanged.
  DoAverageBitmap(picture, wide, 50);
  MaximumBitmap(picture, wide);
  EXPECT_EQ(GetPixel(picture, 0, 0), (TRgb{167, 100, 84}));
  // Above 100 the main picture weighs negatively: 167 · -50 / 100 + 100 · 150 / 100 = -83 + 150.
  DoAverageBitmap(picture, other, 150);
  EXPECT_EQ(GetPixel(picture, 0, 0), (TRgb{67, 101, 255}));
}

// ---- Map commands ----

TEST(ZeroMap, PacksOccupiedLevelsDownwards) {
  TBitmap b;
  // Red uses 10, 50 and 200, green 0 and 7, blue 254 and 255; each channel's used levels are
  // renumbered 0, 1, 2 in rising order.
  MakeRow(b, {{10, 0, 255}, {50, 0, 255}, {50, 7, 255}, {200, 7, 254}});
  TCorrectionState st;
  ZeroMap(b, st);
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{0, 0, 1}));
  EXPECT_EQ(GetPixel(b, 2, 0), (TRgb{1, 1, 1}));
  EXPECT_EQ(GetPixel(b, 3, 0), (TRgb{2, 1, 0}));
}

TEST(CenterPeaks, ShiftsChannelsToTheHighestPeakWithoutPassingWhite) {
  // Red peaks at 99 (first of the equal sums), green and blue at 119.
  TBitmap b = Repeated({{{100, 120, 120}, 20}});
  TCorrectionState st;
  CenterPeaks(b, st);
  EXPECT_EQ(GetPixel(b, 0, 0), Gray(120));

  // A red top at 250 (more at 249) would pass 255 at every window: the shift is lowered to 5.
  TBitmap top = Repeated({{{100, 120, 120}, 20}, {{249, 120, 120}, 6}, {{250, 120, 120}, 5}});
  CenterPeaks(top, st);
  EXPECT_EQ(GetPixel(top, 0, 0), (TRgb{105, 120, 120}));
  // 249 + 5 = 254 and 250 + 5 = 255: the lowered shift keeps the top level at white.
  EXPECT_EQ(GetPixel(top, 20, 0), (TRgb{254, 120, 120}));
  EXPECT_EQ(GetPixel(top, 30, 0), (TRgb{255, 120, 120}));
}

// ---- Conform data ----

TEST(ConformData, MeasuresAndWritesTheFiveLines) {
  TBitmap b;
  MakeRow(b, {{0, 100, 50}, {200, 100, 150}});
  TCorrectionState st;
  // Red 0 and 200 give mean 100 and deviation 100; green is constant, so its deviation is 0; blue
  // 50 and 150 give deviation 50.
  const TConformData d = MeasureConformData(b, st);
  EXPECT_EQ(d.RedMean, 100);
  EXPECT_EQ(d.RedDeviation, 100);
  EXPECT_EQ(d.GreenMean, 100);
  EXPECT_EQ(d.GreenDeviation, 0);
  EXPECT_EQ(d.BlueMean, 100);
  EXPECT_EQ(d.BlueDeviation, 50);
  EXPECT_EQ(ConformInfoLines(d)[0], ">CONFORM_RED=100,100");
  // Only the prefixes of the lit and sat lines are checked.
  EXPECT_EQ(ConformInfoLines(d)[3].rfind(">CONFORM_LIT=", 0), 0u);
  EXPECT_EQ(ConformInfoLines(d)[4].rfind(">CONFORM_SAT=", 0), 0u);

  // Another picture normalised to those statistics takes their means and spreads.
  st.ConformData = d;
  TBitmap other;
  MakeRow(other, {{10, 20, 30}, {30, 60, 90}});
  // Red (10, 30) has mean 20 and deviation 10, so it stretches to 100 ± 100, giving 0 and 200.
  // Blue (30, 90) goes to 50 and 150 the same way.
  UseConformData(other, st);
  EXPECT_EQ(GetPixel(other, 0, 0), (TRgb{0, 99, 50}));  // green's deviation 0 counts as 1
  EXPECT_EQ(GetPixel(other, 1, 0), (TRgb{200, 101, 150}));
}

// ---- The composite corrections ----

TEST(AutoFix, CompositesLeaveTheUserDuplicateAsItWas) {
  struct Case {
    const char* name;
    void (*run)(TBitmap&, TCorrectionState&);
  };
  const Case cases[] = {
      {"reference", DoAutoReference},
      {"gamma", [](TBitmap& b, TCorrectionState& s) { DoAutoGamma(b, s, false); }},
      {"flash 0", [](TBitmap& b, TCorrectionState& s) { DoAutoFlash(b, s, 0); }},
      {"flash 1", [](TBitmap& b, TCorrectionState& s) { DoAutoFlash(b, s, 1); }},
      {"flash 2", [](TBitmap& b, TCorrectionState& s) { DoAutoFlash(b, s, 2); }},
      {"white", DoAutoWhite},
  };
  TBitmap photo;
  photo.SetSize(16, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) PutPixel(photo, x, y, {40 + x * 8, 30 + y * 6, 60 + (x + y) * 3});
  // The 3 x 2 picture held in DuplicateBitmap must come out of each composite unchanged, while the
  // 16 x 16 gradient must change.
  const TBitmap duplicate = Uniform({1, 2, 3}, 3, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCorrectionState st;
    st.DuplicateBitmap.Assign(duplicate);
    TBitmap b;
    b.Assign(photo);
    c.run(b, st);
    EXPECT_TRUE(SamePixels(st.DuplicateBitmap, duplicate));
    EXPECT_FALSE(SamePixels(b, photo)) << "the correction changed the picture";
  }
}

TEST(AutoFix, ExactPixelsOnSmallPictures) {
  using Run = void (*)(TBitmap&, TCorrectionState&);
  const Run reference = DoAutoReference;
  const Run contrast = [](TBitmap& b, TCorrectionState& s) { DoEqualize(b, s, kEqualizeContrast); };
  const Run lighting = [](TBitmap& b, TCorrectionState& s) { DoEqualize(b, s, kEqualizeLighting); };
  const Run saturate = [](TBitmap& b, TCorrectionState& s) { DoEqualize(b, s, kEqualizeSaturation); };
  const Run gamma = [](TBitmap& b, TCorrectionState& s) { DoAutoGamma(b, s, false); };
  struct Case {
    const char* name;
    Run run;
    std::vector<TRgb> start, expected;
  };
  // The reference case reuses DoReference's (158, 158, 158) from the earlier test. Its second
  // pixel mixes back as 158 · 67 / 100 + 200 · 33 / 100 = 105 + 66 = 171, and the same arithmetic
  // gives 144 and 189.
  const Case cases[] = {
      // One gray: the reference keeps it; mixing a third back loses a level to truncation,
      // 101 · 67 / 100 + 101 · 33 / 100 = 67 + 33.
      {"reference, one colour", reference, {Gray(101)}, {Gray(100)}},
      // Two colours: normalised to (54, 54, 0) and (158, 158, 158), then a third of the
      // start mixed back: 54 · 67 / 100 + 100 · 33 / 100 = 36 + 33, ...
      {"reference, two colours", reference, {{100, 40, 0}, {200, 120, 255}}, {{69, 49, 0}, {171, 144, 189}}},
      {"contrast, one colour", contrast, {Gray(101)}, {Gray(101)}},
      // Lightness 1426 goes to bin 101 and back to 1425, which is level 100.
      {"lighting, one colour", lighting, {Gray(101)}, {Gray(100)}},
      {"saturate, one colour", saturate, {Gray(101)}, {Gray(101)}},
      {"gamma, one colour", gamma, {Gray(100)}, {Gray(128)}},
      // An empty blue channel stays empty. Gray 90 aims at 135: gamma 160 maps 100 to 142,
      // and 100 · 90 / 255 + 142 · 165 / 255 = 35 + 91.
      {"gamma, no blue", gamma, {{100, 100, 0}}, {{126, 126, 0}}},
      // White point 101, gains of SetBrightLUTex(154) give 223 each, balanced to white;
      // luminance 100: 101 · 155 / 255 + 255 · 100 / 255 = 61 + 100.
      {"balance, one colour", DoAutoBalance, {Gray(101)}, {Gray(161)}},
      // Brightened by (255 - 101) / 2 to 131, conformed back by gammas 75 and 93 to 129,
      // masked into the start with SetGammaLUT(110)[100] = 109: 43 + 73.
      {"white, one colour", DoAutoWhite, {Gray(101)}, {Gray(116)}},
      // Flash 0 aims at white-point luminance 100 + mid-tone mean 101 = 201: gammas 150, 187,
      // 233, 291 reach 151 before the limit; half of it with half the (unstretched) start.
      {"flash 0, one colour", [](TBitmap& b, TCorrectionState& s) { DoAutoFlash(b, s, 0); }, {Gray(101)},
       {Gray(125)}},
      // Flash 1: the optimised picture sits at 101 + 33 = 134; gammas 150 and 187 reach 133.
      {"flash 1, one colour", [](TBitmap& b, TCorrectionState& s) { DoAutoFlash(b, s, 1); }, {Gray(101)},
       {Gray(133)}},
      // Flash 2: gamma 173 through the shadows (129), twice blended on all channels (165),
      // masked into the start through SetGammaLUT(24)[100] = 43: 17 + 137.
      {"flash 2, one colour", [](TBitmap& b, TCorrectionState& s) { DoAutoFlash(b, s, 2); }, {Gray(101)},
       {Gray(154)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each start pixel fills a 4 x 3 block, so one-colour pictures are uniform.
    TBitmap b;
    b.SetSize(4 * static_cast<int32_t>(c.start.size()), 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < b.Width(); ++x) PutPixel(b, x, y, c.start[x / 4]);
    TCorrectionState st;
    c.run(b, st);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // Checks the top-left and bottom-right pixel of each 4 x 3 block.
      EXPECT_EQ(GetPixel(b, 4 * static_cast<int32_t>(i), 0), c.expected[i]) << i;
      EXPECT_EQ(GetPixel(b, 4 * static_cast<int32_t>(i) + 3, 2), c.expected[i]) << i;
    }
  }
}

}  // namespace
}  // namespace kelvra
