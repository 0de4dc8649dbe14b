/*
 * Checks the colour adjustment passes on tiny synthetic bitmaps against pixel values worked out by
 * hand. Each test builds a picture with MakeRow, with SetSize and PutPixel, or with a local ramp,
 * then runs one pass. It reads the result back with GetPixel or compares the raw store bytes.
 * TintColours, AdjustSaturation and BalanceColours are driven by a method number, and the tests
 * check both their return value and that they reach the same pixels as the direct passes. Some
 * passes leave results in a TCorrectionState, which the tests read after the call.
 */
#include "enhance/colour_adjust.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enhance/histogram.h"
#include "enhance/hls.h"
#include "tone_test_support.h"

namespace kelvra {
namespace {

using TPass = std::function<void(TBitmap&)>;

// One table row: a label streamed into failure messages, the pass to run, the colour fed in and
// the colour expected out.
struct TPixelCase {
  const char* name;
  TPass pass;
  TRgb in, out;
};

TEST(ColourAdjust, PassesGiveTheRulesPixels) {
  const TPass hlsSat = [](TBitmap& b) { ColorTuneHLS(b, 0, 0, LabSaturationShift(999)); };
  const TPass rgbMax = [](TBitmap& b) { DoFilmNoir(b, 255, 255, false); };
  const TPass rgbMin = [](TBitmap& b) { DoFilmNoir(b, 0, 255, false); };
  const TPass defog = [](TBitmap& b) { DoDefog(b, 128, 128); };
  const TPass uncook = [](TBitmap& b) { DoUnCook(b); };
  const TPass negative = [](TBitmap& b) { Negative(b); };
  // The passes are named lambdas because several rows share one; rows with a one-off setting
  // inline their own.
  const std::vector<TPixelCase> cases = {
      {"full saturation on mid gray takes the gray hue", hlsSat, {128, 128, 128}, {1, 1, 255}},
      {"full saturation leaves white", hlsSat, {255, 255, 255}, {255, 255, 255}},
      {"full saturation leaves black", hlsSat, {0, 0, 0}, {0, 0, 0}},
      {"hue half way round turns red into cyan", [](TBitmap& b) { ColorTuneHLS(b, 1800, 0, 0); }, {255, 0, 0}, {0, 255, 255}},
      {"lightness down to 0 is black", [](TBitmap& b) { ColorTuneHLS(b, 0, -3600, 0); }, {200, 30, 90}, {0, 0, 0}},
      {"largest component: white", rgbMax, {255, 255, 255}, {254, 254, 254}},
      {"largest component: red", rgbMax, {255, 0, 0}, {254, 254, 254}},
      {"smallest component: red", rgbMin, {255, 0, 0}, {0, 0, 0}},
      {"effect 0 leaves the pixel", [](TBitmap& b) { DoFilmNoir(b, 200, 0, true); }, {12, 200, 77}, {12, 200, 77}},
      // CCD measures of a blue pixel: low 63 above high 25, so the level is low.
      {"low above high takes low", [](TBitmap& b) { DoFilmNoir(b, 128, 255, true); }, {0, 0, 255}, {62, 62, 62}},
      {"defog", defog, {100, 50, 20}, {120, 45, 0}},
      {"defog leaves white", defog, {255, 255, 255}, {255, 255, 255}},
      {"defog leaves black", defog, {0, 0, 0}, {0, 0, 0}},
      {"uncook leaves white", uncook, {255, 255, 255}, {255, 255, 255}},
      {"uncook on mid gray", uncook, {128, 128, 128}, {96, 96, 96}},
      {"uncook keeps the hue", uncook, {200, 100, 50}, {108, 54, 27}},
      {"negative", negative, {0, 128, 255}, {255, 127, 0}},
  };
  // Each case gets a fresh row of two equal pixels, so a pass that treats the first pixel of a row
  // differently from later ones fails the second check.
  for (const TPixelCase& c : cases) {
    TBitmap b;
    MakeRow(b, {c.in, c.in});
    c.pass(b);
    EXPECT_EQ(GetPixel(b, 0, 0), c.out) << c.name;
    EXPECT_EQ(GetPixel(b, 1, 0), c.out) << c.name;
  }
}

TEST(ColourAdjust, HueWrapsOnceAroundTheCircle) {
  // Hue of the pixel itself, then shifted past either end.
  for (const auto& [shift, from, to] : {std::tuple{-100, 50, 3550}, std::tuple{200, 3500, 100}}) {
    TBitmap b;
    b.SetSize(1, 1);
    // The start pixel is built from hue from, lightness 1800 and saturation 3600; reading it back
    // through RGBToHLS gives the hue h0 the stored bytes really carry, which rounding can move off
    // from.
    StoreHLS(b.ScanLine(0), from, 1800, 3600);
    int32_t h0 = 0, l = 0, s = 0;
    const TRgb in = GetPixel(b, 0, 0);
    RGBToHLS(in.R, in.G, in.B, h0, l, s);
    ColorTuneHLS(b, shift, 0, 0);
    TBitmap want;
    want.SetSize(1, 1);
    int32_t h = h0 + shift;
    // Wraps once into 0..3600 and keeps 3600 itself: about 50 − 100 becomes about 3550, and about
    // 3500 + 200 becomes about 100.
    h = h < 0 ? h + 3600 : h > 3600 ? h - 3600 : h;
    // The expected pixel reuses the measured lightness and saturation, so only the hue shift is
    // under test.
    StoreHLS(want.ScanLine(0), h, l, s);
    EXPECT_EQ(GetPixel(b, 0, 0), GetPixel(want, 0, 0)) << from << " + " << shift;
    // The 30 margin covers the hue lost when the starting triple was stored as bytes.
    EXPECT_NEAR(h, to, 30) << "the stored pixel carries about the hue asked for";
  }
}

TEST(ColourAdjust, RedEyeThresholdAndSelectionRows) {
  TBitmap b;
  b.SetSize(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) PutPixel(b, x, y, {200, 100, 90});
  // The background red leads green by 100; these pixels probe leads of 8, 9 and 5, and black.
  PutPixel(b, 1, 1, {108, 100, 50});
  PutPixel(b, 2, 1, {109, 100, 50});
  PutPixel(b, 3, 1, {100, 95, 90});
  PutPixel(b, 1, 2, {0, 0, 0});
  // Columns 1..3, rows 1..2; the bottom edge lies on the last row but one.
  RemoveRedEye(b, 1, 1, 4, 3);
  EXPECT_EQ(GetPixel(b, 1, 1), (TRgb{107, 100, 50})) << "red by 8 only: one level less";
  EXPECT_EQ(GetPixel(b, 2, 1), (TRgb{99, 100, 50})) << "red by 9: the excess goes";
  // By these checks a red lead over 8 drops red to one below green (109 → 99, 200 → 99), a smaller
  // lead loses one level (100 → 99 against green 95), and black stays black.
  EXPECT_EQ(GetPixel(b, 3, 1), (TRgb{99, 95, 90}));
  EXPECT_EQ(GetPixel(b, 1, 2), (TRgb{0, 0, 0}));
  EXPECT_EQ(GetPixel(b, 2, 2), (TRgb{99, 100, 90}));
  // The four pixels just left, right, above and below the selection keep the background colour.
  for (const auto& [x, y] : {std::pair{0, 1}, std::pair{4, 1}, std::pair{2, 0}, std::pair{2, 3}})
    EXPECT_EQ(GetPixel(b, x, y), (TRgb{200, 100, 90})) << "outside the selection: " << x << "," << y;

  // A selection reaching past the picture stops at its last row and column.
  RemoveRedEye(b, 3, 2, 9, 9);
  // (4, 3) is the last column and row, so the clipped selection still takes it in; (2, 3) lies
  // left of column 3 and was outside the first call too.
  EXPECT_EQ(GetPixel(b, 4, 3), (TRgb{99, 100, 90}));
  EXPECT_EQ(GetPixel(b, 2, 3), (TRgb{200, 100, 90}));
}

TEST(ColourAdjust, RandomNoiseIsDarkRepeatableAndOffAtZero) {
  TBitmap flat;
  flat.SetSize(40, 30);
  // Every byte is 255, so any pixel the noise touched reads as something other than white.
  for (uint8_t& v : flat.Store().Data) v = 255;
  auto noisy = [&](uint32_t seed, int32_t r, int32_t g, int32_t bl) {
    TBitmap b;
    b.Assign(flat);
    // Each call builds a fresh generator, so equal seeds draw the same sequence.
    std::mt19937 rng(seed);
    RandomNoise(b, r, g, bl, rng);
    return b;
  };
  // All three amounts zero must leave the bytes untouched.
  EXPECT_EQ(noisy(1, 0, 0, 0).Store().Data, flat.Store().Data);
  const TBitmap a = noisy(7, 64, 32, 128);
  EXPECT_EQ(a.Store().Data, noisy(7, 64, 32, 128).Store().Data) << "one seed, one picture";
  EXPECT_NE(a.Store().Data, noisy(8, 64, 32, 128).Store().Data);
  int hit = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const TRgb p = GetPixel(a, x, y);
      if (p == TRgb{255, 255, 255}) continue;
      ++hit;
      // A touched pixel stays below each channel's amount, so the amounts act as exclusive upper
      // bounds.
      EXPECT_LT(p.R, 64);
      EXPECT_LT(p.G, 32);
      EXPECT_LT(p.B, 128);
    }
  // 1200 pixels hit with probability 128/255.
  EXPECT_GT(hit, 480);
  // About 602 hits are expected, with a standard deviation near 17, so the window spans roughly
  // seven deviations either side.
  EXPECT_LT(hit, 720);
}

TEST(ColourAdjust, ZeroShiftMovesOnlyWellPopulatedChannels) {
  TBitmap b;
  b.SetSize(50, 2);
  // Red: every level at most twice; green: 50 pixels at 10, 50 at 60.
  for (int x = 0; x < 50; ++x) {
    PutPixel(b, x, 0, {x + 1, 10, 0});
    PutPixel(b, x, 1, {x + 1, 60, 0});
  }
  TCorrectionState state;
  DoZeroShift(b, state);
  // ZeroShifts reads the histogram DoZeroShift left in state.Hist and gives the shift applied to
  // each channel.
  const TZeroShifts z = ZeroShifts(state.Hist);
  EXPECT_EQ(z.Red, 0);
  // Green's lowest level, 10, holds 50 pixels and moves to 0; each red level holds only two
  // pixels, and blue already sits at 0.
  EXPECT_EQ(z.Green, -10);
  EXPECT_EQ(z.Blue, 0);
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{1, 0, 0}));
  // This pixel was {50, 60, 0}: green 60 − 10 = 50, and red and blue stay as they were.
  EXPECT_EQ(GetPixel(b, 49, 1), (TRgb{50, 50, 0}));
}

