// Variants other programs write that the readers once refused or showed wrongly: TGA
// colour maps of any entry size, 16-bit indices, grey with alpha, right-to-left rows and
// five-bit channels; BMP run-length data under 108 and 124-byte headers, bit fields of
// any width, and packed DIBs without the file header.
#include <gtest/gtest.h>

#include "codec_fixtures.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/codecs/tga_graphic.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {
namespace {

using test::Load;

// A colour as GetPixel gives it.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// ---- TGA -------------------------------------------------------------------

test::Bytes Tga(uint8_t mapType, uint8_t type, uint16_t first, uint16_t len, uint8_t entry, uint16_t w, uint16_t h,
                uint8_t bits, uint8_t desc) {
  test::Bytes b;
  b.u8({0, mapType, type}).u16(first).u16(len).u8({entry}).u32(0).u16(w).u16(h).u8({bits, desc});
  return b;
}

// One map entry of each size for red 31, green 16, blue 0 in five bits: 255, 132, 0.
void PutEntry(test::Bytes& b, int entryBits) {
  switch (entryBits) {
    case 15: b.u16(31 << 10 | 16 << 5); break;
    case 16: b.u16(0x8000 | 31 << 10 | 16 << 5); break;
    case 24: b.u8({0, 132, 255}); break;
    default: b.u8({0, 132, 255, 0x40}); break;
  }
}

TEST(ForeignTga, ColourMapsOfEveryEntrySizeGiveTheSamePalette) {
  for (const int entry : {15, 16, 24, 32}) {
    SCOPED_TRACE(entry);
    // Two entries from slot 1: black, then the colour; the pixels use slot 2 and slot 1.
    test::Bytes b = Tga(1, 1, 1, 2, static_cast<uint8_t>(entry), 2, 1, 8, 0);
    if (entry <= 16) b.u16(0); else b.fill(static_cast<size_t>(entry / 8));
    PutEntry(b, entry);
    b.u8({2, 1});
    TTgaGraphic pic;
    Load(pic, b.v);
    ASSERT_EQ(pic.ImageFormat(), dfColor256);
    EXPECT_EQ(pic.Palette().Entries[2], (TRGBQuad{0, 132, 255, 0}));
    EXPECT_EQ(pic.GetPixel(0, 0), Rgb(255, 132, 0));
    EXPECT_EQ(pic.GetPixel(1, 0), 0u);
  }
}

TEST(ForeignTga, SixteenBitIndicesLookUpAMapLargerThan256Entries) {
  for (const uint8_t type : {1, 9}) {
    SCOPED_TRACE(int{type});
    // 300 entries from entry 10: entry 10 + i is (i % 256, 7, 1).
    test::Bytes b = Tga(1, type, 10, 300, 24, 4, 1, 16, 0);
    for (int i = 0; i < 300; ++i) b.u8({1, 7, i % 256});
    const uint16_t pixels[] = {10, 309, 5, 310};  // first, last, before the map, after it
    if (type == 9) b.u8({3});  // one raw packet of four
    for (const uint16_t p : pixels) b.u16(p);
    TTgaGraphic pic;
    Load(pic, b.v);
    ASSERT_EQ(pic.ImageFormat(), dfTrueColor);
    EXPECT_EQ(pic.GetPixel(0, 0), Rgb(0, 7, 1));
    EXPECT_EQ(pic.GetPixel(1, 0), Rgb(299 % 256, 7, 1));
    EXPECT_EQ(pic.GetPixel(2, 0), 0u);  // indices outside the map are black
    EXPECT_EQ(pic.GetPixel(3, 0), 0u);
  }
}

TEST(ForeignTga, GreyWithAlphaKeepsTheGreyLevel) {
  for (const uint8_t type : {3, 11}) {
    SCOPED_TRACE(int{type});
    test::Bytes b = Tga(0, type, 0, 0, 0, 3, 1, 16, 0x08);
    if (type == 11) b.u8({0x81, 40, 255, 0x00, 200, 0});  // a run of two, then one raw
    else b.u8({40, 255, 200, 0, 7, 128});
    TTgaGraphic pic;
    Load(pic, b.v);
    ASSERT_EQ(pic.ImageFormat(), dfColor256);
    const int expected[] = {40, type == 11 ? 40 : 200, type == 11 ? 200 : 7};
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pic.GetPixel(x, 0), Rgb(expected[x], expected[x], expected[x])) << x;
  }
}

