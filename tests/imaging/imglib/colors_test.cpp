// ImgReduceColors and ImgIncreaseColors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "imaging/imglib/imglib_fixtures.h"

namespace kelvra {
namespace {

using test::At;
using test::Bgr;
using test::Rgb;

// Builds a 24-bit test picture with red rising across x, green rising down y and blue along the
// diagonal. w and h must exceed 1 so no divisor is zero. With w = 64, x = 32 gives red 32*255/63 =
// 129, and x = y = 63 gives blue 126*255/126 = 255.
PixelStore Gradient(int32_t w = 64, int32_t h = 64) {
  PixelStore p = test::MakeBgr(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      test::Put(p, x, y, Rgb(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x + y) * 255 / (w + h - 2))));
  return p;
}

// Mean absolute difference per channel.
double MeanError(const PixelStore& a, const PixelStore& b) {
  // Walks a's size, so b must be at least as wide and as tall. The result is per channel on the
  // 0..255 scale.
  double sum = 0;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      const Bgr p = At(a, x, y), q = At(b, x, y);
      sum += std::abs(p.R - q.R) + std::abs(p.G - q.G) + std::abs(p.B - q.B);
    }
  return sum / (3.0 * a.Width * a.Height);
}

// Mean error of 4x4 block averages: what the eye sees of a dithered picture.
double BlockError(const PixelStore& a, const PixelStore& b) {
  // Sums signed differences per channel inside each block before taking the absolute value. A
  // dither's too-light and too-dark pixels therefore cancel, while a flat offset does not.
  double sum = 0;
  int blocks = 0;
  // Only whole 4x4 blocks count, so a 66-pixel-wide picture would drop its last two columns.
  for (int by = 0; by + 4 <= a.Height; by += 4)
    for (int bx = 0; bx + 4 <= a.Width; bx += 4) {
      int d[3] = {0, 0, 0};
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          const Bgr p = At(a, x, y), q = At(b, x, y);
          d[0] += p.R - q.R;
          d[1] += p.G - q.G;
          d[2] += p.B - q.B;
        }
      // 48 is 16 pixels times 3 channels, giving the mean error of the block's average colour.
      sum += (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2])) / 48.0;
      ++blocks;
    }
  return sum / blocks;
}

TEST(ImgReduceColors, KeepsWithinTheCountAtTheRightDepth) {
  const PixelStore src = Gradient();
  ImgHandle h = test::Handle(src);
  // Method codes are passed as raw numbers, and each one is tried with every colour count.
  const int methods[] = {20, 36, 68, 28, 44, 76, 1, 2, 4, 32, 17, 66, 0};
  for (int colors : {2, 5, 16, 100, 256}) {
    for (int method : methods) {
      SCOPED_TRACE(testing::Message() << colors << " colours, method " << method);
      ImgHandle out = ImgReduceColors(h, colors, method);
      ASSERT_TRUE(out) << ImgGetStatusText();
      const PixelStore& o = ImgPixels(out);
      // The expected depth is the smallest of 1, 4 or 8 bits that holds the count: 2 gives 1 bit,
      // 5 and 16 give 4, and 100 and 256 give 8.
      EXPECT_EQ(o.BitsPerPixel, colors == 2 ? 1 : colors <= 16 ? 4 : 8);
      // The palette always fills the depth, so 5 colours still carry 16 entries; only the pixels
      // are limited to the count.
      EXPECT_EQ(o.Palette.size(), size_t{1} << o.BitsPerPixel);
      EXPECT_LE(test::Colours(o).size(), static_cast<size_t>(colors));
      // The gradient has far more than two colours, so a result with fewer has collapsed.
      EXPECT_GE(test::Colours(o).size(), 2u);
      EXPECT_EQ(o.Width, 64);
    }
  }
}

TEST(ImgReduceColors, StaysCloseToTheGradient) {
  const PixelStore src = Gradient();
  ImgHandle h = test::Handle(src);
  struct Case {
    int colors, method;
    double pixelBound, blockBound;
  };
  // Bounds about 1.3 times what the quantisers reach here. Dithering trades
  // pixel error for a smaller error of block averages.
  const Case cases[] = {{256, kImgPaletteWu | kImgDitherNone, 5, 1.2},
                        {256, kImgPaletteMedianCut | kImgDitherNone, 5, 1},
                        {256, kImgPaletteWu | kImgDitherFloyd, 6, 1},
                        {16, kImgPaletteWu | kImgDitherNone, 19, 15.5},
                        {16, kImgPaletteWu | kImgDitherFloyd, 23, 7.5},
                        {16, kImgPaletteWu | kImgDitherOrdered, 24, 10.5},
                        {256, kImgPaletteFixed | kImgDitherNone, 14, 11},
                        {16, kImgPaletteFixed | kImgDitherFloyd, 50, 9}};
  // Each case must stay under both its per-pixel bound and its block bound.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colors << " colours, method " << c.method);
    ImgHandle out = ImgReduceColors(h, c.colors, c.method);
    ASSERT_TRUE(out);
    EXPECT_LT(MeanError(src, ImgPixels(out)), c.pixelBound);
    EXPECT_LT(BlockError(src, ImgPixels(out)), c.blockBound);
  }
  // Floyd-Steinberg halves the visible error of the undithered 16 colours.
  ImgHandle none = ImgReduceColors(h, 16, kImgPaletteWu | kImgDitherNone);
  ImgHandle floyd = ImgReduceColors(h, 16, kImgPaletteWu | kImgDitherFloyd);
  // Doubling the dithered block error must still fall below the undithered one.
  EXPECT_LT(BlockError(src, ImgPixels(floyd)) * 2, BlockError(src, ImgPixels(none)));
}

