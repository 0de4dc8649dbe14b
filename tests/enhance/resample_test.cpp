// The viewer's own resampling: the nearest-neighbour mappings at the ends, distillation,
// the mosaic with its untiled edge, the field merge, LowRes and the median of de-interlacing.
#include "enhance/resample.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "enhance/delace.h"
#include "enhance/low_res.h"

namespace kelvra {
namespace {

// A 24-bit picture whose pixel (x, y) is (blue, green, red) = f(x, y).
template <typename F>
PixelStore Picture(int32_t w, int32_t h, F f) {
  PixelStore p;
  p.Allocate(w, h, 24);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto [b, g, r] = f(x, y);
      uint8_t* px = p.Row(y) + 3 * x;
      px[0] = static_cast<uint8_t>(b), px[1] = static_cast<uint8_t>(g), px[2] = static_cast<uint8_t>(r);
    }
  return p;
}

struct Px {
  int B, G, R;
  friend bool operator==(const Px&, const Px&) = default;
};
Px At(const PixelStore& p, int32_t x, int32_t y) {
  const uint8_t* px = p.Row(y) + 3 * x;
  return {px[0], px[1], px[2]};
}
void PrintTo(const Px& p, std::ostream* os) { *os << "(" << p.B << "," << p.G << "," << p.R << ")"; }

// Column index in blue and green (low and high byte), row index in red.
PixelStore Coordinates(int32_t w, int32_t h) {
  return Picture(w, h, [](int32_t x, int32_t y) { return std::array<int, 3>{x & 0xFF, x >> 8, y}; });
}
int32_t SourceColumn(const PixelStore& p, int32_t x, int32_t y) { return At(p, x, y).B + 256 * At(p, x, y).G; }

TEST(Interpolate, MapsColumnsOverTheWidthLessOneAndRowsOverTheHeight) {
  const struct {
    int32_t srcW, dstW, x, column;
  } columns[] = {
      {1000, 500, 0, 0},     {1000, 500, 250, 501},  {1000, 500, 499, 999},  // 1000 limited to 999
      {1000, 500, 498, 997}, {10, 20, 19, 9},        {10, 20, 18, 9},        {10, 20, 1, 0},
      {3, 2, 1, 2},          {4000, 16384, 16383, 3999},
  };
  for (const auto& c : columns) EXPECT_EQ(InterpolateColumn(c.x, c.srcW, c.dstW), c.column) << c.srcW << "->" << c.dstW << " x " << c.x;
  const struct {
    int32_t srcH, dstH, y, row;
  } rows[] = {{100, 50, 0, 0}, {100, 50, 49, 98}, {10, 20, 19, 9}, {10, 20, 1, 0}, {7, 3, 2, 4}};
  for (const auto& c : rows) EXPECT_EQ(InterpolateRow(c.y, c.srcH, c.dstH), c.row) << c.srcH << "->" << c.dstH << " y " << c.y;

  // The picture itself: the ends of each row and column come from where the mapping says.
  const PixelStore src = Coordinates(1000, 60);
  const PixelStore out = Interpolate(src, 500, 30);
  ASSERT_EQ(out.Width, 500);
  ASSERT_EQ(out.Height, 30);
  EXPECT_EQ(SourceColumn(out, 0, 0), 0);
  EXPECT_EQ(SourceColumn(out, 250, 0), 501);
  EXPECT_EQ(SourceColumn(out, 499, 29), 999);
  EXPECT_EQ(At(out, 499, 29).R, 58);
}

TEST(Interpolate, RefusesSizesItCannotMake) {
  const PixelStore src = Coordinates(40, 40);
  EXPECT_THROW(Interpolate(src, 1, 40), std::invalid_argument);  // the column spread divides by W' - 1
  EXPECT_THROW(Interpolate(src, 0, 40), std::invalid_argument);
  EXPECT_THROW(Interpolate(src, 40, 0), std::invalid_argument);
  EXPECT_THROW(Interpolate(src, 16384 * 8, 16384 * 8), EPictureTooLarge);
  PixelStore palette;
  palette.Allocate(4, 4, 8);
  EXPECT_THROW(Interpolate(palette, 8, 8), std::invalid_argument);
}

TEST(Distill, AveragesTwoByTwoBlocksAndShiftsByTheColumnMapping) {
  // Columns 0..7 with grey 10 x; a distill to half takes 2x2 means of the doubled picture.
  const PixelStore src = Picture(8, 4, [](int32_t x, int32_t) { return std::array<int, 3>{10 * x, 10 * x, 10 * x}; });
  const PixelStore out = Distill2x2(src, 8, 4, 2, 4);
  ASSERT_EQ(out.Width, 4);
  ASSERT_EQ(out.Height, 2);
  // Doubled columns map x -> 8x div 7 (0, 1, 2, 3, 4, 5, 6, 8 -> 7): the 2x2 means are
  // 5, 25, 45 and 65. The final mapping takes columns 8x div 3 = 0, 2, 5, 7 of those.
  const int expected[4] = {5, 25, 45, 65};
  const int columnsTaken[4] = {0, 2, 5, 7};
  for (int x = 0; x < 4; ++x) {
    const int block = columnsTaken[x] / 2;
    EXPECT_EQ(At(out, x, 0), (Px{expected[block], expected[block], expected[block]})) << x;
    EXPECT_EQ(At(out, x, 1), At(out, x, 0)) << x;
  }
  // The third output column is block 2 (columns 4, 5), not block 1: the spread over W' - 1
  // moves the picture's middle to the right.
  EXPECT_EQ(At(out, 2, 0).G, 45);

  // Means are of four values shifted right by 2, and an odd last column keeps its values.
  PixelStore odd = Picture(3, 2, [](int32_t x, int32_t y) { return std::array<int, 3>{x == 2 ? 77 : 1 + y, 0, 255}; });
  AverageBlocks2x2(odd);
  EXPECT_EQ(At(odd, 0, 0), (Px{1, 0, 255}));  // (1 + 1 + 2 + 2) >> 2
  EXPECT_EQ(At(odd, 1, 1), (Px{1, 0, 255}));
  EXPECT_EQ(At(odd, 2, 0), (Px{77, 0, 255}));
}

TEST(Tile, AveragesBlocksAndLeavesTheEdgeItDoesNotReach) {
  // 8 x 5 greys 0..39 in reading order, blocks of 2.
  PixelStore p = Picture(8, 5, [](int32_t x, int32_t y) {
    const int v = 8 * y + x;
    return std::array<int, 3>{v, v, 255 - v};
  });
  const PixelStore before = p;
  Tile(p, 2);
  auto grey = [&](int32_t x, int32_t y) { return At(p, x, y).B; };
  // Blocks start at columns 0, 2, 4 (byte offsets 0, 6, 12 below 3 * 8 - 7 = 17); column 6
  // starts at 18 and is not tiled.
  EXPECT_EQ(grey(0, 0), (0 + 1 + 8 + 9) / 4);
  EXPECT_EQ(grey(3, 0), (2 + 3 + 10 + 11) / 4);
  EXPECT_EQ(grey(5, 2), (20 + 21 + 28 + 29) / 4);
  EXPECT_EQ(At(p, 4, 0).R, ((255 - 4) + (255 - 5) + (255 - 12) + (255 - 13)) / 4);
  // The untiled columns keep row y's values and are copied down with it.
  EXPECT_EQ(grey(6, 0), 6);
  EXPECT_EQ(grey(7, 1), 7);
  EXPECT_EQ(grey(6, 3), 22);
  // The last row starts no block (4 is not below 5 - 1) and keeps its own values.
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(At(p, x, 4), At(before, x, 4)) << x;

  // Sixteen on a 20-row picture: blocks at rows 0 and 16, the second repeating row 19.
  PixelStore tall = Picture(20, 20, [](int32_t, int32_t y) { return std::array<int, 3>{y, 0, 0}; });
  Tile(tall, 16);
  EXPECT_EQ(At(tall, 0, 0).B, (0 + 15) * 16 / 2 * 16 / 256);  // mean of rows 0..15 = 7
  EXPECT_EQ(At(tall, 0, 15).B, 7);
  EXPECT_EQ(At(tall, 0, 16).B, (16 + 17 + 18 + 19 + 12 * 19) / 16);  // 18
  EXPECT_EQ(At(tall, 0, 19).B, 18);

  // A block over the right edge mirrors back: width 7, n = 4, the block at column 4 reads
  // columns 4, 5, 6 and 5 again.
  PixelStore edge = Picture(7, 4, [](int32_t x, int32_t) { return std::array<int, 3>{30 * x, 0, 0}; });
  Tile(edge, 4);
  EXPECT_EQ(At(edge, 0, 0).B, (0 + 30 + 60 + 90) / 4);
  EXPECT_EQ(At(edge, 4, 0).B, (120 + 150 + 180 + 150) / 4);
  EXPECT_EQ(At(edge, 6, 3).B, 150);
}

TEST(DoAverageField, ChangesOnlyTheRowsOfItsField) {
  const PixelStore dup = Picture(3, 4, [](int32_t, int32_t) { return std::array<int, 3>{200, 0, 100}; });
  const struct {
    int field;
    int32_t weight;
    Px changed;
  } cases[] = {
      {0, 50, {150, 50, 100}},  // 100 * 50 div 100 + 200 * 50 div 100
      {1, 25, {125, 75, 100}},
      {0, 100, {200, 0, 100}},
      {1, 200, {255, 0, 100}},  // -100 + 400 for blue, limited; green -100 limited to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " weight " << c.weight);
    PixelStore p = Picture(3, 4, [](int32_t, int32_t) { return std::array<int, 3>{100, 100, 100}; });
    ASSERT_TRUE(DoAverageField(p, dup, c.field, c.weight));
    for (int32_t y = 0; y < 4; ++y) {
      const bool inField = (c.field + y) % 2 == 1;
      EXPECT_EQ(At(p, 2, y), inField ? c.changed : (Px{100, 100, 100})) << y;
    }
  }
  PixelStore p = Picture(3, 5, [](int32_t, int32_t) { return std::array<int, 3>{1, 2, 3}; });
  const PixelStore before = p;
  EXPECT_FALSE(DoAverageField(p, dup, 0, 50));  // another size
  EXPECT_EQ(p.Data, before.Data);
  EXPECT_FALSE(DoAverageField(p, PixelStore{}, 0, 50));
}

TEST(LowRes, KeepsTheTopBitsOfEveryChannel) {
  const struct {
    int bits;
    uint8_t mask;
  } cases[] = {{2, 0xC0}, {3, 0xE0}, {4, 0xF0}, {5, 0xF8}, {6, 0xFC}, {7, 0xFE}, {1, 0xFE}, {8, 0xFE}};
  for (const auto& c : cases) {
    EXPECT_EQ(LowResMask(c.bits), c.mask) << c.bits;
    PixelStore p = Picture(2, 2, [](int32_t x, int32_t y) { return std::array<int, 3>{0xFF, 0x5B + x, 0x81 + y}; });
    LowRes(p, c.bits);
    EXPECT_EQ(At(p, 1, 1), (Px{0xFF & c.mask, 0x5C & c.mask, 0x82 & c.mask})) << c.bits;
  }
}

TEST(DiamondMedian5, RemovesLinesAndSpecksAndKeepsEdges) {
  const struct {
    const char* name;
    int32_t x, y;  // the pixel looked at
    int expected;
    std::function<int(int32_t, int32_t)> grey;
  } cases[] = {
      {"a one-row line (5 of 13 taps)", 4, 3, 50, [](int32_t, int32_t y) { return y == 3 ? 250 : 50; }},
      {"a two-row band (8 of 13)", 4, 3, 250, [](int32_t, int32_t y) { return y == 3 || y == 4 ? 250 : 50; }},
      {"a speck", 4, 4, 50, [](int32_t x, int32_t y) { return x == 4 && y == 4 ? 0 : 50; }},
      {"left of an edge (4 of 13)", 3, 4, 0, [](int32_t x, int32_t) { return x >= 4 ? 200 : 0; }},
      {"on the edge (9 of 13)", 4, 4, 200, [](int32_t x, int32_t) { return x >= 4 ? 200 : 0; }},
      // At the corner the taps outside repeat the edge: 3 of 13 are the corner value.
      {"a corner pixel", 0, 0, 90, [](int32_t x, int32_t y) { return x == 0 && y == 0 ? 10 : 90; }},
      {"a ramp keeps its values", 5, 2, 25, [](int32_t x, int32_t) { return 5 * x; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelStore p = Picture(9, 8, [&](int32_t x, int32_t y) {
      const int g = c.grey(x, y);
      return std::array<int, 3>{g, 255 - g, g / 2};
    });
    const PixelStore m = DiamondMedian5(p);
    EXPECT_EQ(At(m, c.x, c.y), (Px{c.expected, 255 - c.expected, c.expected / 2}));
  }
}

}  // namespace
}  // namespace kelvra
