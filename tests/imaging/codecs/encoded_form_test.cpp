// The bytes the writers produce: PCX header and runs, TGA header and map, BMP layout.
#include <gtest/gtest.h>

#include "codec_fixtures.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"

namespace kelvra {
namespace {

// Writes the picture into a fresh memory stream and returns what was written, so that each test
// checks the file from offset 0.
std::vector<uint8_t> Save(TDibGraphic& pic) {
  TMemoryStream s;
  pic.SaveToStream(s);
  return s.TakeBytes();
}

// Copies n bytes starting at offset from. The iterators are not checked, so from + n must not
// exceed v.size().
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t n) {
  return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n)};
}

TEST(PcxEncoding, EightBitHeaderRunsAndTrailer) {
  TPcxGraphic pic;
  const TPaletteRecord palette = test::OddPalette(256);
  pic.NewImage(5, 1, dfColor256, &palette, 300, 300);
  const uint8_t row[5] = {5, 5, 5, 200, 7};
  std::copy(row, row + 5, pic.ScanLine(0));
  const auto f = Save(pic);
  // The file has a 128-byte header, 6 bytes of encoded pixels, and a 769-byte trailer. The trailer
  // is one mark byte plus 256 three-byte palette entries.
  ASSERT_EQ(f.size(), 128u + 6 + 769);
  // These are the PCX maker byte 10, version 5, run-length encoding 1, and 8 bits per pixel per
  // plane.
  EXPECT_EQ(Slice(f, 0, 4), (std::vector<uint8_t>{10, 5, 1, 8}));
  // The window is inclusive, so Xmax is width - 1 = 4 and Ymax is height - 1 = 0.
  EXPECT_EQ(GetLE16(&f[4]), 0);
  EXPECT_EQ(GetLE16(&f[6]), 0);
  EXPECT_EQ(GetLE16(&f[8]), 4);
  EXPECT_EQ(GetLE16(&f[10]), 0);
  // These are the horizontal and vertical densities given to NewImage.
  EXPECT_EQ(GetLE16(&f[12]), 300);
  EXPECT_EQ(GetLE16(&f[14]), 300);
  // An 8-bit picture leaves the 16-colour header palette zeroed.
  EXPECT_EQ(Slice(f, 16, 48), std::vector<uint8_t>(48, 0));
  // The reserved byte comes first, then a single plane.
  EXPECT_EQ(f[64], 0);
  EXPECT_EQ(f[65], 1);
  EXPECT_EQ(GetLE16(&f[66]), 6);  // five bytes rounded up to even
  // This is the palette-info word.
  EXPECT_EQ(GetLE16(&f[68]), 1);
  // Zero filler pads the header out to 128 bytes.
  EXPECT_EQ(Slice(f, 70, 58), std::vector<uint8_t>(58, 0));
  // three 5s as a run, 200 needs a count byte, 7 alone, the pad byte 0 alone
  EXPECT_EQ(Slice(f, 128, 6), (std::vector<uint8_t>{0xC3, 5, 0xC1, 200, 7, 0}));
  // The mark byte 12 comes between the pixel data and the 768-byte palette.
  EXPECT_EQ(f[134], 12);
  // Palette entries are stored red, green, blue, which is unlike TGA and BMP.
  EXPECT_EQ(Slice(f, 135, 3), (std::vector<uint8_t>{palette.Entries[0].Red, palette.Entries[0].Green,
                                                     palette.Entries[0].Blue}));
  EXPECT_EQ(Slice(f, f.size() - 3, 3), (std::vector<uint8_t>{palette.Entries[255].Red, palette.Entries[255].Green,
                                                              palette.Entries[255].Blue}));
}