TEST(ImgReduceColors, DitheringVariantsDiffer) {
  ImgHandle h = test::Handle(Gradient());
  ImgHandle none = ImgReduceColors(h, 16, kImgPaletteWu | kImgDitherNone);
  ImgHandle ordered = ImgReduceColors(h, 16, kImgPaletteWu | kImgDitherOrdered);
  ImgHandle floyd = ImgReduceColors(h, 16, kImgPaletteWu | kImgDitherFloyd);
  ASSERT_TRUE(none && ordered && floyd);
  // Same palette, different pixels.
  EXPECT_EQ(ImgGetPalette(none), ImgGetPalette(floyd));
  // Data holds the raw index bytes, so these comparisons check the pixel assignments directly.
  EXPECT_NE(ImgPixels(none).Data, ImgPixels(ordered).Data);
  EXPECT_NE(ImgPixels(none).Data, ImgPixels(floyd).Data);
  EXPECT_NE(ImgPixels(ordered).Data, ImgPixels(floyd).Data);
}

TEST(ImgReduceColors, FewColoursComeBackUnchanged) {
  PixelStore p = test::MakeBgr(16, 16);
  const Bgr colours[4] = {Rgb(250, 10, 10), Rgb(10, 250, 10), Rgb(10, 10, 250), Rgb(128, 128, 0)};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) test::Put(p, x, y, colours[(x / 4 + y / 3) % 4]);
  ImgHandle h = test::Handle(p);
  // Four colours against 16 allowed leaves nothing to approximate, so every method, dithered or
  // not, must reproduce each pixel exactly.
  for (int method : {kImgPaletteWu | kImgDitherNone, kImgPaletteMedianCut | kImgDitherNone,
                     kImgPaletteWu | kImgDitherFloyd}) {
    ImgHandle out = ImgReduceColors(h, 16, method);
    ASSERT_TRUE(out);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(At(ImgPixels(out), x, y), At(p, x, y)) << method;
  }
}

TEST(ImgReduceColors, GreysAndBlackAndWhite) {
  ImgHandle h = test::Handle(Gradient());
  // kImgReduceGray is added to method 20 to ask for a grey result.
  ImgHandle gray16 = ImgReduceColors(h, 16, 20 + kImgReduceGray);
  ASSERT_TRUE(gray16);
  const std::vector<TRGBQuad> pal = ImgGetPalette(gray16);
  ASSERT_EQ(pal.size(), 16u);
  // The expected palette is 16 evenly spaced greys, 17 apart, running from 0 to 255.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pal[i], (TRGBQuad{uint8_t(17 * i), uint8_t(17 * i), uint8_t(17 * i), 0}));

  // 256 greys without dithering: each pixel is its grey level (30 R + 60 G + 10 B) div 100.
  PixelStore src = Gradient();
  ImgHandle gray256 = ImgReduceColors(test::Handle(src), 256, kImgReduceGray | kImgDitherNone);
  ASSERT_TRUE(gray256);
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 5) {
      const Bgr c = At(src, x, y);
      // Integer division truncates. At x = 5, y = 7 the gradient is R 20, G 28, B 24, so (600 +
      // 1680 + 240) / 100 = 25.
      const uint8_t g = static_cast<uint8_t>((30 * c.R + 60 * c.G + 10 * c.B) / 100);
      EXPECT_EQ(At(ImgPixels(gray256), x, y), Rgb(g, g, g));
    }

  // Black and white of a flat grey: the dithers give the grey's share of white.
  struct Case {
    int method;
    uint8_t level;
    double low, high;
  };
  // Floyd on grey 128 should give about half white, and ordered dithering on 64 about a quarter.
  // Without dithering the picture goes all black at 100 and all white at 200.
  for (const Case& c : {Case{kImgDitherFloyd, 128, 0.45, 0.55}, Case{kImgDitherOrdered, 64, 0.2, 0.3},
                        Case{kImgDitherNone, 100, 0.0, 0.0}, Case{kImgDitherNone, 200, 1.0, 1.0}}) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " grey " << int(c.level));
    ImgHandle bw = ImgReduceColors(test::Handle(test::MakeBgr(32, 32, Rgb(c.level, c.level, c.level))), 2, c.method);
    ASSERT_TRUE(bw);
    const PixelStore& o = ImgPixels(bw);
    EXPECT_EQ(o.BitsPerPixel, 1);
    EXPECT_EQ(o.Palette, test::BlackWhite());
    int white = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) white += test::Index(o, x, y);
    EXPECT_GE(white / 1024.0, c.low);
    EXPECT_LE(white / 1024.0, c.high);
  }
}