// Pixels come right to left when descriptor bit 4 is set, in every depth and with rows
// either way up.
TEST(ForeignTga, RightToLeftRowsAreMirrored) {
  for (const int bits : {8, 16, 24, 32})
    for (const bool topFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << (topFirst ? " top first" : " bottom first"));
      const int bytes = bits / 8;
      // File pixel i: 8 bits are grey level 10 * (i + 1); deeper ones are a grey of
      // five-bit level 2 * (i + 1), spelled out per depth.
      auto level = [&](int i) { return bits == 8 ? 10 * (i + 1) : ((2 * (i + 1)) << 3) | ((2 * (i + 1)) >> 2); };
      test::Bytes b = Tga(0, bits == 8 ? 3 : 2, 0, 0, 0, 2, 2, static_cast<uint8_t>(bits),
                          static_cast<uint8_t>(0x10 | (topFirst ? 0x20 : 0)));
      for (int i = 0; i < 4; ++i) {
        const int v = 2 * (i + 1);
        if (bits == 16) b.u16(static_cast<uint16_t>(v << 10 | v << 5 | v));
        else b.fill(static_cast<size_t>(bytes), static_cast<uint8_t>(level(i)));
      }
      TTgaGraphic pic;
      Load(pic, b.v);
      // File order fills the first row from the right, then the second.
      const int firstRow = topFirst ? 0 : 1, secondRow = 1 - firstRow;
      const int at[2][2] = {{1, 0}, {3, 2}};  // [file row][x] -> file pixel
      for (int x = 0; x < 2; ++x) {
        const int l0 = level(at[0][x]), l1 = level(at[1][x]);
        EXPECT_EQ(pic.GetPixel(x, firstRow), Rgb(l0, l0, l0)) << x;
        EXPECT_EQ(pic.GetPixel(x, secondRow), Rgb(l1, l1, l1)) << x;
      }
    }
}

TEST(ForeignTga, FiveBitChannelsReachTheFullRange) {
  const struct {
    uint16_t pixel;
    uint32_t colour;
  } cases[] = {
      {0x7FFF, Rgb(255, 255, 255)}, {0x7C00, Rgb(255, 0, 0)}, {0x03E0, Rgb(0, 255, 0)},
      {0x001F, Rgb(0, 0, 255)},     {0x4210, Rgb(132, 132, 132)}, {0x0421, Rgb(8, 8, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel);
    test::Bytes b = Tga(0, 2, 0, 0, 0, 1, 1, 16, 0);
    b.u16(c.pixel);
    TTgaGraphic pic;
    Load(pic, b.v);
    EXPECT_EQ(pic.GetPixel(0, 0), c.colour);
  }
}

// ---- BMP -------------------------------------------------------------------

// An info header of infoSize bytes; masks (red, green, blue, alpha) go inside it when
// it has room, after it otherwise.
test::Bytes InfoHeader(uint32_t infoSize, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                       uint32_t colors = 0, std::vector<uint32_t> masks = {}) {
  test::Bytes ih;
  ih.u32(infoSize).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h)).u16(1).u16(bits);
  ih.u32(compression).u32(0).u32(2835).u32(2835).u32(colors).u32(0);
  if (!masks.empty() && infoSize > 40) {
    for (const uint32_t m : masks) ih.u32(m);
    ih.v.resize(infoSize, 0);
  } else {
    ih.v.resize(infoSize, 0);
    for (const uint32_t m : masks) ih.u32(m);
  }
  return ih;
}

test::Bytes WithFileHeader(const test::Bytes& dib, size_t offBits) {
  test::Bytes b;
  b.u8({'B', 'M'}).u32(static_cast<uint32_t>(14 + dib.size())).u32(0).u32(static_cast<uint32_t>(offBits));
  return b.add(dib.v);
}

