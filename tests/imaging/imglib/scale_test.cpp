// ImgCopy: sizes, depths, area averaging, flat colours, nearest copies,
// source rectangles and the 1-bit options.
#include <gtest/gtest.h>

#include "imaging/imglib/imglib_fixtures.h"

namespace kelvra {
namespace {

using test::At;
using test::Bgr;
using test::Rgb;

TEST(ImgCopy, GivesExactlyTheRequestedSizeAndDepth) {
  PixelStore colour4 = test::MakeIndexed(9, 7, 4, {TRGBQuad{0, 0, 255, 0}, TRGBQuad{0, 255, 0, 0}});
  PixelStore gray8 = test::MakeIndexed(9, 7, 8, {});
  // The 8-bit source gets a grey ramp in which every entry has three equal components.
  for (int i = 0; i < 256; ++i) gray8.Palette[i] = TRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  PixelStore bw = test::MakeIndexed(9, 7, 1, test::BlackWhite());
  struct Source {
    const char* name;
    PixelStore pixels;
    int plain, smooth, preserve, average;  // output bits per flag
  };
  // Expected depths per flag: 24-bit stays 24, 8-bit grey stays 8, 4-bit colour stays 4 only for a
  // plain copy, and 1-bit stays 1 for a plain copy and both preserve flags but becomes 8-bit grey
  // when smoothed or averaged.
  const Source sources[] = {
      {"24-bit", test::MakeBgr(9, 7, Rgb(1, 2, 3)), 24, 24, 24, 24},
      {"4-bit colour", colour4, 4, 24, 24, 24},
      {"8-bit grey", gray8, 8, 8, 8, 8},
      {"1-bit", bw, 1, 8, 1, 8},
  };
  // The sizes cover single-pixel sides, growth in one direction with shrinking in the other, the
  // source size itself, and enlargement.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 13}, {13, 1}, {9, 7}, {3, 2}, {31, 23}, {2, 40}};
  for (const Source& s : sources) {
    ImgHandle h = test::Handle(s.pixels);
    ASSERT_TRUE(h);
    for (const auto& [w, ht] : sizes) {
      // PreserveBlack and PreserveWhite share one expected depth.
      const std::pair<uint32_t, int> flags[] = {{kImgCopyPlain, s.plain},
                                                {kImgCopySmooth, s.smooth},
                                                {kImgCopyPreserveBlack, s.preserve},
                                                {kImgCopyPreserveWhite, s.preserve},
                                                {kImgCopyGrayAverage, s.average}};
      for (const auto& [flag, bits] : flags) {
        SCOPED_TRACE(testing::Message() << s.name << " to " << w << "x" << ht << " flag " << flag);
        ImgHandle out = ImgCopy(h, w, ht, nullptr, flag);
        ASSERT_TRUE(out) << ImgGetStatusText();
        EXPECT_EQ(ImgPixels(out).Width, w);
        EXPECT_EQ(ImgPixels(out).Height, ht);
        EXPECT_EQ(ImgPixels(out).BitsPerPixel, bits);
      }
    }
  }
}

TEST(ImgCopy, AreaAveragingIsTheRoundedMeanOfEachBlock) {
  // 2x2 blocks whose means end in .25, .75 and .5: intermediate rounding would show.
  PixelStore p = test::MakeBgr(4, 2);
  // The index order is red[block][y][x]: blocks 0 and 1 supply the red channel of the two output
  // pixels, and blocks 2 and 3 supply the green channel.
  const uint8_t red[4][2][2] = {{{10, 20}, {30, 41}}, {{0, 0}, {1, 2}}, {{255, 255}, {255, 254}}, {{7, 8}, {8, 8}}};
  // Blocks 0 and 1 side by side in the first picture, 2 and 3 in a second.
  for (int b = 0; b < 2; ++b)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) test::Put(p, 2 * b + x, y, Rgb(red[b][y][x], red[b + 2][y][x], 100));
  // A 4 x 2 source copied to 2 x 1 makes each output pixel the mean of one 2 x 2 block.
  ImgHandle out = ImgCopy(test::Handle(p), 2, 1, nullptr, kImgCopySmooth);
  ASSERT_TRUE(out) << ImgGetStatusText();
  // 25.25 rounds to 25 and 254.75 to 255; rounding each pair of values before taking the mean
  // would shift these.
  EXPECT_EQ(At(ImgPixels(out), 0, 0), Rgb(25, 255, 100));  // 25.25, 254.75
  // Block 1 is (0 + 0 + 1 + 2) / 4 = 0.75, giving 1; block 3 is (7 + 8 + 8 + 8) / 4 = 7.75, giving
  // 8.
  EXPECT_EQ(At(ImgPixels(out), 1, 0), Rgb(1, 8, 100));     // 0.75, 7.75