TEST(ImgReduceColors, FixedPaletteOfSixteenIsTheVgaSet) {
  ImgHandle out = ImgReduceColors(test::Handle(Gradient()), 16, kImgPaletteFixed | kImgDitherNone);
  ASSERT_TRUE(out);
  // TRGBQuad lists blue first, so {0, 85, 170} has red 170.
  const std::vector<TRGBQuad> pal = ImgGetPalette(out);
  EXPECT_EQ(pal[1], (TRGBQuad{170, 0, 0, 0}));    // blue
  EXPECT_EQ(pal[6], (TRGBQuad{0, 85, 170, 0}));   // brown
  EXPECT_EQ(pal[15], (TRGBQuad{255, 255, 255, 0}));
}

TEST(ImgReduceColors, WorksFromPalettePicturesAndRefusesBadCounts) {
  PixelStore p = test::MakeIndexed(8, 8, 8, {});
  // Red equals the index, so every palette entry differs. x*32 + y gives 64 distinct indices on
  // the 8x8 picture, so the source holds 64 colours.
  for (int i = 0; i < 256; ++i) p.Palette[i] = TRGBQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) test::PutIndex(p, x, y, unsigned(x * 32 + y));
  ImgHandle h = test::Handle(p);
  ImgHandle out = ImgReduceColors(h, 16, 68);
  ASSERT_TRUE(out) << ImgGetStatusText();
  EXPECT_LE(test::Colours(ImgPixels(out)).size(), 16u);

  // Counts below 2 or above 256, and the method values 128 and -1, are refused with an argument
  // error.
  for (const auto& [colors, method] : {std::pair{1, 4}, std::pair{257, 4}, std::pair{16, 128}, std::pair{16, -1}}) {
    EXPECT_FALSE(ImgReduceColors(h, colors, method));
    EXPECT_EQ(ImgGetStatus(), kImgErrArgument);
  }
}

TEST(ImgIncreaseColors, KeepsEveryPixelsColour) {
  const PixelStore sources[] = {
      [] {
        // 13 pixels at 1 bit leave three unused bits in each row's second byte. At 4 bits the last
        // byte is half used. Both sources therefore test partial bytes.
        PixelStore p = test::MakeIndexed(13, 5, 1, {TRGBQuad{10, 20, 30, 0}, TRGBQuad{200, 100, 50, 0}});
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 13; ++x) test::PutIndex(p, x, y, (x * y + x) % 3 == 0);
        return p;
      }(),
      [] {
        std::vector<TRGBQuad> pal(16);
        for (int i = 0; i < 16; ++i) pal[i] = TRGBQuad{uint8_t(i * 3), uint8_t(i * 11), uint8_t(255 - i), 0};
        PixelStore p = test::MakeIndexed(13, 5, 4, pal);
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 13; ++x) test::PutIndex(p, x, y, unsigned(x + y) % 16);
        return p;
      }()};
  for (const PixelStore& src : sources) {
    ImgHandle h = test::Handle(src);
    for (int bits : {4, 8, 24}) {
      // Only depths at or above the source's are requested, so the 4-bit source is also converted
      // to its own depth.
      if (bits < src.BitsPerPixel) continue;
      SCOPED_TRACE(testing::Message() << src.BitsPerPixel << " to " << bits);
      ImgHandle out = ImgIncreaseColors(h, bits);
      ASSERT_TRUE(out) << ImgGetStatusText();
      EXPECT_EQ(ImgPixels(out).BitsPerPixel, bits);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(At(ImgPixels(out), x, y), At(src, x, y));
    }
  }
  // An 8-bit picture may not go down to 4 bits, and 16 is not an accepted target.
  ImgHandle eight = test::Handle(test::MakeIndexed(4, 4, 8, {}));
  EXPECT_FALSE(ImgIncreaseColors(eight, 4));
  EXPECT_EQ(ImgGetStatus(), kImgErrArgument);
  EXPECT_FALSE(ImgIncreaseColors(eight, 16));
  ImgHandle rgb = test::Handle(Gradient(4, 4));
  ImgHandle same = ImgIncreaseColors(rgb, 24);
  ASSERT_TRUE(same);
  // Going from 24 to 24 bits must keep the pixel bytes unchanged.
  EXPECT_EQ(ImgPixels(same).Data, ImgPixels(rgb).Data);
}

}  // namespace
}  // namespace kelvra