TEST(PcxEncoding, RunsStopAt63AndTrueColourRowsComeAsRedGreenBluePlanes) {
  TPcxGraphic pic;
  pic.NewImage(70, 1, dfTrueColor, nullptr, 72, 72);
  for (int x = 0; x < 70; ++x) pic.SetPixel(x, 0, 0x102030);
  const auto f = Save(pic);
  // True colour is written as three 8-bit planes.
  EXPECT_EQ(f[3], 8);
  EXPECT_EQ(f[65], 3);
  // A row of 70 bytes per plane is already even, so no pad byte follows.
  EXPECT_EQ(GetLE16(&f[66]), 70);
  const std::vector<uint8_t> data(f.begin() + 128, f.end());
  // A run holds at most 63 bytes, so each plane's 70 bytes become 0xFF (0xC0 | 63) and 0xC7 (seven
  // more). The planes come in the order red 0x10, green 0x20, blue 0x30.
  EXPECT_EQ(data, (std::vector<uint8_t>{0xFF, 0x10, 0xC7, 0x10, 0xFF, 0x20, 0xC7, 0x20, 0xFF, 0x30, 0xC7, 0x30}));
}

TEST(PcxEncoding, FourBitPicturesCarryTheirPaletteInTheHeaderAndOneBitOnesNone) {
  TPcxGraphic pic;
  const TPaletteRecord palette = test::OddPalette(16);
  pic.NewImage(3, 1, dfColor16, &palette, 0, 0);
  auto f = Save(pic);
  EXPECT_EQ(f[3], 4);
  EXPECT_EQ(f[65], 1);
  // Three 4-bit pixels take 12 bits, so they are rounded up to 2 bytes.
  EXPECT_EQ(GetLE16(&f[66]), 2);
  // The 16 entries sit in the header at offset 16, three bytes each in red, green, blue order.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(Slice(f, 16 + 3 * i, 3),
              (std::vector<uint8_t>{palette.Entries[i].Red, palette.Entries[i].Green, palette.Entries[i].Blue}));
  // NewImage replaces the picture held by the same object.
  pic.NewImage(3, 1, dfBlackWhite, nullptr, 0, 0);
  f = Save(pic);
  EXPECT_EQ(f[3], 1);
  // A one-bit picture puts nothing in the header palette.
  EXPECT_EQ(Slice(f, 16, 48), std::vector<uint8_t>(48, 0));
  EXPECT_EQ(Slice(f, 128, f.size() - 128), (std::vector<uint8_t>{0xC2, 0}));  // the row and its pad byte
}

TEST(PcxEncoding, DensitiesAreInTheHeaderAndTheStreamIsLeftAtItsEnd) {
  TPcxGraphic pic;
  pic.NewImage(2, 2, dfTrueColor, nullptr, 300, 150);
  TMemoryStream s;
  s.WriteExact(std::vector<uint8_t>{0xAA, 0xBB});
  pic.SaveToStream(s);
  // The writer appends at the current position and leaves the stream at its end. Because of this,
  // the header fields below are read 2 bytes further on, past the two bytes written first.
  EXPECT_EQ(s.Position(), s.Size());
  const auto f = s.TakeBytes();
  EXPECT_EQ(GetLE16(&f[2 + 12]), 300);
  EXPECT_EQ(GetLE16(&f[2 + 14]), 150);
}

TEST(TgaEncoding, EightBitHeaderMapAndBottomFirstRows) {
  TTgaGraphic pic;
  const TPaletteRecord palette = test::OddPalette(256);
  pic.NewImage(3, 2, dfColor256, &palette, 0, 0);
  pic.SetPixelIndex(0, 0, 1);  // top row
  pic.SetPixelIndex(2, 1, 9);  // bottom row
  const auto f = Save(pic);
  ASSERT_EQ(f.size(), 18u + 768 + 6);
  // The header holds map type 1, image type 1, first entry 0, and length 256 as 0,1 little-endian.
  // It then holds 24-bit entries, origin 0,0, width 3, height 2, 8 bits, and descriptor 0.
  EXPECT_EQ(Slice(f, 0, 18), (std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0}));
  // Map entries are stored blue, green, red.
  EXPECT_EQ(Slice(f, 18 + 3 * 9, 3),
            (std::vector<uint8_t>{palette.Entries[9].Blue, palette.Entries[9].Green, palette.Entries[9].Red}));
  // Descriptor 0 puts the bottom row first, so the file holds 0 0 9 and then 1 0 0.
  EXPECT_EQ(Slice(f, 18 + 768, 6), (std::vector<uint8_t>{0, 0, 9, 1, 0, 0}));
}

