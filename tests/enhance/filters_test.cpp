// The neighbourhood filters on small synthetic pictures: a bright pixel on a flat field
// shows each kernel, a checkerboard shows the rows and columns a filter writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "enhance/airbrush.h"
#include "enhance/blur_threshold.h"
#include "enhance/clean.h"
#include "enhance/convolve3x3.h"
#include "enhance/demosaic.h"
#include "enhance/descreen.h"
#include "enhance/hls.h"
#include "enhance/median_shaped.h"
#include "enhance/unsharp.h"
#include "tone_test_support.h"

namespace kelvra {
namespace {

using TFilter = std::function<void(TBitmap&)>;

// A 24-bit picture all of one colour, the base for the other helpers.
TBitmap Flat(int32_t w, int32_t h, TRgb c) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) PutPixel(b, x, y, c);
  return b;
}

TRgb Gray(int32_t v) { return {v, v, v}; }

// Grey dark and light pixels alternating in both directions.
TBitmap Checkerboard(int32_t w, int32_t h, int32_t dark, int32_t light) {
  // Pixels with odd x + y are light, so (0, 0) is dark.
  TBitmap b = Flat(w, h, Gray(dark));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if ((x + y) % 2 != 0) PutPixel(b, x, y, Gray(light));
  return b;
}

TBitmap Noise(int32_t w, int32_t h, uint32_t seed, bool redOnly = false) {
  // Seeded, so two calls with one seed give the same picture; redOnly leaves green and blue at 0
  // for the channel test.
  std::mt19937 random(seed);
  TBitmap b = Flat(w, h, {});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto v = [&] { return static_cast<int32_t>(random() % 256); };
      // A braced list evaluates v() left to right, so the draws fill red, green and blue in that
      // order.
      PutPixel(b, x, y, redOnly ? TRgb{v(), 0, 0} : TRgb{v(), v(), v()});
    }
  return b;
}

// The grey levels of a picture, row by row.
std::vector<std::vector<int32_t>> Grays(const TBitmap& b) {
  // Keeps green only, which is the level of a grey pixel and also the channel the small-size test
  // compares.
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(b.Height()));
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) rows[static_cast<size_t>(y)].push_back(GetPixel(b, x, y).G);
  return rows;
}

// ---- Kernels ----

TEST(Filters, KernelBuildersGiveTheirWeightsAndSums) {
  struct Case {
    const char* name;
    SpatialKernel kernel;
    int16_t corner, edge, centre;
    int32_t sum;
  };
  // Each kernel must equal SymmetricKernel built from one corner, edge and centre weight, and its
  // sum is 4·corner + 4·edge + centre: soften 1 gives 4 + 8 + 32 = 44, and defocus 255 gives 4 +
  // 40 + 102 = 146.
  const Case cases[] = {
      {"mean removal 1", MeanRemovalKernel(1), -1, -1, 16, 8},
      {"mean removal 5", MeanRemovalKernel(5), -1, -1, 12, 4},
      {"high pass medium 1", HighPassMediumKernel(1), 0, -1, 8, 4},
      {"high pass medium 3", HighPassMediumKernel(3), 0, -1, 6, 2},
      {"high pass light", HighPassLightKernel(), 1, -2, 8, 4},
      {"soften 1", SoftenKernel(1), 1, 2, 32, 44},
      {"soften 4", SoftenKernel(4), 1, 2, 6, 18},
      {"soften 7", SoftenKernel(7), 1, 2, 3, 15},
      {"soften 8", SoftenKernel(8), 10, 15, 20, 120},
      {"soften 9", SoftenKernel(9), 12, 14, 16, 120},
      {"soften 10", SoftenKernel(10), 13, 14, 15, 123},
      {"defocus 0 is the box", DeFocusKernel(0), 1, 1, 1, 9},
      {"defocus 30", DeFocusKernel(30), 1, 1, 2, 10},
      {"defocus 100", DeFocusKernel(100), 1, 4, 16, 36},
      {"defocus 255", DeFocusKernel(255), 1, 10, 102, 146},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.kernel, SymmetricKernel(c.corner, c.edge, c.centre));
    EXPECT_EQ(c.kernel.Sum(), c.sum);
  }
}

