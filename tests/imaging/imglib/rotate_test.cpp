// ImgRotate and ImgMirror: exact pixel moves, angle normalisation, the
// bounding box and background of other angles, mirroring at every depth.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/imglib/imglib_fixtures.h"

namespace kelvra {
namespace {

using test::At;
using test::Bgr;
using test::Rgb;

// A 5x3 picture in which every pixel differs (24 and 8 bits) or which has
// no symmetry (4 and 1 bits).
PixelStore Asymmetric(int bits) {
  // In the 24-bit branch, red rises by 10 per column and green by 50 per row, so all 15 pixels
  // differ; for example (2, 1) is Rgb(20, 50, 7).
  if (bits == 24) {
    PixelStore p = test::MakeBgr(5, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) test::Put(p, x, y, Rgb(uint8_t(10 * x), uint8_t(50 * y), 7));
    return p;
  }
  // Entry i gets i and 255 - i in its first two bytes, so no two palette entries are equal and
  // distinct indices read back as distinct colours.
  std::vector<TRGBQuad> palette(size_t{1} << bits);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = TRGBQuad{uint8_t(i), uint8_t(255 - i), 9, 0};
  PixelStore p = test::MakeIndexed(5, 3, bits, palette);
  // The mask keeps each index within the depth: 15 for 4 bits, so 5 * y + x (0 to 14) passes
  // unchanged, and 1 for 1 bit.
  const unsigned mask = (1u << bits) - 1;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // At 1 bit a pixel is set where (7x + 3y + xy) mod 5 < 2: (0, 0) gives 0 and is set, (1, 0)
      // gives 2 and is clear, which leaves no mirror or turn symmetry.
      const unsigned v = bits == 1 ? ((x * 7 + y * 3 + x * y) % 5 < 2) : unsigned(5 * y + x);
      test::PutIndex(p, x, y, v & mask);
    }
  return p;
}

using SourceOf = std::function<std::pair<int, int>(int dx, int dy, int w, int h)>;

TEST(ImgRotate, RightAnglesMovePixelsExactlyCounterClockwise) {
  // Each SourceOf names the source pixel expected at output (dx, dy) for a w x h source. For ccw90
  // the output is 3 wide: output (0, 0) takes source (4, 0), because a counter-clockwise quarter
  // turn brings the right edge to the top.
  const SourceOf ccw90 = [](int dx, int dy, int w, int) { return std::pair{w - 1 - dy, dx}; };
  const SourceOf half = [](int dx, int dy, int w, int h) { return std::pair{w - 1 - dx, h - 1 - dy}; };
  const SourceOf cw90 = [](int dx, int dy, int, int h) { return std::pair{dy, h - 1 - dx}; };
  const SourceOf same = [](int dx, int dy, int, int) { return std::pair{dx, dy}; };
  struct Case {
    int32_t angle;
    bool swaps;
    const SourceOf* source;
  };
  // Angles are in hundredths of a degree and are reduced modulo a full turn: -27000 and 45000 (450
  // degrees) act as 9000, -9000 as 27000, and 36000 and -72000 as 0; swaps says whether width and
  // height exchange.
  const Case cases[] = {{9000, true, &ccw90},   {-27000, true, &ccw90}, {45000, true, &ccw90},
                        {18000, false, &half},  {-18000, false, &half}, {27000, true, &cw90},
                        {-9000, true, &cw90},   {0, false, &same},      {36000, false, &same},
                        {-72000, false, &same}};
  for (int bits : {24, 8, 4, 1}) {
    const PixelStore src = Asymmetric(bits);
    ImgHandle h = test::Handle(src);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << bits << " bits, angle " << c.angle);
      // Right angles cover the whole output, so the white background never appears; every output
      // pixel is compared with a source pixel below.
      ImgHandle out = ImgRotate(h, c.angle, 0x00FFFFFF);
      ASSERT_TRUE(out) << ImgGetStatusText();
      const PixelStore& o = ImgPixels(out);
      // The size is asserted first so that the pixel loop never reads outside o.
      ASSERT_EQ(o.Width, c.swaps ? 3 : 5);
      ASSERT_EQ(o.Height, c.swaps ? 5 : 3);
      EXPECT_EQ(o.BitsPerPixel, bits);
      for (int dy = 0; dy < o.Height; ++dy)
        for (int dx = 0; dx < o.Width; ++dx) {
          const auto [sx, sy] = (*c.source)(dx, dy, 5, 3);
          ASSERT_EQ(At(o, dx, dy), At(src, sx, sy)) << "at " << dx << "," << dy;
        }
    }
  }
}

TEST(ImgRotate, OtherAnglesFillTheBoundingBoxWithTheBackground) {
  const Bgr red = Rgb(200, 0, 0);
  ImgHandle h = test::Handle(test::MakeBgr(40, 20, red));
  // 0x00FF0000 is blue as a Windows colour.
  ImgHandle out = ImgRotate(h, 3000, 0x00FF0000);
  ASSERT_TRUE(out) << ImgGetStatusText();
  const PixelStore& o = ImgPixels(out);
  EXPECT_EQ(o.Width, 45);   // ceil(40 cos 30 + 20 sin 30) = ceil(44.64)
  EXPECT_EQ(o.Height, 38);  // ceil(40 sin 30 + 20 cos 30) = ceil(37.32)
  const Bgr blue = Rgb(0, 0, 255);
  // The four corners of the 45 x 38 box fall outside the turned 40 x 20 rectangle and must take
  // the background colour.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{44, 0}, std::pair{0, 37}, std::pair{44, 37}})
    EXPECT_EQ(At(o, x, y), blue) << x << "," << y;
  // Inside, a flat picture stays exactly flat.
  for (int y = 15; y < 23; ++y)
    for (int x = 18; x < 27; ++x) EXPECT_EQ(At(o, x, y), red) << x << "," << y;
}

