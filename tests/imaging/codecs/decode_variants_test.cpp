// The file variants each reader accepts, built by hand.
#include <gtest/gtest.h>

#include "codec_fixtures.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"

namespace kelvra {
namespace {

using test::Load;

std::vector<int> Indices(const TDibGraphic& pic, int y) {
  std::vector<int> out;
  for (int x = 0; x < pic.Width(); ++x) out.push_back(pic.GetPixelIndex(x, y));
  return out;
}

// ---- BMP -------------------------------------------------------------------

// File header plus a Windows-style info header of infoSize bytes (16..64).
test::Bytes WinBmp(uint32_t infoSize, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                   uint32_t colors, uint32_t offBits, int32_t xppm = 0, int32_t yppm = 0) {
  test::Bytes b;
  b.u8({'B', 'M'}).u32(0).u16(0).u16(0).u32(offBits);
  test::Bytes ih;
  ih.u32(infoSize).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h)).u16(1).u16(bits);
  ih.u32(compression).u32(0).u32(static_cast<uint32_t>(xppm)).u32(static_cast<uint32_t>(yppm)).u32(colors).u32(0);
  ih.v.resize(infoSize, 0);
  return b.add(ih.v);
}

TEST(BmpVariants, Rle8EscapesEndOfLineDeltaLiteralAndEndOfBitmap) {
  test::Bytes b = WinBmp(40, 5, 3, 8, 1, 2, 14 + 40 + 8);
  b.u8({1, 2, 3, 0, 9, 8, 7, 0});  // palette
  b.u8({3, 1, 0, 0});               // row 0 (bottom): 1 1 1, end of line
  b.u8({0, 2, 1, 1});               // delta to (1, 2)
  b.u8({0, 3, 4, 5, 6, 0});         // three literal pixels, padded
  b.u8({0, 1});
  TBmpGraphic pic;
  Load(pic, b.v);
  ASSERT_EQ(pic.ImageFormat(), dfColor256);
  EXPECT_EQ(Indices(pic, 2), (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(Indices(pic, 1), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{0, 4, 5, 6, 0}));
  EXPECT_EQ(pic.Palette().Count, 256);
  EXPECT_EQ(pic.Palette().Entries[1], (TRGBQuad{9, 8, 7, 0}));
  EXPECT_EQ(pic.Palette().Entries[2], (TRGBQuad{0, 0, 0, 0}));  // not in the file: black
}

TEST(BmpVariants, Rle4RunsAlternateNibblesAndLiteralsPadToWords) {
  test::Bytes b = WinBmp(40, 6, 2, 4, 2, 0, 14 + 40 + 64);
  b.fill(64);
  b.u8({5, 0x12, 0, 0});        // row 0: 1 2 1 2 1
  b.u8({0, 3, 0x34, 0x50, 0, 1});  // row 1: literal 3 4 5 (two bytes, already even)
  TBmpGraphic pic;
  Load(pic, b.v);
  ASSERT_EQ(pic.ImageFormat(), dfColor16);
  EXPECT_EQ(Indices(pic, 1), (std::vector<int>{1, 2, 1, 2, 1, 0}));
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{3, 4, 5, 0, 0, 0}));
}

TEST(BmpVariants, RunLengthPixelsInARowsPaddingAreDropped) {
  // Three 4-bit pixels take a row of four bytes; some writers encode all eight.
  test::Bytes b = WinBmp(40, 3, 2, 4, 2, 0, 14 + 40 + 64);
  b.fill(64);
  b.u8({8, 0x12, 0, 0});                   // row 0: 1 2 1, then 2 1 2 1 2 of padding
  b.u8({0, 8, 0x34, 0x56, 0x78, 0x9A});   // row 1: literal 3 4 5, then padding
  b.u8({0, 1});
  TBmpGraphic pic;
  Load(pic, b.v);
  EXPECT_EQ(Indices(pic, 1), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{3, 4, 5}));
}

