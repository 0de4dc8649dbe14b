/*
 * Tests colour-depth work on TBitmap: a grey rule applied to 24-bit pixels, the mapping from a
 * dialog's tag and step to a colour count and method code, and colour reduction and posterizing
 * through imglib. TrueColour builds a 24-bit bitmap from a repeating colour list, and ColourAt
 * reads any pixel back as a 0xRRGGBB value at any depth. Because of that pair, each test compares
 * colours rather than raw indices. The reduction tests initialise imglib first.
 */
#include "imaging/convert/color_depth.h"

#include <gtest/gtest.h>

#include <set>

#include "imaging/imglib/imglib.h"

namespace kelvra {
namespace {

// Pixels cycle through the colour list in row-major order, each stored with blue first. For
// example, 0xFF0000 becomes the bytes 00 00 FF.
void TrueColour(TBitmap& b, int w, int h, const std::vector<uint32_t>& colours) {
  PixelStore s;
  s.Allocate(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colours[(y * w + x) % colours.size()];
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
    }
  b.AdoptStore(std::move(s));
}

// At 1 bit the most significant bit is the leftmost pixel (x 5 is bit 2 of byte 0). At 4 bits even
// x takes the high nibble. The index then picks a palette entry, which is rebuilt as 0xRRGGBB.
uint32_t ColourAt(const TBitmap& b, int x, int y) {
  const PixelStore& s = b.Store();
  if (s.BitsPerPixel == 24) {
    const uint8_t* p = s.Row(y) + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  const uint8_t* row = s.Row(y);
  int index = 0;
  switch (s.BitsPerPixel) {
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4; break;
    default: index = row[x]; break;
  }
  const TRGBQuad& q = s.Palette[index];
  return q.Blue | (q.Green << 8) | (q.Red << 16);
}

// Each weighted term is truncated on its own, so white gives 76 + 153 + 25 = 254 rather than 255.
// The rule refuses an 8-bit palette bitmap and leaves its bytes untouched.
TEST(GrayRule, EachTermIsDividedOnItsOwn) {
  TBitmap b;
  TrueColour(b, 4, 1, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF});
  ASSERT_TRUE(ApplyGrayRule(b));
  EXPECT_EQ(ColourAt(b, 0, 0), 0xFEFEFEu);  // 76 + 153 + 25
  EXPECT_EQ(ColourAt(b, 1, 0), 0x4C4C4Cu);  // 76
  EXPECT_EQ(ColourAt(b, 2, 0), 0x999999u);  // 153
  EXPECT_EQ(ColourAt(b, 3, 0), 0x191919u);  // 25
  TBitmap palette;
  TrueColour(palette, 2, 1, {0xFF0000});
  palette.SetPixelFormat(pf8bit);
  const auto before = palette.Store().Data;
  EXPECT_FALSE(ApplyGrayRule(palette));
  EXPECT_EQ(palette.Store().Data, before);
}

// Tags 8, 4 and 1 give 256, 16 and 2 colours. The code depends on the count, the step and the
// greys flag: for example, 256 colours at step 2 give 68, or 76 with greys.
TEST(ColourReduction, MethodCodesOfTheValueDialogSteps) {
  const struct {
    int tag, step;
    bool grays;
    int colors, code;
  } cases[] = {
      {8, 0, false, 256, 20}, {8, 1, false, 256, 36}, {8, 2, false, 256, 68}, {4, 0, false, 16, 20},
      {4, 2, false, 16, 68},  {1, 0, false, 2, 1},    {1, 1, false, 2, 2},    {1, 2, false, 2, 4},
      {8, 2, true, 256, 76},  {8, 0, true, 256, 28},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReductionColors(c.tag), c.colors);
    EXPECT_EQ(ReductionMethodCode(c.colors, c.step, c.grays), c.code) << c.tag << "/" << c.step;
  }
}

class ReduceThroughImglib : public ::testing::Test {
 protected:
  void SetUp() override { ImgInit(); }
};

TEST_F(ReduceThroughImglib, FewColoursComeBackExactlyWithTheReducedPalette) {
  const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  TBitmap b;
  TrueColour(b, 8, 8, colours);
  // With only four distinct colours and 16 slots, the reduction keeps every colour exactly while
  // dropping to 4 bits.
  ASSERT_TRUE(ReduceBitmapColors(b, 16, ReductionMethodCode(16, 2, false)));
  EXPECT_EQ(b.PixelFormat(), pf4bit);
  EXPECT_EQ(b.Palette().size(), 16u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ColourAt(b, x, y), colours[(y * 8 + x) % 4]);
}

TEST_F(ReduceThroughImglib, BlackAndWhiteGraysAndPosterize) {
  TBitmap bw;
  TrueColour(bw, 4, 4, {0x000000, 0xFFFFFF});
  // Step 0 with two colours turns pure black and white into a 1-bit bitmap without changing either
  // pixel.
  ASSERT_TRUE(ReduceBitmapColors(bw, 2, ReductionMethodCode(2, 0, false)));
  EXPECT_EQ(bw.PixelFormat(), pf1bit);
  EXPECT_EQ(ColourAt(bw, 0, 0), 0u);
  EXPECT_EQ(ColourAt(bw, 1, 0), 0xFFFFFFu);

  TBitmap gray;
  TrueColour(gray, 16, 16, {0xFF0000, 0x00FF00, 0x123456, 0xFEDCBA});
  ASSERT_TRUE(ReduceBitmapColors(gray, 256, ReductionMethodCode(256, 2, true)));
  EXPECT_EQ(gray.PixelFormat(), pf8bit);
  // A reduction with greys may only produce palette entries whose three components are equal.
  for (const TRGBQuad& q : gray.Palette()) {
    EXPECT_EQ(q.Red, q.Green);
    EXPECT_EQ(q.Green, q.Blue);
  }

  TBitmap poster;
  TrueColour(poster, 32, 32, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0});
  ASSERT_TRUE(PosterizeBitmap(poster, 16));
  EXPECT_EQ(poster.PixelFormat(), pf4bit);
  std::set<uint32_t> seen;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) seen.insert(ColourAt(poster, x, y));
  // Posterizing to 16 gives 4 bits per pixel, so at most 16 distinct colours can remain.
  EXPECT_LE(seen.size(), 16u);
}

TEST_F(ReduceThroughImglib, ABadCountLeavesTheBitmapAsItWas) {
  TBitmap b;
  TrueColour(b, 2, 2, {0x123456});
  const auto before = b.Store().Data;
  // A count of 1 is refused: the bitmap keeps its 24-bit format and bytes, and imglib sets a
  // status text.
  EXPECT_FALSE(ReduceBitmapColors(b, 1, 20));
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(b.Store().Data, before);
  EXPECT_NE(ImgGetStatusText(), "");
  TBitmap empty;
  EXPECT_FALSE(ReduceBitmapColors(empty, 16, 20));
}

}  // namespace
}  // namespace kelvra