TEST(Filters, KernelOrderIsColumnByColumn) {
  // A kernel that takes only the pixel above: entry 1 is the left column's middle, entry 3
  // the middle column's top.
  TBitmap b = Flat(5, 6, Gray(10));
  PutPixel(b, 2, 1, Gray(90));
  SpatialKernel aboveOnly;
  aboveOnly.Weights[3] = 1;
  // Divisor 1 keeps the single weight of 1 as it is.
  Spatial3x3(b, aboveOnly, 1);
  EXPECT_EQ(GetPixel(b, 2, 2), Gray(90));  // the pixel below the bright one takes its value
  // The bright pixel itself now reads (2, 0), which is 10.
  EXPECT_EQ(GetPixel(b, 2, 1), Gray(10));
  // (1, 2) reads (1, 1), also 10, so no other tap weighs in.
  EXPECT_EQ(GetPixel(b, 1, 2), Gray(10));
}

TEST(Filters, BrightPixelOnAFlatFieldShowsEachKernel) {
  struct Case {
    const char* name;
    TFilter filter;
    int32_t spot, edge, corner, far;  // the results at, beside, diagonal to and away from the spot
  };
  // Field 60, spot 120.
  const Case cases[] = {
      {"mean removal 3", [](TBitmap& b) { MeanRemoval(b, 3); }, 200, 50, 50, 60},
      {"high pass medium 2", [](TBitmap& b) { HighPassMedium(b, 2); }, 200, 40, 60, 60},
      {"high pass light", [](TBitmap& b) { HighPassLight(b); }, 180, 30, 75, 60},
      {"soften 1", [](TBitmap& b) { Soften(b, 1); }, 103, 62, 61, 60},
      {"soften 8", [](TBitmap& b) { Soften(b, 8); }, 70, 67, 65, 60},
      {"defocus 0", [](TBitmap& b) { DeFocus(b, 0); }, 66, 66, 66, 60},
      {"gaussian, threshold 5", [](TBitmap& b) { GaussianBlur3x3(b, 5, false, 9); }, 66, 66, 66, 60},
      {"gaussian, threshold 10", [](TBitmap& b) { GaussianBlur3x3(b, 10, false, 9); }, 66, 60, 60, 60},
      {"gaussian, threshold 255", [](TBitmap& b) { GaussianBlur3x3(b, 255, false, 9); }, 120, 60, 60, 60},
      {"outlier, threshold 5", [](TBitmap& b) { GaussianBlur3x3(b, 5, true, 8); }, 60, 67, 67, 60},
      {"outlier, threshold 50", [](TBitmap& b) { GaussianBlur3x3(b, 50, true, 8); }, 60, 60, 60, 60},
  };
  // Worked example for soften 1 (weights 1, 2, 32, sum 44): the spot gives 240 + 480 + 32·120 =
  // 4560, and 4560 / 44 = 103.6, cut to 103. An edge neighbour gives 44·60 + 2·60 = 2760, and 2760
  // / 44 = 62.7, cut to 62. The box gives (8·60 + 120) / 9 = 66.7, cut to 66.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b = Flat(9, 10, Gray(60));
    PutPixel(b, 4, 4, Gray(120));
    c.filter(b);
    EXPECT_EQ(GetPixel(b, 4, 4), Gray(c.spot));
    for (const auto& [x, y] : {std::pair{3, 4}, {5, 4}, {4, 3}, {4, 5}}) EXPECT_EQ(GetPixel(b, x, y), Gray(c.edge));
    for (const auto& [x, y] : {std::pair{3, 3}, {5, 3}, {3, 5}, {5, 5}}) EXPECT_EQ(GetPixel(b, x, y), Gray(c.corner));
    // (1, 1) and (6, 6) lie two or more pixels from the spot, outside any 3 × 3 window that holds
    // it.
    EXPECT_EQ(GetPixel(b, 1, 1), Gray(c.far));
    EXPECT_EQ(GetPixel(b, 6, 6), Gray(c.far));
  }
}