TEST(BmpVariants, Os2HeadersAndBitmapArrays) {
  // OS/2 1.x: 12-byte header, three-byte palette entries, 16-bit sizes.
  test::Bytes os2;
  os2.u8({'B', 'M'}).u32(0).u16(0).u16(0).u32(14 + 12 + 6).u32(12).u16(2).u16(1).u16(1).u16(1);
  os2.u8({10, 20, 30, 40, 50, 60}).u8({0x40, 0, 0, 0});
  TBmpGraphic pic;
  Load(pic, os2.v);
  ASSERT_EQ(pic.ImageFormat(), dfBlackWhite);
  EXPECT_EQ(pic.Palette().Entries[1], (TRGBQuad{40, 50, 60, 0}));  // "inv": file order
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(pic.XDensity(), kScreenDpi);  // no resolution in the header

  // A bitmap array wrapping a Windows-style bitmap: offsets count from the file's start,
  // and the resolution comes from the header actually present.
  test::Bytes arr;
  arr.u8({'B', 'A'}).u32(0).u32(0).u16(0).u16(0);
  test::Bytes inner = WinBmp(40, 1, 1, 24, 0, 0, 14 + 14 + 40, 11811, 5906);
  arr.add(inner.v).u8({1, 2, 3, 0});
  TBmpGraphic wrapped;
  Load(wrapped, arr.v);
  EXPECT_EQ(wrapped.GetPixel(0, 0), 0x030201u);
  EXPECT_EQ(wrapped.XDensity(), 300);
  EXPECT_EQ(wrapped.YDensity(), 150);
}

TEST(BmpVariants, InfoHeaderSizesFrom16To64) {
  for (const uint32_t size : {16u, 20u, 24u, 40u, 42u, 46u, 64u}) {
    SCOPED_TRACE(size);
    test::Bytes b = WinBmp(size, 2, 1, 24, 0, 0, 14 + size, 5906, 5906);
    b.u8({1, 2, 3, 4, 5, 6, 0, 0});
    TBmpGraphic pic;
    Load(pic, b.v);
    ASSERT_EQ(pic.ImageFormat(), dfTrueColor);
    EXPECT_EQ(pic.GetPixel(1, 0), 0x060504u);
    // Only headers of 32 bytes or more hold the resolution.
    EXPECT_EQ(pic.XDensity(), size >= 32 ? 150 : kScreenDpi);
  }
}

TEST(BmpVariants, ResolutionsAreClampedToSixteenBits) {
  test::Bytes b = WinBmp(40, 1, 1, 24, 0, 0, 54, -5, 0x7FFFFFFF);
  b.u8({0, 0, 0, 0});
  TBmpGraphic pic;
  Load(pic, b.v);
  EXPECT_EQ(pic.XDensity(), 0);
  EXPECT_EQ(pic.YDensity(), 65535);
}