TEST(ColourAdjust, HardLimitRemapsInTwoPasses) {
  TBitmap b;
  b.SetSize(256, 1);
  for (int i = 0; i < 256; ++i) PutPixel(b, i, 0, {i, i, i});
  TToneMaps maps = InvertedMaps();  // what an earlier command left must not take part
  DoHardLimit(b, maps, 400, 50, 100, 200);
  // Shadows go through the low remap twice; 130 is 100 + 46.5, rounded to even.
  const std::vector<std::pair<int, int>> levels = {{0, 0},     {50, 0},     {75, 0},     {99, 96},
                                                   {100, 100}, {130, 146},  {150, 178},  {199, 253},
                                                   {200, 255}, {255, 255}};
  // The levels fit a low remap of 50..100 onto 0..100 run twice (99 → 98 → 96, 75 → 50 → 0) and an
  // upper remap of 100..200 onto 100..255, rounded half to even (150 → 177.5 → 178).
  for (const auto& [in, out] : levels) EXPECT_EQ(GetPixel(b, in, 0), (TRgb{out, out, out})) << "level " << in;

  // One channel only, and a low pass too narrow to run.
  for (int i = 0; i < 256; ++i) PutPixel(b, i, 0, {i, i, i});
  // The ramp is restored first because the call above remapped it.
  DoHardLimit(b, maps, 401, 22, 25, 200);
  EXPECT_EQ(GetPixel(b, 10, 0), (TRgb{10, 10, 10})) << "25 - 22 is not above 3";
  // With method 401 only red changes, and only past the 200 limit, where 210 goes to 255.
  EXPECT_EQ(GetPixel(b, 210, 0), (TRgb{255, 210, 210}));
}