TEST(Filters, FlatPictureStaysFlatUnderEverySmoothingKernel) {
  // Each kernel's division by its own sum must give back a flat input; (2, 3) lies inside the
  // written area of the 6 × 7 picture.
  for (int32_t type = 1; type <= 10; ++type) {
    TBitmap b = Flat(6, 7, Gray(200));
    Soften(b, type);
    EXPECT_EQ(GetPixel(b, 2, 3), Gray(200)) << "soften " << type;
  }
  for (int32_t level : {0, 1, 77, 200, 254, 255}) {
    TBitmap b = Flat(6, 7, Gray(200));
    DeFocus(b, level);
    EXPECT_EQ(GetPixel(b, 2, 3), Gray(200)) << "defocus " << level;
  }
}

TEST(Filters, ZeroDivisorIsRefused) {
  TBitmap b = Flat(5, 6, Gray(1));
  // Both the 3 × 3 pass and the Gaussian throw std::invalid_argument for divisor 0; for the
  // Gaussian it is the last argument.
  EXPECT_THROW(Spatial3x3(b, SymmetricKernel(1, -1, 4), 0), std::invalid_argument);
  EXPECT_THROW(GaussianBlur3x3(b, 0, false, 0), std::invalid_argument);
}

TEST(Filters, LargeAndNegativeDivisorsDivideTowardsZero) {
  // Centre weight 1000 on 250 with divisor 1000 gives 250; divisor -1 makes it negative: 0.
  TBitmap b = Flat(5, 6, Gray(250));
  Spatial3x3(b, SymmetricKernel(0, 0, 1000), 1000);
  EXPECT_EQ(GetPixel(b, 2, 2), Gray(250));
  Spatial3x3(b, SymmetricKernel(0, 0, 1), -1);
  EXPECT_EQ(GetPixel(b, 2, 2), Gray(0));
}

// ---- The area each filter writes ----

TEST(Filters, EachFilterWritesItsRowsAndColumnsOnly) {
  struct Case {
    const char* name;
    TFilter filter;
    int32_t firstRow, lastRow, firstCol, lastCol;
  };
  // A 9 x 10 checkerboard: h - 3 = 7, h - 4 = 6, w - 2 = 7, w - 3 = 6.
  const THlsBand all{1800, 4000};
  const Case cases[] = {
      {"soften", [](TBitmap& b) { Soften(b, 7); }, 1, 7, 1, 7},
      {"mean removal", [](TBitmap& b) { MeanRemoval(b, 3); }, 1, 7, 1, 7},
      {"gaussian", [](TBitmap& b) { GaussianBlur3x3(b, 0, false, 9); }, 1, 7, 1, 7},
      {"unsharp 3x3", [](TBitmap& b) { UnSharpMask3x3(b, 0, 255); }, 1, 7, 1, 7},
      {"unsharp 5x5", [](TBitmap& b) { UnSharpMask5x5(b, 0, 255); }, 2, 6, 2, 6},
      {"clean", [](TBitmap& b) { SharpGaussianBlur5x5(b, 3600, 0, 255, 25); }, 2, 6, 2, 6},
      {"descreen 0", [](TBitmap& b) { DeScreen5x5(b, 0); }, 2, 6, 2, 6},
      {"descreen 1", [](TBitmap& b) { DeScreen5x5(b, 1); }, 2, 6, 2, 6},
      {"descreen 2", [](TBitmap& b) { DeScreen5x5(b, 2); }, 2, 6, 2, 6},
      {"airbrush", [all](TBitmap& b) { AirBrush(b, all, all, all); }, 2, 6, 2, 6},
      {"demosaic", [](TBitmap& b) { DeMosaic2x2(b, false); }, 0, 7, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Squares of 96 and 112 mean any averaging moves both colours, so every pixel the filter
    // writes is seen to change.
    const TBitmap before = Checkerboard(9, 10, 96, 112);
    TBitmap b = Checkerboard(9, 10, 96, 112);
    c.filter(b);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 9; ++x) {
        // Demosaic writes from row 0 and column 1, unlike the centred windows; the 5 × 5 filters
        // keep a two-pixel margin.
        const bool inside = y >= c.firstRow && y <= c.lastRow && x >= c.firstCol && x <= c.lastCol;
        // Changed pixels must match the stated rectangle exactly: an unchanged pixel inside fails
        // just as a changed one outside does.
        EXPECT_EQ(GetPixel(b, x, y) != GetPixel(before, x, y), inside) << "x " << x << " y " << y;
      }
  }
}