TEST(BmpFallback, TopDownSixteenAndThirtyTwoBitsAndBitFields) {
  // 24-bit, top-down: the first stored row is the top one.
  test::Bytes topDown = WinBmp(40, 1, -2, 24, 0, 0, 54, 3780, 3780);
  topDown.u8({1, 1, 1, 0, 2, 2, 2, 0});
  TBmpGraphic a;
  Load(a, topDown.v);
  ASSERT_EQ(a.Height(), 2);
  EXPECT_EQ(a.GetPixel(0, 0), 0x010101u);
  EXPECT_EQ(a.GetPixel(0, 1), 0x020202u);
  EXPECT_EQ(a.XDensity(), 96);

  // 32-bit BI_RGB: the fourth byte is dropped.
  test::Bytes deep = WinBmp(40, 2, 1, 32, 0, 0, 54);
  deep.u8({10, 20, 30, 99, 40, 50, 60, 99});
  TBmpGraphic b;
  Load(b, deep.v);
  ASSERT_EQ(b.ImageFormat(), dfTrueColor);
  EXPECT_EQ(b.GetPixel(1, 0), 0x3C3228u);

  // 16-bit 5-6-5 bit fields after a 40-byte header: full red, then full green.
  test::Bytes fields = WinBmp(40, 2, 1, 16, 3, 0, 54 + 12);
  fields.u32(0xF800).u32(0x07E0).u32(0x001F).u16(0xF800).u16(0x07E0);
  TBmpGraphic c;
  Load(c, fields.v);
  EXPECT_EQ(c.GetPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(c.GetPixel(1, 0), 0x00FF00u);

  // 16-bit without fields is 5-5-5; 8-bit top-down keeps its palette.
  test::Bytes plain = WinBmp(40, 1, 1, 16, 0, 0, 54);
  plain.u16(0x7FFF).u16(0);
  TBmpGraphic d;
  Load(d, plain.v);
  EXPECT_EQ(d.GetPixel(0, 0), 0xFFFFFFu);

  test::Bytes indexed = WinBmp(40, 1, -2, 8, 0, 2, 54 + 8);
  indexed.u8({0, 0, 0, 0, 7, 8, 9, 0}).u8({1, 0, 0, 0, 0, 0, 0, 0});
  TBmpGraphic e;
  Load(e, indexed.v);
  ASSERT_EQ(e.ImageFormat(), dfColor256);
  EXPECT_EQ(e.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(e.GetPixel(0, 0), 0x090807u);
}

// ---- PCX -------------------------------------------------------------------

test::Bytes PcxHeader(uint8_t bitsPerPlane, uint8_t planes, uint16_t w, uint16_t h, uint16_t bpl,
                      std::vector<uint8_t> palette16 = {}) {
  test::Bytes b;
  b.u8({10, 5, 1, bitsPerPlane}).u16(0).u16(0).u16(static_cast<uint16_t>(w - 1)).u16(static_cast<uint16_t>(h - 1));
  b.u16(200).u16(100);
  palette16.resize(48, 0);
  b.add(palette16).u8({0, planes}).u16(bpl).u16(1).fill(58);
  return b;
}

TEST(PcxVariants, OneBitIsBlackAndWhiteWhateverTheHeaderSays) {
  std::vector<uint8_t> whiteFirst = {255, 255, 255, 0, 0, 0};
  test::Bytes b = PcxHeader(1, 1, 8, 1, 2, whiteFirst);
  b.u8({0x81, 0});
  TPcxGraphic pic;
  Load(pic, b.v);
  ASSERT_EQ(pic.ImageFormat(), dfBlackWhite);
  EXPECT_EQ(pic.Palette().Entries[0], (TRGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(pic.Palette().Entries[1], (TRGBQuad{255, 255, 255, 0}));
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(pic.XDensity(), 200);
  EXPECT_EQ(pic.YDensity(), 100);
}

TEST(PcxVariants, PlanarFourBitTakesBitKFromPlaneK) {
  std::vector<uint8_t> pal;
  for (int i = 0; i < 16; ++i) pal.insert(pal.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
  test::Bytes b = PcxHeader(1, 4, 3, 1, 2, pal);
  // pixel 0: planes 0 and 2 -> 5; pixel 1: plane 3 -> 8; pixel 2: all -> 15
  b.u8({0xA0, 0}).u8({0x20, 0}).u8({0xA0, 0}).u8({0x60, 0});
  TPcxGraphic pic;
  Load(pic, b.v);
  ASSERT_EQ(pic.ImageFormat(), dfColor16);
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{5, 8, 15}));
  EXPECT_EQ(pic.GetPixel(1, 0), 0x081018u);
}

TEST(PcxVariants, FourBitSinglePlaneAndOldVersions) {
  for (const uint8_t version : {0, 2, 3, 5}) {
    SCOPED_TRACE(int{version});
    test::Bytes b = PcxHeader(4, 1, 3, 1, 2);
    b.v[1] = version;
    b.u8({0x12, 0x30});
    TPcxGraphic pic;
    Load(pic, b.v);
    EXPECT_EQ(Indices(pic, 0), (std::vector<int>{1, 2, 3}));
  }
}

TEST(PcxVariants, BytesPerLineLargerThanTheRowAreDecodedAndDropped) {
  test::Bytes b = PcxHeader(8, 1, 2, 2, 5);
  b.u8({1, 2, 0xC3, 9}).u8({3, 4, 0xC3, 9}).u8({12}).fill(768);
  TPcxGraphic pic;
  Load(pic, b.v);
  EXPECT_EQ(Indices(pic, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(Indices(pic, 1), (std::vector<int>{3, 4}));
}

// ---- TGA -------------------------------------------------------------------

test::Bytes TgaHeader(uint8_t mapType, uint8_t type, uint16_t first, uint16_t len, uint8_t entry, uint16_t w,
                      uint16_t h, uint8_t bits, uint8_t desc, uint8_t idLength = 0) {
  test::Bytes b;
  b.u8({idLength, mapType, type}).u16(first).u16(len).u8({entry}).u16(0).u16(0).u16(w).u16(h).u8({bits, desc});
  b.fill(idLength, 0x55);
  return b;
}

// A 3x2 picture in every depth, raw and run-length, bottom first and top first, must
// read the same.
TEST(TgaVariants, RunLengthAndTopFirstDecodeLikeTheirRawTwin) {
  for (const int bits : {8, 16, 24, 32}) {
    const int bytes = bits / 8;
    auto pixel = [&](int i) {  // the i-th pixel in file order, bottom row first
      std::vector<uint8_t> p(bytes);
      for (int k = 0; k < bytes; ++k) p[k] = static_cast<uint8_t>(i < 2 ? 0x21 : 0x40 + i * 8 + k);
      return p;
    };
    const uint8_t type = bits == 8 ? 3 : 2;
    test::Bytes raw = TgaHeader(0, type, 0, 0, 0, 3, 2, static_cast<uint8_t>(bits), 0);
    for (int i = 0; i < 6; ++i) raw.add(pixel(i));
    // Run-length: a run of the two equal pixels, then raw packets across the row end.
    test::Bytes rle = TgaHeader(0, static_cast<uint8_t>(type + 8), 0, 0, 0, 3, 2, static_cast<uint8_t>(bits), 0);
    rle.u8({0x81}).add(pixel(0)).u8({3});
    for (int i = 2; i < 6; ++i) rle.add(pixel(i));
    // Top first: the same rows in the other order.
    test::Bytes top = TgaHeader(0, type, 0, 0, 0, 3, 2, static_cast<uint8_t>(bits), 0x20, 3);
    for (int i = 3; i < 6; ++i) top.add(pixel(i));
    for (int i = 0; i < 3; ++i) top.add(pixel(i));
    TTgaGraphic a, b, c;
    Load(a, raw.v);
    Load(b, rle.v);
    Load(c, top.v);
    SCOPED_TRACE(bits);
    ASSERT_EQ(a.ImageFormat(), bits == 8 ? dfColor256 : dfTrueColor);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(b.GetPixel(x, y), a.GetPixel(x, y));
        EXPECT_EQ(c.GetPixel(x, y), a.GetPixel(x, y));
      }
    if (bits >= 24) {
      EXPECT_EQ(a.GetPixel(0, 0), 0x5A5958u);  // pixel 3, top-left; 32 bits drop the fourth byte
    }
  }
}

TEST(TgaVariants, SixteenBitPixelsSpreadFiveBitsPerChannel) {
  test::Bytes b = TgaHeader(0, 2, 0, 0, 0, 2, 1, 16, 0);
  b.u16(0x7FFF).u16(0x7C00);
  TTgaGraphic pic;
  Load(pic, b.v);
  EXPECT_EQ(pic.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.GetPixel(1, 0), 0xFF0000u);
}

TEST(TgaVariants, MappedFilesFillSlotsFromTheFirstEntryAndGrayFilesGetARamp) {
  test::Bytes b = TgaHeader(1, 1, 2, 2, 24, 2, 1, 8, 0, 2);
  b.u8({1, 2, 3, 4, 5, 6}).u8({3, 0});
  TTgaGraphic pic;
  Load(pic, b.v);
  ASSERT_EQ(pic.ImageFormat(), dfColor256);
  EXPECT_EQ(pic.Palette().Entries[2], (TRGBQuad{1, 2, 3, 0}));
  EXPECT_EQ(pic.Palette().Entries[3], (TRGBQuad{4, 5, 6, 0}));
  EXPECT_EQ(pic.Palette().Entries[1], (TRGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(pic.GetPixel(0, 0), 0x060504u);

  // A map on a grey file is skipped over (15-bit entries take two bytes).
  test::Bytes g = TgaHeader(1, 3, 0, 3, 15, 2, 1, 8, 0);
  g.fill(6, 0xEE).u8({7, 200});
  TTgaGraphic gray;
  Load(gray, g.v);
  EXPECT_EQ(gray.GetPixel(0, 0), 0x070707u);
  EXPECT_EQ(gray.GetPixel(1, 0), 0xC8C8C8u);
}

}  // namespace
}  // namespace kelvra