TEST(ImgRotate, SmallAnglesTurnCounterClockwise) {
  // The right end of a long bar rises when turned counter-clockwise.
  PixelStore p = test::MakeBgr(100, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 90; x < 100; ++x) test::Put(p, x, y, Rgb(255, 255, 255));
  // 1000 is 10 degrees.
  ImgHandle out = ImgRotate(test::Handle(p), 1000, 0);
  ASSERT_TRUE(out);
  const PixelStore& o = ImgPixels(out);
  // The mean position of the bright pixels (R > 128) locates the white end of the bar in the
  // output.
  double sumX = 0, sumY = 0, n = 0;
  for (int y = 0; y < o.Height; ++y)
    for (int x = 0; x < o.Width; ++x)
      if (At(o, x, y).R > 128) {
        sumX += x;
        sumY += y;
        ++n;
      }
  ASSERT_GT(n, 50);
  // A counter-clockwise turn puts the bar end to the right and near the top, because y grows
  // downward; a clockwise turn would put it near the bottom.
  EXPECT_GT(sumX / n, o.Width * 0.8);
  EXPECT_LT(sumY / n, o.Height * 0.3);
}

TEST(ImgRotate, PalettePicturesKeepTheirDepthAndUseTheNearestEntryAsBackground) {
  // Index 1 is green and index 3 reads back as Rgb(255, 0, 0), so index 3 is the entry nearest the
  // background, which is nearly red.
  std::vector<TRGBQuad> palette = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{0, 255, 0, 0}, TRGBQuad{255, 255, 255, 0},
                                   TRGBQuad{0, 0, 255, 0}};
  PixelStore p = test::MakeIndexed(20, 10, 4, palette);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) test::PutIndex(p, x, y, 1);
  ImgHandle out = ImgRotate(test::Handle(p), 4500, 0x000505FA);  // nearly red
  ASSERT_TRUE(out) << ImgGetStatusText();
  const PixelStore& o = ImgPixels(out);
  EXPECT_EQ(o.BitsPerPixel, 4);
  // Turning 20 x 10 by 45 degrees gives (20 + 10) x cos 45 on both sides, because sin 45 equals
  // cos 45.
  EXPECT_EQ(o.Width, 22);  // ceil(30 x cos 45) = ceil(21.21)
  EXPECT_EQ(o.Height, 22);
  // The corners lie outside the turned picture and hold palette index 3; the centre (11, 11) keeps
  // the picture's index 1.
  EXPECT_EQ(test::Index(o, 0, 0), 3u);
  EXPECT_EQ(test::Index(o, 21, 21), 3u);
  EXPECT_EQ(test::Index(o, 11, 11), 1u);
  // Only green and red appear: a palette picture gets no blended colours at the edges of the
  // turned rectangle.
  EXPECT_EQ(test::Colours(o), (std::set<Bgr>{Rgb(0, 255, 0), Rgb(255, 0, 0)}));
}

TEST(ImgMirror, FlipsRowsOrColumnsInPlaceAtEveryDepth) {
  struct Case {
    int horizontal, vertical;
    std::function<std::pair<int, int>(int, int)> source;
  };
  // The horizontal flag maps y to 2 - y, reversing the row order of the 3 rows, and the vertical
  // flag maps x to 4 - x, reversing the 5 columns; both flags together give a half turn and
  // neither leaves the picture unchanged.
  const Case cases[] = {{1, 0, [](int x, int y) { return std::pair{x, 2 - y}; }},
                        {0, 1, [](int x, int y) { return std::pair{4 - x, y}; }},
                        {1, 1, [](int x, int y) { return std::pair{4 - x, 2 - y}; }},
                        {0, 0, [](int x, int y) { return std::pair{x, y}; }}};
  for (int bits : {24, 8, 4, 1}) {
    const PixelStore src = Asymmetric(bits);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << bits << " bits, flags " << c.horizontal << c.vertical);
      // ImgMirror changes the picture held by h, which the check below reads back, so each case
      // starts from a new handle made from src.
      ImgHandle h = test::Handle(src);
      // ImgMirror returns nonzero on success and 0 on failure.
      ASSERT_NE(ImgMirror(h, c.horizontal, c.vertical), 0);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          const auto [sx, sy] = c.source(x, y);
          ASSERT_EQ(At(ImgPixels(h), x, y), At(src, sx, sy)) << x << "," << y;
        }
    }
  }
  // A default ImgHandle holds no picture, so ImgMirror returns 0 and sets the status to
  // kImgErrNoImage.
  ImgHandle none;
  EXPECT_EQ(ImgMirror(none, 1, 0), 0);
  EXPECT_EQ(ImgGetStatus(), kImgErrNoImage);
}

}  // namespace
}  // namespace kelvra