TEST(Filters, PicturesSmallerThanTheWindowStayAsTheyWere) {
  const THlsBand all{1800, 4000};
  const std::pair<const char*, TFilter> filters[] = {
      {"mean removal", [](TBitmap& b) { MeanRemoval(b, 1); }},
      {"gaussian", [](TBitmap& b) { GaussianBlur3x3(b, 0, false, 9); }},
      {"unsharp 3x3", [](TBitmap& b) { UnSharpMask3x3(b, 0, 255); }},
      {"unsharp 5x5", [](TBitmap& b) { UnSharpMask5x5(b, 0, 255); }},
      {"clean", [](TBitmap& b) { SharpGaussianBlur5x5(b, 3600, 0, 255, 25); }},
      {"descreen", [](TBitmap& b) { DeScreen5x5(b, 2); }},
      {"airbrush", [all](TBitmap& b) { AirBrush(b, all, all, all); }},
      {"demosaic", [](TBitmap& b) { DeMosaic2x2(b, true); }},
  };
  // Sizes where no row or no column satisfies the bounds of the 3x3 family (and so of
  // the larger ones): one pixel, two columns, three rows.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 9}, {9, 3}, {1, 7}, {7, 1}};
  // Each filter runs on each size, on two pictures made from seed 7 so that one stays as the
  // reference.
  for (const auto& [w, h] : sizes)
    for (const auto& [name, filter] : filters) {
      if (w == 2 && std::string(name) == "demosaic") continue;  // two columns are enough for it
      SCOPED_TRACE(std::string(name) + " on " + std::to_string(w) + " x " + std::to_string(h));
      const TBitmap before = Noise(w, h, 7);
      TBitmap b = Noise(w, h, 7);
      filter(b);
      // Only green is compared, the channel Grays keeps.
      EXPECT_EQ(Grays(b), Grays(before));
    }
  // The median writes every pixel, edges replicated: a flat picture of any size stays.
  for (const auto& [w, h] : sizes) {
    TBitmap b = Flat(w, h, {5, 100, 200});
    Median(b, 9, 0);
    // The far corner lies on the last row and column, where the window reaches past the edge.
    EXPECT_EQ(GetPixel(b, w - 1, h - 1), (TRgb{5, 100, 200}));
  }
}

TEST(Filters, ChannelsNeverMix) {
  const std::pair<const char*, TFilter> filters[] = {
      {"mean removal", [](TBitmap& b) { MeanRemoval(b, 2); }},
      {"high pass light", [](TBitmap& b) { HighPassLight(b); }},
      {"defocus", [](TBitmap& b) { DeFocus(b, 100); }},
      {"outlier", [](TBitmap& b) { GaussianBlur3x3(b, 0, true, 8); }},
      {"median 6", [](TBitmap& b) { Median(b, 6, 0); }},
      {"unspot", [](TBitmap& b) { Median(b, 1, -3); }},
      {"descreen", [](TBitmap& b) { DeScreen5x5(b, 1); }},
      {"demosaic", [](TBitmap& b) { DeMosaic2x2(b, false); }},
  };
  for (const auto& [name, filter] : filters) {
    SCOPED_TRACE(name);
    // Red noise only, on 12 × 11, so any green or blue above 0 afterwards means one channel's
    // result drew on another.
    TBitmap b = Noise(12, 11, 3, true);
    filter(b);
    bool onlyRed = true;
    for (int32_t y = 0; y < 11; ++y)
      for (int32_t x = 0; x < 12; ++x) onlyRed = onlyRed && GetPixel(b, x, y).G == 0 && GetPixel(b, x, y).B == 0;
    EXPECT_TRUE(onlyRed);
  }
}