TEST(ForeignBmp, RunLengthDataReadsTheSameUnderEveryWindowsHeader) {
  const struct {
    uint16_t bits;
    uint32_t compression;
    // 5 x 2: bottom row 1 1 as a run, 1 2 3 as literal pixels; top row 4 4, a delta over
    // two pixels, 5
    std::vector<uint8_t> data;
  } kinds[] = {
      {8, 1, {2, 1, 0, 3, 1, 2, 3, 0, 0, 0, 2, 4, 0, 2, 2, 0, 1, 5, 0, 1}},
      {4, 2, {2, 0x11, 0, 3, 0x12, 0x30, 0, 0, 2, 0x44, 0, 2, 2, 0, 1, 0x50, 0, 1}},
  };
  for (const auto& k : kinds)
    for (const uint32_t infoSize : {40u, 108u, 124u}) {
      SCOPED_TRACE(testing::Message() << k.bits << " bits, header " << infoSize);
      test::Bytes dib = InfoHeader(infoSize, 5, 2, k.bits, k.compression, 8);
      for (int i = 0; i < 8; ++i) dib.u8({i, i, i, 0});
      const size_t offBits = 14 + dib.size();
      dib.add(k.data);
      TBmpGraphic pic;
      Load(pic, WithFileHeader(dib, offBits).v);
      ASSERT_EQ(DibFormatBits(pic.ImageFormat()), k.bits);
      const int top[] = {4, 4, 0, 0, 5}, bottom[] = {1, 1, 1, 2, 3};
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(pic.GetPixelIndex(x, 0), top[x]) << x;
        EXPECT_EQ(pic.GetPixelIndex(x, 1), bottom[x]) << x;
      }
    }
}

// Each field is scaled by its own width, rounded: v * 255 / (2^width - 1).
TEST(ForeignBmp, BitFieldsOfEveryWidthScaleToTheFullRange) {
  const struct {
    const char* name;
    uint16_t bits;
    uint32_t compression, infoSize;
    std::vector<uint32_t> masks;
    uint32_t pixel;
    uint32_t colour;
  } cases[] = {
      {"4-4-4-4 all set", 16, 3, 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0xFFFF, Rgb(255, 255, 255)},
      {"4-4-4-4 levels", 16, 3, 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x0852, Rgb(136, 85, 34)},
      {"2-3-1", 16, 3, 40, {0x30, 0x0E, 0x01}, 0x1B, Rgb(85, 182, 255)},
      {"5-6-5", 16, 3, 56, {0xF800, 0x07E0, 0x001F, 0}, 0x8210, Rgb(132, 65, 132)},
      {"5-6-5, alpha fields after a 40-byte header", 16, 6, 40, {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF,
       Rgb(255, 255, 255)},
      {"10-10-10", 32, 3, 108, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
       0xC0000000 | 512u << 20 | 1023u << 10 | 1, Rgb(128, 255, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Bytes dib = InfoHeader(c.infoSize, 1, 1, c.bits, c.compression, 0,
                                 c.infoSize == 40 && c.compression == 3
                                     ? std::vector<uint32_t>(c.masks.begin(), c.masks.begin() + 3)
                                     : c.masks);
    const size_t offBits = 14 + dib.size();
    if (c.bits == 16) dib.u16(static_cast<uint16_t>(c.pixel)).u16(0);
    else dib.u32(c.pixel);
    TBmpGraphic pic;
    Load(pic, WithFileHeader(dib, offBits).v);
    ASSERT_EQ(pic.ImageFormat(), dfTrueColor);
    EXPECT_EQ(pic.GetPixel(0, 0), c.colour);
  }
}

// The two colours of a 1-bit picture are the file's, whichever comes first.
TEST(ForeignBmp, OneBitPicturesKeepTheirTwoColours) {
  test::Bytes windows = InfoHeader(40, 3, 1, 1, 0, 2);
  windows.u8({120, 40, 20, 0, 30, 210, 250, 0}).u8({0xA0, 0, 0, 0});  // dark blue, yellow; pixels 1 0 1
  test::Bytes os2;
  os2.u32(12).u16(3).u16(1).u16(1).u16(1).u8({30, 210, 250, 120, 40, 20}).u8({0x40, 0, 0, 0});  // yellow first
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"40-byte header", WithFileHeader(windows, 14 + 40 + 8).v},
      {"OS/2 1.x header", WithFileHeader(os2, 14 + 12 + 6).v},
      {"packed DIB", windows.v},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBmpGraphic pic;
    Load(pic, c.file);
    ASSERT_EQ(pic.ImageFormat(), dfBlackWhite);
    EXPECT_EQ(pic.GetPixel(0, 0), Rgb(250, 210, 30));
    EXPECT_EQ(pic.GetPixel(1, 0), Rgb(20, 40, 120));
    EXPECT_EQ(pic.GetPixel(2, 0), Rgb(250, 210, 30));
  }
}

// The clipboard's form: no "BM" header; masks or colour table follow the info header.
std::vector<uint8_t> PackedFields32() {
  test::Bytes dib = InfoHeader(40, 2, 2, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF});
  dib.u32(0x102030).u32(0x405060).u32(0x708090).u32(0xA0B0C0);  // bottom row first
  return dib.v;
}

