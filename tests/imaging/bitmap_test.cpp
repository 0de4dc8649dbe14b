/*
 * Exercises TBitmap, a pixel buffer with a format, palette and resolution, through resizing,
 * conversion between 24-bit and palette formats, palette checks, Assign, store hand-over and
 * moves. The last test covers the spare-buffer functions that let a batch reuse a spent picture's
 * memory. PutBgr and GetBgr handle 24-bit pixels as three bytes, low byte first, so 0x112233 sits
 * in memory as 33 22 11.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/bitmap.h"
#include "imaging/dib_palette.h"
#include "platform/large_buffer.h"

namespace kelvra {
namespace {

void PutBgr(TBitmap& b, int x, int y, uint32_t color) {
  // Three bytes per pixel in a 24-bit row.
  uint8_t* p = b.ScanLine(y) + 3 * x;
  p[0] = static_cast<uint8_t>(color);
  p[1] = static_cast<uint8_t>(color >> 8);
  p[2] = static_cast<uint8_t>(color >> 16);
}

uint32_t GetBgr(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

TEST(Bitmap, StartsEmptyTwentyFourBit) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  b.SetSize(3, 2);
  EXPECT_FALSE(b.Empty());
  // Three 24-bit pixels take 9 bytes, rounded up to a multiple of 4: 12.
  EXPECT_EQ(b.Store().Stride, 12u);
  // Rows are stored bottom-up: with two rows of 12 bytes, the top row starts at offset 12.
  EXPECT_EQ(b.ScanLine(0), b.Store().Data.data() + 12) << "top row last in memory";
  // A zero width makes the bitmap empty even with height 5.
  b.SetSize(0, 5);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_THROW(b.SetSize(70000, 70000), EPictureTooLarge);
}

TEST(Bitmap, SetSizeKeepsTheTopLeftPart) {
  TBitmap b;
  b.SetPixelFormat(pf1bit);
  b.SetSize(5, 2);
  b.ScanLine(0)[0] = 0xF8;  // five white pixels
  b.ScanLine(1)[0] = 0x50;
  // Cropping to 3 wide keeps the first three bits: 0xF8 becomes 0xE0, 0x50 becomes 0x40, and the
  // new third row is black.
  b.SetSize(3, 3);
  EXPECT_EQ(b.ScanLine(0)[0], 0xE0);
  EXPECT_EQ(b.ScanLine(1)[0], 0x40);
  EXPECT_EQ(b.ScanLine(2)[0], 0x00);
  b.SetSize(9, 1);
  EXPECT_EQ(b.ScanLine(0)[0], 0xE0) << "pixels that were cut off come back black";
  EXPECT_EQ(b.ScanLine(0)[1], 0x00);
  EXPECT_EQ(b.Palette().size(), 2u);

  TBitmap rgb;
  rgb.SetSize(2, 2);
  PutBgr(rgb, 1, 0, 0x112233);
  PutBgr(rgb, 1, 1, 0x445566);
  // The top row is kept with its pixel at x = 1; the new column at x = 2 is zero.
  rgb.SetSize(4, 1);
  EXPECT_EQ(GetBgr(rgb, 1, 0), 0x112233u);
  EXPECT_EQ(GetBgr(rgb, 2, 0), 0u);
}

TEST(Bitmap, ToTwentyFourBitExpandsThroughThePalette) {
  TBitmap b;
  b.SetPixelFormat(pf4bit);
  EXPECT_EQ(b.Palette().size(), 16u) << "a palette format starts with its default palette";
  b.SetSize(3, 1);
  b.ScanLine(0)[0] = 0x9C;  // light blue, light red
  b.ScanLine(0)[1] = 0xF0;  // white
  b.SetXPelsPerMeter(2835);
  // Going to 24 bits expands each index through the 16-colour default palette, drops the palette
  // and keeps the resolution.
  b.SetPixelFormat(pf24bit);
  EXPECT_TRUE(b.Palette().empty());
  EXPECT_EQ(GetBgr(b, 0, 0), 0x5555FFu);
  EXPECT_EQ(GetBgr(b, 1, 0), 0xFF5555u);
  EXPECT_EQ(GetBgr(b, 2, 0), 0xFFFFFFu);
  EXPECT_EQ(b.XPelsPerMeter(), 2835);
}

TEST(Bitmap, ToPaletteFormatsMapToTheNearestEntry) {
  TBitmap b;
  b.SetSize(4, 1);
  PutBgr(b, 0, 0, 0x808080);
  PutBgr(b, 1, 0, 0x7F7F7F);
  PutBgr(b, 2, 0, 0xFFFF55);  // yellow, entry 14
  PutBgr(b, 3, 0, 0x0000AA);  // blue, entry 1

  TBitmap bw;
  bw.Assign(b);
  bw.SetPixelFormat(pf1bit);
  // Bit 7 is pixel 0; 0x20 is pixel 2, the yellow, nearer white than black.
  EXPECT_EQ(bw.ScanLine(0)[0], 0x80 | 0x20) << "grey 128 white, 127 black";

  TBitmap c16;
  c16.Assign(b);
  c16.SetPixelFormat(pf4bit);
  // High nibble is pixel 0, entry 7; low nibble is pixel 1, entry 8.
  EXPECT_EQ(c16.ScanLine(0)[0], 0x78) << "grey 128 light grey, 127 dark grey";
  EXPECT_EQ(c16.ScanLine(0)[1], 0xE1);

  TBitmap c256;
  c256.Assign(b);
  c256.SetPixelFormat(pf8bit);
  EXPECT_EQ(c256.Palette().size(), 256u);
  // The same indices as in the 16-colour case: yellow 14, blue 1.
  EXPECT_EQ(c256.ScanLine(0)[2], 14);
  EXPECT_EQ(c256.ScanLine(0)[3], 1);
}

TEST(Bitmap, BetweenPaletteFormatsKeepsAPaletteThatFits) {
  TBitmap b;
  b.SetPixelFormat(pf1bit);
  b.SetPalette({{0, 0, 255, 0}, {0, 255, 0, 0}});
  b.SetSize(10, 1);
  // 0x81 sets pixels 0 and 7, 0x40 sets pixel 9, as the expect table spells out.
  b.ScanLine(0)[0] = 0x81;
  b.ScanLine(0)[1] = 0x40;
  b.SetPixelFormat(pf8bit);
  EXPECT_EQ(b.Palette().size(), 2u) << "two entries fit 8 bits";
  const uint8_t expect[10] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(b.ScanLine(0)[x], expect[x]) << x;

  // 256 entries do not fit 4 bits: colours go to the 16-colour default.
  TBitmap g;
  g.SetPixelFormat(pf8bit);
  std::vector<TRGBQuad> grey(256);
  for (int i = 0; i < 256; ++i) grey[i] = TRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  g.SetPalette(grey);
  g.SetSize(3, 1);
  g.ScanLine(0)[0] = 0;
  g.ScanLine(0)[1] = 90;   // nearest dark grey (85)
  g.ScanLine(0)[2] = 250;  // nearest white
  g.SetPixelFormat(pf4bit);
  EXPECT_EQ(g.Palette().size(), 16u);
  // High nibble: pixel 0 black, entry 0; low nibble: pixel 1 dark grey, entry 8. 0xF0 is pixel 2
  // white, entry 15, then a zero padding nibble.
  EXPECT_EQ(g.ScanLine(0)[0], 0x08);
  EXPECT_EQ(g.ScanLine(0)[1], 0xF0);
}

TEST(Bitmap, PaletteMustFitTheFormat) {
  TBitmap b;
  // A 24-bit bitmap takes no palette; a 1-bit one takes one or two entries, neither none nor
  // three.
  EXPECT_THROW(b.SetPalette({{1, 2, 3, 0}}), EInvalidGraphic);
  b.SetPixelFormat(pf1bit);
  EXPECT_THROW(b.SetPalette({{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}}), EInvalidGraphic);
  EXPECT_THROW(b.SetPalette({}), EInvalidGraphic);
  b.SetPalette({{7, 7, 7, 0}});
  EXPECT_EQ(b.Palette().size(), 1u);
}

TEST(Bitmap, AssignCopiesAndStoresMoveWithoutCopying) {
  TBitmap a;
  a.SetPixelFormat(pf8bit);
  a.SetSize(2, 2);
  a.ScanLine(1)[1] = 33;
  a.SetYPelsPerMeter(5000);
  TBitmap b;
  b.Assign(a);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(b.ScanLine(1)[1], 33);
  EXPECT_EQ(b.YPelsPerMeter(), 5000);
  // Assign gives b its own pixels, not a's.
  EXPECT_NE(b.ScanLine(0), a.ScanLine(0));

  const uint8_t* pixels = a.Store().Data.data();
  // TakeStore hands out the same memory and empties the bitmap, which keeps its format.
  PixelStore store = a.TakeStore();
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.PixelFormat(), pf8bit);
  EXPECT_EQ(store.Data.data(), pixels);
  TBitmap c;
  c.AdoptStore(std::move(store));
  EXPECT_EQ(c.Store().Data.data(), pixels);

  PixelStore bad;
  bad.Allocate(3, 3, 4);
  // Changing Stride after Allocate makes it disagree with the allocated rows, which AdoptStore
  // refuses.
  bad.Stride = 2;
  EXPECT_THROW(c.AdoptStore(std::move(bad)), EInvalidGraphic);
  PixelStore rgbWithPalette;
  rgbWithPalette.Allocate(1, 1, 24);
  rgbWithPalette.Palette.resize(2);
  EXPECT_THROW(c.AdoptStore(std::move(rgbWithPalette)), EInvalidGraphic);
  EXPECT_EQ(c.Store().Data.data(), pixels) << "a refused store leaves the bitmap as it was";

  PixelStore bare;
  bare.Allocate(2, 1, 4);
  c.AdoptStore(std::move(bare));
  EXPECT_EQ(c.Palette().size(), 16u) << "a palette format without palette gets the default";
}

// Moving hands the pixels and palette over without copying and leaves a fresh bitmap.
TEST(Bitmap, MovesKeepPixelsAndPaletteAndLeaveTheSourceFresh) {
  TBitmap a;
  a.SetPixelFormat(pf4bit);
  a.SetSize(3, 2);
  a.ScanLine(1)[0] = 0x5A;
  a.SetPalette({TRGBQuad{1, 2, 3, 0}, TRGBQuad{4, 5, 6, 0}});
  a.SetXPelsPerMeter(3780);
  const uint8_t* pixels = a.Store().Data.data();

  // Moving hands over the same memory, format, palette and resolution; the source goes back to an
  // empty 24-bit bitmap.
  TBitmap b(std::move(a));
  EXPECT_EQ(b.Store().Data.data(), pixels);
  EXPECT_EQ(b.PixelFormat(), pf4bit);
  EXPECT_EQ(b.ScanLine(1)[0], 0x5A);
  EXPECT_EQ(b.Palette().at(1), (TRGBQuad{4, 5, 6, 0}));
  EXPECT_EQ(b.XPelsPerMeter(), 3780);
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.Width(), 0);
  EXPECT_EQ(a.PixelFormat(), pf24bit);
  EXPECT_TRUE(a.Palette().empty());

  TBitmap c;
  c.SetSize(5, 5);
  // Move assignment replaces c's own 5 x 5 pixels.
  c = std::move(b);
  EXPECT_EQ(c.Store().Data.data(), pixels);
  EXPECT_EQ(c.Width(), 3);
  EXPECT_EQ(c.Palette().at(0), (TRGBQuad{1, 2, 3, 0}));
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  // The emptied source is usable again.
  b.SetSize(2, 2);
  // Two 24-bit pixels take 6 bytes, rounded up to 8.
  EXPECT_EQ(b.Store().Stride, 8u);
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

// A batch hands a spent picture's buffer to the next picture: the next store reuses its
// memory when the sizes are alike, and is zeroed like a fresh one all the same.
TEST(PixelStoreSpare, ASpentBufferServesTheNextPictureZeroed) {
  // The spare buffer is shared state, so it is dropped before and after the test.
  DropSpareBuffer();
  PixelStore first;
  // 1000 x 800 x 3 = 2,400,000 bytes, filled with 0xAB so a reuse without zeroing would show.
  first.Allocate(1000, 800, 24);
  std::fill(first.Data.begin(), first.Data.end(), uint8_t{0xAB});
  const uint8_t* memory = first.Data.data();
  KeepSpareBuffer(std::move(first.Data));

  PixelStore alike;
  // 900 x 800 x 3 = 2,160,000 bytes, close enough to reuse the same memory, yet every byte is
  // zero.
  alike.Allocate(900, 800, 24);
  EXPECT_EQ(alike.Data.data(), memory);
  EXPECT_EQ(std::count(alike.Data.begin(), alike.Data.end(), uint8_t{0}), static_cast<long>(alike.Data.size()));

  // Much smaller pictures do not hold on to a large buffer, and larger ones cannot use it.
  KeepSpareBuffer(std::move(alike.Data));
  // A third of the size, 800,000 bytes, gets nothing back, and twice the size gets nothing either;
  // the exact size gets the kept memory, once only.
  EXPECT_TRUE(TakeSpareBuffer(2400000 / 3).empty());
  EXPECT_TRUE(TakeSpareBuffer(2400000 * 2).empty());
  EXPECT_EQ(TakeSpareBuffer(2400000).data(), memory);
  EXPECT_TRUE(TakeSpareBuffer(2400000).empty());  // taken once
  DropSpareBuffer();
}

}  // namespace
}  // namespace kelvra