// ---- The shaped median ----

TEST(Filters, MedianShapesUseTheirTaps) {
  const std::pair<int32_t, size_t> cases[] = {{0, 5}, {1, 5}, {2, 9}, {3, 9},  {4, 13},
                                              {5, 17}, {6, 25}, {7, 25}, {8, 37}, {9, 49}, {10, 5}};
  // Shapes 0 and 10 give 5 taps, as shape 1 does, and the count reaches 49 at shape 9.
  for (const auto& [shape, count] : cases) EXPECT_EQ(MedianTaps(shape).size(), count) << "shape " << shape;
  // Shape 4 is the diamond |dx| + |dy| <= 2; shape 5 keeps (1, 1) but not (2, 1).
  for (const TMedianTap& t : MedianTaps(4)) EXPECT_LE(std::abs(t.Dx) + std::abs(t.Dy), 2);
  const auto has = [](int32_t shape, TMedianTap t) {
    const auto taps = MedianTaps(shape);
    return std::find(taps.begin(), taps.end(), t) != taps.end();
  };
  EXPECT_TRUE(has(5, {1, 1}));
  EXPECT_FALSE(has(5, {2, 1}));
  // Shapes 7 and 8 each reach one step further out along a row, and shape 9 reaches the corner (3,
  // 3).
  EXPECT_TRUE(has(7, {2, 1}));
  EXPECT_FALSE(has(7, {2, 2}));
  EXPECT_FALSE(has(7, {3, 1}));
  EXPECT_TRUE(has(8, {3, 1}));
  EXPECT_FALSE(has(8, {3, 2}));
  EXPECT_TRUE(has(9, {3, 3}));
}