  // 3:1 in both directions: the mean of nine values.
  PixelStore q = test::MakeBgr(3, 3);
  int sum = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // The values are 0, 10, 20, 70, 80, 90, 140, 150 and 165, the last raised by 5, so sum is
      // 725 and the mean is 80.56.
      const uint8_t v = static_cast<uint8_t>(10 * x + 70 * y + (x == 2 && y == 2 ? 5 : 0));
      sum += v;
      test::Put(q, x, y, Rgb(v, v, v));
    }
  ImgHandle one = ImgCopy(test::Handle(q), 1, 1, nullptr, kImgCopySmooth);
  ASSERT_TRUE(one);
  // (2 * sum + 9) / 18 rounds sum / 9 to the nearest integer: (1450 + 9) / 18 = 81.
  const uint8_t mean = static_cast<uint8_t>((sum * 2 + 9) / 18);
  EXPECT_EQ(At(ImgPixels(one), 0, 0), Rgb(mean, mean, mean));
}

TEST(ImgCopy, SmoothCopyAtTheSameSizeGivesThePixelsBack) {
  PixelStore p = test::MakeBgr(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) test::Put(p, x, y, Rgb(uint8_t(40 * x + y), uint8_t(7 * y), uint8_t(255 - 50 * x)));
  ImgHandle h = test::Handle(p);
  ImgHandle whole = ImgCopy(h, 5, 4, nullptr, kImgCopySmooth);
  ASSERT_TRUE(whole);
  // The rectangle is inclusive, so {1, 1, 3, 2} spans columns 1 to 3 and rows 1 to 2: a 3 x 2 area
  // matching the requested size, so no scaling happens.
  const TImgRect inner{1, 1, 3, 2};
  ImgHandle part = ImgCopy(h, 3, 2, &inner, kImgCopySmooth);
  ASSERT_TRUE(part);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(At(ImgPixels(whole), x, y), At(p, x, y)) << x << "," << y;
      if (x >= 1 && x <= 3 && y >= 1 && y <= 2) {
        EXPECT_EQ(At(ImgPixels(part), x - 1, y - 1), At(p, x, y)) << x << "," << y;
      }
    }
}

TEST(ImgCopy, FlatPicturesStayFlatAtAnyScale) {
  const Bgr colour = Rgb(17, 130, 250);
  ImgHandle h = test::Handle(test::MakeBgr(7, 5, colour));
  for (const auto& [w, ht] : {std::pair{23, 11}, std::pair{3, 2}, std::pair{50, 4}, std::pair{1, 17}}) {
    ImgHandle out = ImgCopy(h, w, ht, nullptr, kImgCopySmooth);
    ASSERT_TRUE(out);
    // A single colour in the result means the edges and odd ratios such as 7 to 23 or 5 to 2 add
    // no rounding drift.
    EXPECT_EQ(test::Colours(ImgPixels(out)), std::set<Bgr>{colour}) << w << "x" << ht;
  }
}

TEST(ImgCopy, EnlargingInterpolatesBetweenNeighbours) {
  PixelStore p = test::MakeBgr(2, 1, Rgb(50, 50, 50));
  test::Put(p, 1, 0, Rgb(150, 150, 150));
  ImgHandle out = ImgCopy(test::Handle(p), 8, 1, nullptr, kImgCopySmooth);
  ASSERT_TRUE(out);
  // Symmetric about the middle, rising from one colour to the other.
  const PixelStore& o = ImgPixels(out);
  // The sum of pixel x and pixel 7 - x stays within 1 of 50 + 150, so the ramp is symmetric about
  // the middle.
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(At(o, x, 0).R + At(o, 7 - x, 0).R, 200, 1) << x;
  // From x = 1 on, each pixel is strictly brighter than its left neighbour; the first pair is not
  // checked, so the edge pixels may repeat.
  for (int x = 2; x < 8; ++x) EXPECT_LT(At(o, x - 1, 0).R, At(o, x, 0).R) << x;
  // The ramp crosses the midpoint 100 between pixels 3 and 4, the two central pixels.
  EXPECT_LT(At(o, 3, 0).R, 100);
  EXPECT_GT(At(o, 4, 0).R, 100);
  // The ends go no further inward than the two source colours.
  EXPECT_LE(At(o, 0, 0).R, 50);
  EXPECT_GE(At(o, 7, 0).R, 150);
}