// A gray ramp 0..255 one row high.
TBitmap GrayRamp() {
  TBitmap b;
  b.SetSize(256, 1);
  for (int i = 0; i < 256; ++i) PutPixel(b, i, 0, {i, i, i});
  return b;
}

TEST(ColourAdjust, TemperatureMethodsBuildTheirOwnTables) {
  // Maps an earlier command left must not take part.
  TToneMaps maps = InvertedMaps();
  TBitmap shifted = GrayRamp();
  // On the gray ramp each pixel's input level equals its x position.
  ASSERT_TRUE(TintColours(shifted, maps, 113, 10, 0, -10));
  // Method 113 adds the three values per channel, clamped to 0..255: level 5 gives red 15 and blue
  // 0, and level 250 gives red 255.
  const std::vector<std::pair<int, TRgb>> levels = {
      {0, {0, 0, 0}}, {5, {15, 5, 0}}, {128, {138, 128, 118}}, {250, {255, 250, 240}}};
  for (const auto& [in, out] : levels) EXPECT_EQ(GetPixel(shifted, in, 0), out) << "level " << in;

  // Suppression is the plain gamma run on the negative and turned back.
  TBitmap suppressed = GrayRamp(), viaNegative = GrayRamp();
  ASSERT_TRUE(TintColours(suppressed, maps, 102, 150, 150, 150));
  Negative(viaNegative);
  ASSERT_TRUE(TintColours(viaNegative, maps, 100, 150, 150, 150));
  Negative(viaNegative);
  EXPECT_EQ(suppressed.Store().Data, viaNegative.Store().Data);
  TBitmap plain = GrayRamp();
  ASSERT_TRUE(TintColours(plain, maps, 100, 150, 150, 150));
  // Method 100 alone must give different bytes, so the negative round trip is what 102 adds.
  EXPECT_NE(plain.Store().Data, suppressed.Store().Data);

  // The HLS method takes the saturation on the Lab's scale.
  TBitmap gray;
  MakeRow(gray, {{128, 128, 128}});
  ASSERT_TRUE(TintColours(gray, maps, 170, 0, 0, 999));
  // This is the same {1, 1, 255} that LabSaturationShift(999) through ColorTuneHLS gives in the
  // pixel table.
  EXPECT_EQ(GetPixel(gray, 0, 0), (TRgb{1, 1, 255}));

  TBitmap untouched = GrayRamp();
  // An unknown method returns false and leaves every byte as it was.
  EXPECT_FALSE(TintColours(untouched, maps, 999, 50, 50, 50));
  EXPECT_EQ(untouched.Store().Data, GrayRamp().Store().Data);
}