TEST(TgaEncoding, TrueColourHeaderAndUnpaddedRows) {
  TTgaGraphic pic;
  pic.NewImage(1, 2, dfTrueColor, nullptr, 0, 0);
  pic.SetPixel(0, 0, 0x112233);
  pic.SetPixel(0, 1, 0x445566);
  const auto f = Save(pic);
  // Type 2 has no map. The bottom pixel 0x445566 comes first, in blue-green-red order, with no row
  // padding.
  EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0,  //
                                     0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
}

TEST(TgaEncoding, SixteenColoursAndBlackAndWhiteAreRefused) {
  for (const TDibFormat format : {dfBlackWhite, dfGray16, dfColor16}) {
    TTgaGraphic pic;
    pic.NewImage(2, 2, format, nullptr, 0, 0);
    TMemoryStream s;
    try {
      pic.SaveToStream(s);
      ADD_FAILURE() << "format " << format << " was written";
    } catch (const EGbmError& e) {
      EXPECT_STREQ(e.what(), "TGA image must have 256 colors or true color");
    }
    // The error is raised before any byte reaches the stream.
    EXPECT_EQ(s.Size(), 0u);
  }
}

TEST(BmpEncoding, FileHeaderInfoHeaderPaletteAndRowsAsStored) {
  TBmpGraphic pic;
  const TPaletteRecord palette = test::OddPalette(4);
  pic.NewImage(3, 2, dfColor256, &palette, 300, 72);
  pic.SetPixelIndex(0, 0, 3);
  pic.SetPixelIndex(2, 1, 2);
  const auto f = Save(pic);
  test::Bytes want;
  // The file size is 78, and the pixels start at 70: a 14-byte file header, a 40-byte info header,
  // and 16 bytes of palette.
  want.u8({'B', 'M'}).u32(54 + 16 + 8).u16(0).u16(0).u32(54 + 16);
  // The image size is 8, for two 3-byte rows padded to 4. Densities are in pixels per metre:
  // 300/0.0254 gives 11811 and 72/0.0254 rounds to 2835. Only the palette's 4 colours are counted
  // and written.
  want.u32(40).u32(3).u32(2).u16(1).u16(8).u32(0).u32(8).u32(11811).u32(2835).u32(4).u32(0);
  for (int i = 0; i < 4; ++i)
    want.u8({palette.Entries[i].Blue, palette.Entries[i].Green, palette.Entries[i].Red, 0});
  want.u8({0, 0, 2, 0, 3, 0, 0, 0});  // bottom row first, padded to 4
  EXPECT_EQ(f, want.v);
}

TEST(BmpEncoding, TrueColourHasNoPalette) {
  TBmpGraphic pic;
  pic.NewImage(1, 1, dfTrueColor, nullptr, 96, 96);
  pic.SetPixel(0, 0, 0xABCDEF);
  const auto f = Save(pic);
  ASSERT_EQ(f.size(), 58u);
  // With no palette, the pixels start right after the 54 header bytes, and the colours-used field
  // is 0.
  EXPECT_EQ(GetLE32(&f[10]), 54u);
  EXPECT_EQ(GetLE32(&f[46]), 0u);
  // The pixel is stored blue, green, red, and the row is padded to 4 bytes.
  EXPECT_EQ(Slice(f, 54, 4), (std::vector<uint8_t>{0xEF, 0xCD, 0xAB, 0}));
}

}  // namespace
}  // namespace kelvra