TEST(ImgCopy, PlainCopyTakesTheNearestPixelAndKeepsThePalette) {
  std::vector<TRGBQuad> palette(16);
  // Each entry differs in its first byte (i * 16), so the palette check below also shows that the
  // entry order is kept.
  for (int i = 0; i < 16; ++i) palette[i] = TRGBQuad{uint8_t(i * 16), 0, 0, 0};
  PixelStore p = test::MakeIndexed(4, 4, 4, palette);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) test::PutIndex(p, x, y, static_cast<unsigned>(4 * y + x));
  ImgHandle h = test::Handle(p);

  ImgHandle half = ImgCopy(h, 2, 2, nullptr, kImgCopyPlain);
  ASSERT_TRUE(half);
  const PixelStore& o = ImgPixels(half);
  EXPECT_EQ(o.Palette, palette);
  EXPECT_EQ(test::Index(o, 0, 0), 5u);  // centres: source (1, 1), (3, 1), (1, 3), (3, 3)
  EXPECT_EQ(test::Index(o, 1, 0), 7u);
  EXPECT_EQ(test::Index(o, 0, 1), 13u);
  EXPECT_EQ(test::Index(o, 1, 1), 15u);

  // At double size each source pixel becomes a 2 x 2 block: output (5, 2) holds index 4 * 1 + 2 =
  // 6.
  ImgHandle twice = ImgCopy(h, 8, 8, nullptr, kImgCopyPlain);
  ASSERT_TRUE(twice);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(test::Index(ImgPixels(twice), x, y), unsigned(4 * (y / 2) + x / 2));

  // Source rectangles are inclusive and clipped to the picture.
  const TImgRect inner{1, 1, 2, 2};
  // {1, 1, 2, 2} covers a 2 x 2 area at the same size, so the copy is exact: output (0, 0) is
  // source (1, 1), index 5, and output (1, 1) is source (2, 2), index 10.
  ImgHandle part = ImgCopy(h, 2, 2, &inner, kImgCopyPlain);
  ASSERT_TRUE(part);
  EXPECT_EQ(test::Index(ImgPixels(part), 0, 0), 5u);
  EXPECT_EQ(test::Index(ImgPixels(part), 1, 1), 10u);
  // Clipped to the 4 x 4 picture, {2, 3, 100, 100} is columns 2 to 3 of row 3, a 2 x 1 strip
  // holding indices 14 and 15.
  const TImgRect overhang{2, 3, 100, 100};
  ImgHandle corner = ImgCopy(h, 2, 1, &overhang, kImgCopyPlain);
  ASSERT_TRUE(corner);
  EXPECT_EQ(test::Index(ImgPixels(corner), 0, 0), 14u);
  EXPECT_EQ(test::Index(ImgPixels(corner), 1, 0), 15u);
}

TEST(ImgCopy, RefusesBadArguments) {
  ImgHandle h = test::Handle(test::MakeBgr(4, 4));
  const TImgRect outside{10, 10, 20, 20};
  struct Case {
    const char* name;
    int32_t w, ht;
    const TImgRect* rect;
    uint32_t flags;
    int code;
  };
  // Flag 8 is not a known option, a copy takes only one option flag, a rectangle wholly outside
  // the picture is refused, and a width of 1 << 21 (2097152) reports kImgErrTooLarge instead of an
  // argument error.
  for (const Case& c : {Case{"zero width", 0, 4, nullptr, 0, kImgErrArgument},
                        Case{"negative height", 4, -1, nullptr, 0, kImgErrArgument},
                        Case{"unknown flag", 4, 4, nullptr, 8, kImgErrArgument},
                        Case{"two flags", 4, 4, nullptr, kImgCopySmooth | kImgCopyGrayAverage, kImgErrArgument},
                        Case{"rectangle outside", 2, 2, &outside, 0, kImgErrArgument},
                        Case{"too large", 1 << 21, 4, nullptr, 0, kImgErrTooLarge}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ImgCopy(h, c.w, c.ht, c.rect, c.flags));
    EXPECT_EQ(ImgGetStatus(), c.code);
    // Every refusal also sets a non-empty status text.
    EXPECT_NE(ImgGetStatusText(), "");
  }
  ImgHandle none;
  EXPECT_FALSE(ImgCopy(none, 2, 2, nullptr, 0));
  EXPECT_EQ(ImgGetStatus(), kImgErrNoImage);
}

// 8x8 page: a one-pixel line at x = 3 and a dot at (6, 6) in `ink` on `paper`.
PixelStore TextPage(unsigned ink, std::vector<TRGBQuad> palette) {
  PixelStore p = test::MakeIndexed(8, 8, 1, std::move(palette));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Column 3 of every row and the single pixel (6, 6) carry the ink index; every other pixel
      // holds the other index.
      const bool inked = x == 3 || (x == 6 && y == 6);
      test::PutIndex(p, x, y, inked ? ink : 1 - ink);
    }
  return p;
}