TEST(ColourAdjust, SaturationMethodsPickTheirPass) {
  TCorrectionState state;
  const struct {
    int32_t method, v1, v2;
    TRgb in, out;
  } cases[] = {
      {244, 0, 0, {200, 100, 50}, {125, 125, 125}},  // the gray rule
      {246, 0, 0, {255, 0, 0}, {0, 0, 0}},           // gray from the smallest component
      {246, 255, 0, {255, 0, 0}, {254, 254, 254}},   // ... from the largest
      {241, 128, 128, {100, 50, 20}, {120, 45, 0}},  // defog
      {999, 128, 128, {100, 50, 20}, {100, 50, 20}},  // not a saturation method
  };
  // Rows 246 and 241 reproduce the pixel-table results of DoFilmNoir and DoDefog for the same
  // values.
  for (const auto& c : cases) {
    TBitmap b;
    MakeRow(b, {c.in});
    // The call returns true for every known method; 999 must return false and leave the pixel.
    EXPECT_EQ(AdjustSaturation(b, state, c.method, c.v1, c.v2, 100), c.method != 999) << c.method;
    EXPECT_EQ(GetPixel(b, 0, 0), c.out) << c.method;
  }
}

// Colourful pixels with different spreads per channel.
TBitmap Colourful() {
  TBitmap b;
  b.SetSize(64, 16);
  // Red climbs 2 per column (40..166), green 3 per row (90..135) and blue falls with both (200
  // down to 122), so nothing clips and each channel spreads differently.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) PutPixel(b, x, y, {40 + 2 * x, 90 + 3 * y, 200 - x - y});
  return b;
}

TEST(ColourAdjust, RemapSaturationReachesItsMean) {
  TCorrectionState state;
  TBitmap b = Colourful();
  ASSERT_TRUE(AdjustSaturation(b, state, 414, 100, 30, 0));
  THistograms hist;
  THistStats stats;
  DoCalcHistogram(b, true, false, hist, &stats);
  // IntMean averages the saturation sum over the 64 × 16 = 1024 pixels.
  EXPECT_NEAR(IntMean(stats.Sat.Sum, stats.PixelCount), 100, 3);
}

TEST(ColourAdjust, BalanceToAbsoluteMeansLeavesTheShifts) {
  TCorrectionState state;
  TBitmap b = Colourful();
  THistograms hist;
  THistStats before, after;
  DoCalcHistogram(b, false, false, hist, &before);
  const int32_t red = IntMean(before.Red.Sum, before.PixelCount);
  const int32_t green = IntMean(before.Green.Sum, before.PixelCount);
  const int32_t blue = IntMean(before.Blue.Sum, before.PixelCount);
  // The targets are the measured means plus 0, +10 and −20, so the shifts left in Param1..Param3
  // must be exactly those offsets.
  BalanceColours(b, state, 429, red, green + 10, blue - 20);
  EXPECT_EQ(state.Param1, 0);
  EXPECT_EQ(state.Param2, 10);
  EXPECT_EQ(state.Param3, -20);
  DoCalcHistogram(b, false, false, hist, &after);
  EXPECT_NEAR(IntMean(after.Red.Sum, after.PixelCount), red, 1);
  EXPECT_NEAR(IntMean(after.Green.Sum, after.PixelCount), green + 10, 1);
  EXPECT_NEAR(IntMean(after.Blue.Sum, after.PixelCount), blue - 20, 1);
  // Each channel keeps its spread.
  EXPECT_NEAR(IntDeviation(after.Green.Sum, after.Green.SumOfSquares, after.PixelCount),
              IntDeviation(before.Green.Sum, before.Green.SumOfSquares, before.PixelCount), 1);
}

}  // namespace
}  // namespace kelvra