TEST(ForeignBmp, PackedDibsWithoutTheFileHeaderRead) {
  test::Bytes indexed = InfoHeader(40, 3, 1, 8, 0, 2);
  indexed.u8({1, 2, 3, 0, 4, 5, 6, 0}).u8({1, 0, 1, 0});
  test::Bytes fieldsV5 = InfoHeader(124, 1, -2, 16, 3, 0, {0xF800, 0x07E0, 0x001F, 0});
  fieldsV5.u16(0xF800).u16(0).u16(0x001F).u16(0);  // top row first
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    int w, h;
    uint32_t topLeft, bottomRight;
  } cases[] = {
      {"32-bit bit fields", PackedFields32(), 2, 2, Rgb(0x70, 0x80, 0x90), Rgb(0x40, 0x50, 0x60)},
      {"8 bits with a colour table", indexed.v, 3, 1, Rgb(6, 5, 4), Rgb(6, 5, 4)},
      {"16-bit fields in a 124-byte header, top-down", fieldsV5.v, 1, 2, Rgb(255, 0, 0), Rgb(0, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBmpGraphic pic;
    Load(pic, c.file);
    ASSERT_EQ(pic.Width(), c.w);
    ASSERT_EQ(pic.Height(), c.h);
    EXPECT_EQ(pic.GetPixel(0, 0), c.topLeft);
    EXPECT_EQ(pic.GetPixel(c.w - 1, c.h - 1), c.bottomRight);
    EXPECT_EQ(pic.XDensity(), 72);
  }
}

class ForeignFilesByContents : public ::testing::Test {
 protected:
  void SetUp() override {
    ImgInit();
    ASSERT_NE(RegisterCodecReaders(), 0);
  }
  void TearDown() override { ImgShutdown(); }
};

// Without a telling name the contents pick the reader.
TEST_F(ForeignFilesByContents, PackedDibsAndTheNewTgaKindsAreRecognised) {
  test::Bytes mapped15 = Tga(1, 1, 0, 1, 15, 1, 1, 8, 0);
  mapped15.u16(0x7C00).u8({0});
  test::Bytes greyAlpha = Tga(0, 3, 0, 0, 0, 1, 1, 16, 0x08);
  greyAlpha.u8({90, 255});
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* format;
    uint8_t firstByte;  // of the decoded pixels
  } cases[] = {
      {"packed DIB", PackedFields32(), "BMP", 0x30},
      {"TGA with 15-bit map entries", mapped15.v, "TGA", 0},
      {"TGA grey with alpha", greyAlpha.v, "TGA", 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImgHandle h = ImgOpenMem(c.file.data(), c.file.size(), nullptr);
    ASSERT_TRUE(h) << ImgGetStatusText();
    EXPECT_EQ(ImgFormatName(h), c.format);
    EXPECT_EQ(ImgPixels(h).Data[0], c.firstByte);
  }
}

}  // namespace
}  // namespace kelvra