TEST(ImgCopy, OneBitOptionsKeepThinLinesOrAverageThem) {
  const TRGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
  // Black ink on white, under both palette orders; white ink on black.
  struct Case {
    const char* name;
    unsigned ink;
    std::vector<TRGBQuad> palette;
    Bgr inkColour, paperColour;
  };
  // The second case swaps the palette order, so black ink is index 1; the preserve options must
  // follow the colour, not the index.
  const Case cases[] = {{"black ink", 0, {black, white}, Rgb(0, 0, 0), Rgb(255, 255, 255)},
                        {"black ink, white first", 1, {white, black}, Rgb(0, 0, 0), Rgb(255, 255, 255)},
                        {"white ink", 1, {black, white}, Rgb(255, 255, 255), Rgb(0, 0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImgHandle h = test::Handle(TextPage(c.ink, c.palette));
    // The preserve flag that matches the ink colour is chosen, so white ink uses PreserveWhite.
    const bool blackInk = c.inkColour == Rgb(0, 0, 0);
    // Blocks of 4x4: the line touches the left two, the dot the bottom right.
    ImgHandle keepInk = ImgCopy(h, 2, 2, nullptr, blackInk ? kImgCopyPreserveBlack : kImgCopyPreserveWhite);
    ASSERT_TRUE(keepInk) << ImgGetStatusText();
    const PixelStore& k = ImgPixels(keepInk);
    EXPECT_EQ(k.BitsPerPixel, 1);
    EXPECT_EQ(At(k, 0, 0), c.inkColour);
    EXPECT_EQ(At(k, 1, 0), c.paperColour);
    EXPECT_EQ(At(k, 0, 1), c.inkColour);
    EXPECT_EQ(At(k, 1, 1), c.inkColour);
    // Keeping the paper colour instead: every block has paper in it.
    ImgHandle keepPaper = ImgCopy(h, 2, 2, nullptr, blackInk ? kImgCopyPreserveWhite : kImgCopyPreserveBlack);
    ASSERT_TRUE(keepPaper);
    // Every 4 x 4 block contains some paper, so keeping the paper colour makes the whole result
    // paper.
    EXPECT_EQ(test::Colours(ImgPixels(keepPaper)), std::set<Bgr>{c.paperColour});

    // Grey averaging: 4 of 16 pixels inked on the left, 1 of 16 bottom right.
    ImgHandle gray = ImgCopy(h, 2, 2, nullptr, kImgCopyGrayAverage);
    ASSERT_TRUE(gray);
    const PixelStore& g = ImgPixels(gray);
    EXPECT_EQ(g.BitsPerPixel, 8);
    auto level = [&](int inked) {
      const int ink = c.inkColour.R, paper = c.paperColour.R;
      // This is the rounded mean of the block: with black ink on white, 4 inked pixels give (255 *
      // 12 + 8) / 16 = 191 and 1 inked pixel gives (255 * 15 + 8) / 16 = 239.
      const int v = (ink * inked + paper * (16 - inked) + 8) / 16;
      return Rgb(uint8_t(v), uint8_t(v), uint8_t(v));
    };
    EXPECT_EQ(At(g, 0, 0), level(4));
    EXPECT_EQ(At(g, 1, 0), level(0));
    EXPECT_EQ(At(g, 0, 1), level(4));
    EXPECT_EQ(At(g, 1, 1), level(1));
  }
}

TEST(ImgCopy, PreserveBlackSurvivesLargeReductionsAndRectangles) {
  // A single black pixel in a 100x100 white page still shows at 1/10 scale.
  PixelStore p = test::MakeIndexed(100, 100, 1, test::BlackWhite());
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) test::PutIndex(p, x, y, 1);
  // Index 0 marks the single dot and index 1 the paper; at 1/10 scale the dot at (57, 33) falls in
  // the 10 x 10 block (5, 3).
  test::PutIndex(p, 57, 33, 0);
  ImgHandle h = test::Handle(p);
  ImgHandle out = ImgCopy(h, 10, 10, nullptr, kImgCopyPreserveBlack);
  ASSERT_TRUE(out);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(test::Index(ImgPixels(out), x, y), (x == 5 && y == 3) ? 0u : 1u);
  // The inclusive rectangle is exactly 10 x 10 and contains (57, 33), so its one output pixel
  // keeps the dot.
  const TImgRect rect{50, 30, 59, 39};
  ImgHandle part = ImgCopy(h, 1, 1, &rect, kImgCopyPreserveBlack);
  ASSERT_TRUE(part);
  EXPECT_EQ(test::Index(ImgPixels(part), 0, 0), 0u);
}

}  // namespace
}  // namespace kelvra