TEST(Filters, MedianIsTheMiddleOfTheSortedTapsWithEdgesReplicated) {
  // Every shape, every byte, against a sort of the taps gathered with clamped coordinates.
  for (int32_t shape = 1; shape <= 9; ++shape) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    const TBitmap source = Noise(13, 9, static_cast<uint32_t>(shape));
    TBitmap b = Noise(13, 9, static_cast<uint32_t>(shape));
    Median(b, shape, 0);
    const auto taps = MedianTaps(shape);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 13; ++x)
        for (int c = 0; c < 3; ++c) {
          std::vector<uint8_t> values;
          for (const TMedianTap& t : taps)
            values.push_back(source.ScanLine(std::clamp(y + t.Dy, 0, 8))[3 * std::clamp(x + t.Dx, 0, 12) + c]);
          std::sort(values.begin(), values.end());
          // (size − 1) / 2 is the middle of the sorted values; shapes 1 to 9 all give an odd
          // count.
          if (b.ScanLine(y)[3 * x + c] != values[(values.size() - 1) / 2]) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Filters, UnSpotReplacesOnlySpecksAboveItsLimit) {
  struct Case {
    const char* name;
    int32_t field, speck, threshold, expected;
  };
  const Case cases[] = {
      {"bright speck, salt", 50, 200, 2, 50},
      {"bright speck, pepper", 50, 200, -2, 200},
      {"dark speck, pepper", 100, 20, -2, 100},
      {"dark speck, salt", 100, 20, 2, 20},
      {"dark speck below the limit", 100, 5, -2, 5},
      {"bright speck below the limit", 2, 7, 2, 7},
      {"bright speck above the limit", 2, 9, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b = Flat(5, 5, Gray(c.field));
    PutPixel(b, 2, 2, Gray(c.speck));
    // By the table, positive thresholds remove bright specks and negative ones remove dark specks;
    // small specks, such as bright 7 on a field of 2 or dark 5 on 100, are kept.
    Median(b, 1, c.threshold);
    EXPECT_EQ(GetPixel(b, 2, 2), Gray(c.expected));
    // The speck's neighbour keeps the field level either way.
    EXPECT_EQ(GetPixel(b, 1, 2), Gray(c.field));
  }
}

// ---- Lightness filters ----

TEST(Filters, SharpenedLightnessOnTheHlsScale) {
  struct Case {
    int32_t l, blurred, threshold, amount, expected;
  };
  const Case cases[] = {
      {2000, 1800, 100, 63, 2098},  // 63 * 200 * 2 div 255 = 98
      {1800, 2000, 100, 63, 1702},
      {2000, 1900, 100, 63, 2000},  // |d| = threshold: left alone
      {2000, 1899, 100, 63, 2049},
      {3500, 1000, 0, 255, 3600},   // limited at the top
      {100, 3000, 0, 255, 0},       // and at the bottom
      {1000, 1255, 255, 63, 1000},
      {1000, 1256, 255, 63, 874},
  };
  // Past the threshold the lightness moves by amount · d · 2 / 255, cut toward zero and limited to
  // 0..3600: 2000 against 1899 gives 63 · 101 · 2 / 255 = 49.9, so 2049, and 1000 against 1256
  // moves down 126 to 874.
  for (const Case& c : cases)
    EXPECT_EQ(SharpenedLightness(c.l, c.blurred, c.threshold, c.amount), c.expected)
        << c.l << " " << c.blurred << " " << c.threshold << " " << c.amount;
}

TEST(Filters, UnsharpMasksPushAGreySpotApartFromItsField) {
  struct Case {
    const char* name;
    TFilter filter;
    int32_t spot, neighbour, far;
  };
  // Field 100 (lightness 1412), spot 140 (1976). 3x3: blurred 104 (1468), spot to 2227,
  // the neighbours to 1385. 5x5: blurred 101 (1426), spot to 2247, neighbours to 1406.
  const Case cases[] = {
      {"3x3", [](TBitmap& b) { UnSharpMask3x3(b, 0, 63); }, 157, 98, 100},
      {"5x5", [](TBitmap& b) { UnSharpMask5x5(b, 0, 63); }, 159, 99, 100},
      {"3x3, threshold above the spot's distance", [](TBitmap& b) { UnSharpMask3x3(b, 508, 63); }, 140, 100, 100},
      {"3x3, threshold below it", [](TBitmap& b) { UnSharpMask3x3(b, 507, 63); }, 157, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b = Flat(9, 10, Gray(100));
    PutPixel(b, 4, 4, Gray(140));
    c.filter(b);
    // In the 3 × 3 cases the spot lies 1976 − 1468 = 508 from its blur, so threshold 508 leaves it
    // and 507 sharpens it, while the neighbours' distance of 56 stays under both.
    EXPECT_EQ(GetPixel(b, 4, 4), Gray(c.spot));
    EXPECT_EQ(GetPixel(b, 3, 4), Gray(c.neighbour));
    EXPECT_EQ(GetPixel(b, 5, 5), Gray(c.neighbour));
    // (7, 1) is three columns and three rows from the spot, beyond both windows.
    EXPECT_EQ(GetPixel(b, 7, 1), Gray(c.far));
  }
}

TEST(Filters, UnsharpMaskKeepsHueAndSaturation) {
  TBitmap b = Flat(9, 10, {200, 100, 50});
  PutPixel(b, 4, 4, {240, 120, 60});
  UnSharpMask5x5(b, 0, 255);
  int32_t h0 = 0, l0 = 0, s0 = 0, h1 = 0, l1 = 0, s1 = 0;
  const TRgb before{240, 120, 60}, after = GetPixel(b, 4, 4);
  RGBToHLS(before.R, before.G, before.B, h0, l0, s0);
  RGBToHLS(after.R, after.G, after.B, h1, l1, s1);
  // The spot lightens while hue and saturation stay within rounding, so only lightness was
  // sharpened.
  EXPECT_GT(l1, l0);
  EXPECT_NEAR(h1, h0, 20);
  EXPECT_NEAR(s1, s0, 40);
}

TEST(Filters, CleanSmoothsWhereTheLightnessIsClose) {
  struct Case {
    const char* name;
    int32_t threshold, amount, spot, neighbour;
  };
  // Field 100, spot 140; the 5x5 mean is 101 (lightness 1426) beside the spot (1976) and
  // its neighbours (1412).
  const Case cases[] = {
      {"everything, full amount", 3600, 255, 101, 101},
      {"everything, half amount", 3600, 128, 121, 100},
      {"the spot is an edge", 100, 255, 140, 101},
      {"nothing", 14, 255, 140, 100},
      {"the neighbours just pass", 15, 255, 140, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b = Flat(9, 10, Gray(100));
    PutPixel(b, 4, 4, Gray(140));
    // Smoothing happens only where the lightness is nearer the 5 × 5 mean than the threshold. The
    // neighbours lie 14 away, so threshold 14 leaves them and 15 smooths them; the spot lies 550
    // away.
    SharpGaussianBlur5x5(b, c.threshold, 0, c.amount, 25);
    EXPECT_EQ(GetPixel(b, 4, 4), Gray(c.spot));
    EXPECT_EQ(GetPixel(b, 2, 2), Gray(c.neighbour));
  }
}

// ---- Descreen, de-pixelate, airbrush ----

TEST(Filters, DescreenKernelsSeenThroughASpot) {
  struct Case {
    int32_t level, spot;
    int32_t response[5][5];  // around the spot, rows top to bottom
  };
  // A spot on black spreads as the kernel turned half a circle.
  const Case cases[] = {
      {0, 42, {{0, 2, 2, 2, 0}, {0, 2, 4, 2, 0}, {0, 4, 6, 4, 0}, {0, 2, 4, 2, 0}, {0, 2, 2, 2, 0}}},
      {1, 62, {{2, 2, 2, 2, 2}, {2, 2, 4, 2, 2}, {2, 4, 6, 4, 2}, {2, 2, 4, 2, 2}, {2, 2, 2, 2, 2}}},
      {2, 62, {{2, 2, 4, 2, 2}, {2, 2, 0, 6, 2}, {4, 0, 6, 0, 4}, {2, 2, 0, 6, 2}, {2, 2, 4, 2, 2}}},
      {7, 62, {{2, 2, 4, 2, 2}, {2, 2, 0, 6, 2}, {4, 0, 6, 0, 4}, {2, 2, 0, 6, 2}, {2, 2, 4, 2, 2}}},
      {-1, 42, {{0, 2, 2, 2, 0}, {0, 2, 4, 2, 0}, {0, 4, 6, 4, 0}, {0, 2, 4, 2, 0}, {0, 2, 2, 2, 0}}},
  };
  // Levels above 2 act as 2 and levels below 0 act as 0, as the rows for 7 and −1 show.
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TBitmap b = Flat(11, 12, Gray(0));
    PutPixel(b, 5, 5, Gray(c.spot));
    DeScreen5x5(b, c.level);
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -2; dx <= 2; ++dx)
        EXPECT_EQ(GetPixel(b, 5 + dx, 5 + dy), Gray(c.response[dy + 2][dx + 2])) << dx << "," << dy;
  }
}

TEST(Filters, DemosaicBlendsEachPixelWithItsLeftNeighbourAcrossTheRowPair) {
  for (const auto& [diagonal, middle] : {std::pair{false, 20}, {true, 10}}) {
    SCOPED_TRACE(diagonal ? "diagonal" : "straight");
    TBitmap b = Flat(3, 4, Gray(0));
    PutPixel(b, 2, 0, Gray(30));
    PutPixel(b, 1, 1, Gray(60));
    PutPixel(b, 2, 1, Gray(90));
    PutPixel(b, 1, 2, Gray(77));
    // On four rows only rows 0 and 1 are written, as in the area test where the last written row
    // is 7 of 10, so row 2's 77 stays; both rows of the pair take the same blended values.
    DeMosaic2x2(b, diagonal);
    const std::vector<std::vector<int32_t>> expected = {{0, middle, 45}, {0, middle, 45}, {0, 77, 0}, {0, 0, 0}};
    EXPECT_EQ(Grays(b), expected);
  }
}

TEST(Filters, AirbrushSmoothsOnlyTheColoursInsideItsBands) {
  // Checkerboard 96 / 112: the dark squares (lightness 1355) lie in the band and take their
  // 5x5 mean, 103; the light ones and everything outside rows and columns 2..6 stay.
  const THlsBand grey{kGrayHue, 10}, noSaturation{0, 10};
  TBitmap b = Checkerboard(9, 10, 96, 112);
  // The dark squares fall inside the lightness band {1355, 50} together with the grey hue and zero
  // saturation bands, and the light squares do not.
  AirBrush(b, grey, {1355, 50}, noSaturation);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      const bool dark = (x + y) % 2 == 0;
      const bool inside = y >= 2 && y <= 6 && x >= 2 && x <= 6;
      EXPECT_EQ(GetPixel(b, x, y), Gray(dark ? (inside ? 103 : 96) : 112)) << x << "," << y;
    }
  // A band that holds neither square changes nothing.
  TBitmap c = Checkerboard(9, 10, 96, 112);
  AirBrush(c, grey, {1500, 50}, noSaturation);
  EXPECT_EQ(Grays(c), Grays(Checkerboard(9, 10, 96, 112)));
  // Pack and Unpack must round-trip a band unchanged.
  EXPECT_EQ(THlsBand::Unpack(THlsBand{1355, 50}.Pack()), (THlsBand{1355, 50}));
}

// ---- Bands and progress ----

TEST(Filters, LargePicturesInBandsMatchTheSameFilterOnRowsAlone) {
  // Tall enough to be cut into bands: every band's border rows read the unfiltered source.
  const std::pair<const char*, TFilter> filters[] = {
      {"mean removal", [](TBitmap& b) { MeanRemoval(b, 3); }},
      {"median 6", [](TBitmap& b) { Median(b, 6, 0); }},
      {"unsharp 5x5", [](TBitmap& b) { UnSharpMask5x5(b, 0, 200); }},
  };
  for (const auto& [name, filter] : filters) {
    SCOPED_TRACE(name);
    const TBitmap source = Noise(600, 2000, 11);
    TBitmap whole = Noise(600, 2000, 11);
    filter(whole);
    // The same filter on a strip of 7 source rows gives the middle row's result alone.
    for (int32_t y : {3, 875, 1000, 1001, 1500}) {
      // A 7-row strip gives its middle row three source rows on each side, which the test relies
      // on being enough for these windows, and that row lies inside every filter's written area.
      TBitmap strip = Flat(600, 7, {});
      for (int32_t k = 0; k < 7; ++k)
        std::copy_n(source.ScanLine(y - 3 + k), 1800, strip.ScanLine(k));
      filter(strip);
      EXPECT_TRUE(std::equal(strip.ScanLine(3), strip.ScanLine(3) + 1800, whole.ScanLine(y))) << "row " << y;
    }
  }
}

TEST(Filters, ProgressCountsRowsAndItsRefusalStopsThePass) {
  TBitmap b = Noise(40, 30, 5);
  std::vector<int32_t> seen;
  const TRowProgress count = [&seen](int32_t percent) {
    seen.push_back(percent);
    return true;
  };
  MeanRemoval(b, 2, &count);
  ASSERT_EQ(seen.size(), 27u);  // rows 1 to 27
  // Progress ends at 100 and never goes down.
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // A callback that refuses from 50 on makes Median abandon the pass by throwing EFilterStopped.
  const TRowProgress stop = [](int32_t percent) { return percent < 50; };
  EXPECT_THROW(Median(b, 2, 0, &stop), EFilterStopped);
}

}  // namespace
}  // namespace kelvra
