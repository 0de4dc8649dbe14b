/*
 * Tests the PNG codec TPngGraphic in both directions. Fixture files built with libpng by MakePng
 * are decoded through Decode and checked for DIB format, pixel values, palette, resolution, header
 * fields and the flattening of transparency. Pictures written by Save are picked apart with
 * FindChunk to check their IHDR, PLTE, gAMA, pHYs and zlib bytes, and are read back for round
 * trips. Hand-built and damaged files check the exact exception texts. IgnoreFileBackground and
 * BackgroundColor must be set on the object before it decodes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <zlib.h>

#include "imaging/png/png_graphic.h"
#include "platform/atomic_file.h"
#include "png_tiff_fixtures.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::Fill;
using test::Save;
using test::Bytes;
using test::MakePng;
using test::PngLayout;

// Short names for the five PNG colour types used by the cases.
constexpr int kGray = PNG_COLOR_TYPE_GRAY, kPalette = PNG_COLOR_TYPE_PALETTE, kRgb = PNG_COLOR_TYPE_RGB,
              kGrayAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, kRgba = PNG_COLOR_TYPE_RGB_ALPHA;

// MakePng takes each row's length as pixels.size() / height, so pixels must hold exactly height
// packed rows.
PngLayout LayoutOf(uint32_t width, uint32_t height, int depth, int colorType, Bytes pixels) {
  PngLayout s;
  s.width = width;
  s.height = height;
  s.bitDepth = depth;
  s.colorType = colorType;
  s.pixels = std::move(pixels);
  return s;
}

// Reads through a view of the bytes, so the file must outlive the call.
void Decode(TPngGraphic& png, const Bytes& file) {
  TMemoryStream in = TMemoryStream::View(file);
  png.ReadImage(in, 1);
}

// Every pixel, row by row: indices for palette formats, 0xRRGGBB colours otherwise.
std::vector<uint32_t> Pixels(const TDibGraphic& picture, bool indices) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      out.push_back(indices ? static_cast<uint32_t>(picture.GetPixelIndex(x, y)) : picture.GetPixel(x, y));
  return out;
}

// expected holds palette indices when indices is true and 0xRRGGBB colours otherwise, matching
// Pixels.
struct DecodeCase {
  const char* name;
  PngLayout layout;
  TDibFormat format;
  bool indices;
  std::vector<uint32_t> expected;
};

TEST(PngRead, EachDepthAndColourTypeBecomesItsFormatWithKnownPixels) {
  const std::vector<png_color> four = {{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {255, 255, 255}};
  // 0x40 is 01000000, so the pixels are index 0 (red) then index 1 (blue).
  PngLayout palette1 = LayoutOf(2, 1, 1, kPalette, {0x40});
  palette1.palette = {{255, 0, 0}, {0, 0, 255}};
  // 0x1B is 00 01 10 11: indices 0, 1, 2 and 3.
  PngLayout palette2 = LayoutOf(4, 1, 2, kPalette, {0x1B});
  palette2.palette = four;
  // 0x21 gives indices 2 and 1, which are 0xC86400 and 0x28323C.
  PngLayout palette4 = LayoutOf(2, 1, 4, kPalette, {0x21});
  palette4.palette = four;
  PngLayout palette8 = LayoutOf(2, 1, 8, kPalette, {2, 0});
  palette8.palette = {four[0], four[1], four[2]};
  // Counting bytes make the Adam7 de-interlace easy to check: the pixels must come back in plain
  // row order.
  PngLayout interlaced = LayoutOf(3, 3, 8, kRgb, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24, 25, 26, 27});
  interlaced.interlaced = true;
  // There are two bytes per row. Row 0 (0x1B 0x40) gives 0,1,2,3,1 and row 1 (0xE4 0x00) gives
  // 3,2,1,0,0. Grey at 2 bits is scaled ×5 to the 16 grey levels, so the rows become 0,5,10,15,5
  // and 15,10,5,0,0.
  PngLayout interlaced2 = LayoutOf(5, 2, 2, kGray, {0x1B, 0x40, 0xE4, 0x00});
  interlaced2.interlaced = true;
  // 1-bit grey maps bits straight to indices (0xB0 → 1,0,1,1,0,0,0,0). 4-bit grey is kept as is
  // (0x3C → 3,12), while 2-bit grey is multiplied by 5. 2-bit palette indices are not scaled.
  // 16-bit samples keep only their high byte, so 0x1299,0x3499,0x5699 becomes 0x123456.
  const DecodeCase cases[] = {
      {"grey 1", LayoutOf(8, 1, 1, kGray, {0xB0}), dfBlackWhite, true, {1, 0, 1, 1, 0, 0, 0, 0}},
      {"grey 2 times 5", LayoutOf(4, 1, 2, kGray, {0x1B}), dfGray16, true, {0, 5, 10, 15}},
      {"grey 2 interlaced", interlaced2, dfGray16, true, {0, 5, 10, 15, 5, 15, 10, 5, 0, 0}},
      {"grey 4", LayoutOf(2, 1, 4, kGray, {0x3C}), dfGray16, true, {3, 12}},
      {"grey 8", LayoutOf(3, 1, 8, kGray, {0, 128, 255}), dfGray256, true, {0, 128, 255}},
      {"grey 16 keeps the high byte", LayoutOf(2, 1, 16, kGray, {0x12, 0x34, 0xFE, 0xDC}), dfGray256, true, {0x12, 0xFE}},
      {"palette 1", palette1, dfBlackWhite, false, {0xFF0000, 0x0000FF}},
      {"palette 2 not times 5", palette2, dfColor16, true, {0, 1, 2, 3}},
      {"palette 4", palette4, dfColor16, false, {0xC86400, 0x28323C}},
      {"palette 8", palette8, dfColor256, true, {2, 0}},
      {"rgb 8", LayoutOf(2, 1, 8, kRgb, {1, 2, 3, 250, 251, 252}), dfTrueColor, false, {0x010203, 0xFAFBFC}},
      {"rgb 16", LayoutOf(1, 1, 16, kRgb, {0x12, 0x99, 0x34, 0x99, 0x56, 0x99}), dfTrueColor, false, {0x123456}},
      {"rgb interlaced", interlaced, dfTrueColor, false,
       {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415, 0x161718, 0x191A1B}},
      {"grey alpha opaque", LayoutOf(2, 1, 8, kGrayAlpha, {77, 255, 200, 255}), dfGray256, true, {77, 200}},
      {"rgba opaque", LayoutOf(1, 1, 8, kRgba, {9, 8, 7, 255}), dfTrueColor, false, {0x090807}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPngGraphic png;
    Decode(png, MakePng(c.layout));
    EXPECT_EQ(png.ImageFormat(), c.format);
    EXPECT_EQ(Pixels(png, c.indices), c.expected);
  }
}

// The file's R,G,B entries become TRGBQuad in blue, green, red order, so {40,50,60} is stored as
// {60,50,40,0}. Count is the file's 3 entries, not the 16 a 4-bit image could index.
TEST(PngRead, FilePaletteBecomesThePaletteRecordInDibOrder) {
  PngLayout s = LayoutOf(2, 1, 4, kPalette, {0x10});
  s.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  TPngGraphic png;
  Decode(png, MakePng(s));
  ASSERT_EQ(png.Palette().Count, 3);
  EXPECT_EQ(png.Palette().Version, 0x0300);
  EXPECT_EQ(png.Palette().Entries[1], (TRGBQuad{60, 50, 40, 0}));
  EXPECT_EQ(png.Palette().Entries[2], (TRGBQuad{90, 80, 70, 0}));
}

struct BackgroundCase {
  const char* name;
  PngLayout layout;
  bool ignoreFile;
  // Example: 0xFF8040 is red 0x40, green 0x80, blue 0xFF, which Pixels reports as 0x4080FF.
  uint32_t backgroundColor;  // Windows colour 0x00BBGGRR
  std::vector<uint32_t> expected;
};

TEST(PngRead, TransparencyIsFlattenedOntoTheFileBackgroundOrBackgroundColor) {
  const PngLayout rgba = LayoutOf(2, 1, 8, kRgba, {10, 20, 30, 255, 99, 99, 99, 0});
  PngLayout rgbaBkgd = rgba;
  // png_color_16 is {index, red, green, blue, gray}; only the fields for the file's colour type
  // matter.
  rgbaBkgd.background = png_color_16{0, 200, 100, 50, 0};
  // The first pixel is 0x1200,0x3400,0x5600 at full alpha and reduces to 0x123456. The second has
  // alpha 0 and takes the background.
  PngLayout rgba16 = LayoutOf(2, 1, 16, kRgba, {0x12, 0, 0x34, 0, 0x56, 0, 0xFF, 0xFF, 1, 1, 1, 1, 1, 1, 0, 0});
  PngLayout greyAlpha = LayoutOf(2, 1, 8, kGrayAlpha, {77, 255, 1, 0});
  PngLayout greyAlphaBkgd = greyAlpha;
  // A grey background of 33 becomes 0x212121.
  greyAlphaBkgd.background = png_color_16{0, 0, 0, 0, 33};
  PngLayout palette = LayoutOf(2, 1, 8, kPalette, {0, 1});
  palette.palette = {{1, 2, 3}, {4, 5, 6}};
  palette.trnsAlpha = {255, 0};
  PngLayout paletteBkgd = palette;
  paletteBkgd.palette.push_back({7, 8, 9});
  // bKGD picks palette entry 2, so the clear pixel takes {7,8,9} = 0x070809 instead of
  // BackgroundColor.
  paletteBkgd.background = png_color_16{2, 0, 0, 0, 0};
  PngLayout grey = LayoutOf(2, 1, 8, kGray, {7, 8});
  // Only the grey value 7 is transparent: the first pixel takes the background and 8 stays
  // 0x080808.
  grey.trnsColor = png_color_16{0, 0, 0, 0, 7};
  // 0xD0 is 11 01 in its top bits, giving 3 (transparent) then 1. The value 1 is scaled ×85 to
  // 0x55, hence 0x555555.
  PngLayout grey2 = LayoutOf(2, 1, 2, kGray, {0xD0});
  grey2.trnsColor = png_color_16{0, 0, 0, 0, 3};
  PngLayout rgba16Bkgd = rgba16;
  // Each 16-bit channel keeps its high byte: 0xAB, 0x12, 0xFF → 0xAB12FF.
  rgba16Bkgd.background = png_color_16{0, 0xABCD, 0x1200, 0xFFFF, 0};
  PngLayout grey2Bkgd = grey2;
  // A background grey of 2 at 2 bits scales to 2·85 = 170 = 0xAA.
  grey2Bkgd.background = png_color_16{0, 0, 0, 0, 2};
  PngLayout grey16 = LayoutOf(2, 1, 16, kGray, {0x12, 0x34, 0x56, 0x78});
  // 0x5678 is the transparent sample: the second pixel takes the background and 0x1234 reduces to
  // 0x12. The 16-bit bKGD 0x9ABC likewise gives 0x9A.
  grey16.trnsColor = png_color_16{0, 0, 0, 0, 0x5678};
  PngLayout grey16Bkgd = grey16;
  grey16Bkgd.background = png_color_16{0, 0, 0, 0, 0x9ABC};
  PngLayout rgb = LayoutOf(2, 1, 8, kRgb, {1, 2, 3, 4, 5, 6});
  // The first pixel matches the tRNS colour exactly, so it takes BackgroundColor 0x0000FF,
  // reported as 0xFF0000.
  rgb.trnsColor = png_color_16{0, 1, 2, 3, 0};
  // Palette entries are colours of 8 bits whatever the depth of the indices.
  PngLayout palette4 = LayoutOf(2, 1, 4, kPalette, {0x01});
  palette4.palette = {{1, 2, 3}, {4, 5, 6}};
  palette4.trnsAlpha = {255, 0};
  // Index 0 has alpha 128 and index 1 alpha 0. Indices 2 and 3 have no tRNS entry and stay opaque.
  // Onto white, index 0 gives 200·128/255 + 255·127/255 ≈ 100 + 127 = 227 = 0xE3, and likewise
  // 0xB1 and 0x98.
  PngLayout palette2 = LayoutOf(4, 1, 2, kPalette, {0x1B});
  palette2.palette = {{200, 100, 50}, {10, 20, 30}, {0, 0, 0}, {255, 255, 255}};
  palette2.trnsAlpha = {128, 0};
  // Half-covered pixels blend in the stored values whatever the file's gamma.
  PngLayout half = LayoutOf(2, 1, 8, kRgba, {200, 100, 50, 128, 0, 255, 0, 64});
  PngLayout half18 = half, half22 = half;
  half18.gamma = 1 / 1.8;
  half22.gamma = 1 / 2.2;
  const BackgroundCase cases[] = {
      {"rgba onto BackgroundColor", rgba, false, 0xFF8040, {0x0A141E, 0x4080FF}},
      {"rgba onto the file's bKGD", rgbaBkgd, false, 0xFF8040, {0x0A141E, 0xC86432}},
      {"rgba, bKGD ignored", rgbaBkgd, true, 0xFF8040, {0x0A141E, 0x4080FF}},
      {"rgba default black", rgba, false, 0, {0x0A141E, 0}},
      {"rgba 16", rgba16, false, 0x0000FF, {0x123456, 0xFF0000}},
      {"grey alpha onto white", greyAlpha, false, 0xFFFFFF, {0x4D4D4D, 0xFFFFFF}},
      {"grey alpha onto the file's grey", greyAlphaBkgd, false, 0xFFFFFF, {0x4D4D4D, 0x212121}},
      {"palette tRNS", palette, false, 0x332211, {0x010203, 0x112233}},
      {"palette tRNS onto the bKGD entry", paletteBkgd, false, 0x332211, {0x010203, 0x070809}},
      {"grey tRNS", grey, false, 0xC8C8C8, {0xC8C8C8, 0x080808}},
      {"grey 2 tRNS", grey2, false, 0, {0, 0x555555}},
      {"grey 2 tRNS onto white", grey2, false, 0xFFFFFF, {0xFFFFFF, 0x555555}},
      {"grey 2 tRNS onto the file's grey", grey2Bkgd, false, 0xFFFFFF, {0xAAAAAA, 0x555555}},
      {"grey 16 tRNS", grey16, false, 0x808080, {0x121212, 0x808080}},
      {"grey 16 tRNS onto the file's grey", grey16Bkgd, false, 0x808080, {0x121212, 0x9A9A9A}},
      {"rgba 16 onto the file's colour", rgba16Bkgd, false, 0x0000FF, {0x123456, 0xAB12FF}},
      {"rgb tRNS", rgb, false, 0x0000FF, {0xFF0000, 0x040506}},
      {"palette 4 tRNS onto white", palette4, false, 0xFFFFFF, {0x010203, 0xFFFFFF}},
      {"palette 4 tRNS onto a colour", palette4, false, 0x204080, {0x010203, 0x804020}},
      {"palette 2 tRNS half onto white", palette2, false, 0xFFFFFF, {0xE3B198, 0xFFFFFF, 0, 0xFFFFFF}},
      {"half alpha, no gAMA", half, false, 0, {0x643219, 0x004000}},
      {"half alpha, gAMA 1/1.8", half18, false, 0, {0x643219, 0x004000}},
      {"half alpha, gAMA 1/2.2", half22, false, 0, {0x643219, 0x004000}},
      {"half alpha, gAMA 1/1.8, onto white", half18, false, 0xFFFFFF, {0xE3B198, 0xBFFFBF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPngGraphic png;
    // Both settings are read during decoding, so they are set before Decode.
    png.IgnoreFileBackground = c.ignoreFile;
    png.BackgroundColor = c.backgroundColor;
    Decode(png, MakePng(c.layout));
    EXPECT_EQ(Pixels(png, false), c.expected);
  }
}

TEST(PngRead, ResolutionComesFromPixelsPerMetre) {
  struct Case {
    std::optional<png_uint_32> ppm;
    uint16_t dpi;
  };
  // Dots per inch are pixels per metre × 0.0254, rounded: 3780 → 96 and 11811 → 300. A huge value
  // is capped at 65535, and no pHYs chunk gives kScreenDpi.
  for (const Case& c : {Case{std::nullopt, kScreenDpi}, Case{3780, 96}, Case{11811, 300}, Case{2147483647u, 65535}}) {
    PngLayout s = LayoutOf(1, 1, 8, kGray, {0});
    s.pelsPerMeter = c.ppm;
    TPngGraphic png;
    Decode(png, MakePng(s));
    EXPECT_EQ(png.XDensity(), c.dpi);
    EXPECT_EQ(png.YDensity(), c.dpi);
  }
}

TEST(PngRead, HeaderOnlyFillsTheHeaderRecordWithoutDecoding) {
  const auto dir = test::MakeTestDir("png-header");
  struct Case {
    PngLayout layout;
    TPngHeader header;
  };
  PngLayout interlacedPalette = LayoutOf(3, 2, 4, kPalette, {0x01, 0x20, 0x01, 0x20});
  interlacedPalette.palette = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  interlacedPalette.interlaced = true;
  // The expected Bits are 24 for 8-bit RGB, 48 for 16-bit RGB, 24 for 8-bit RGBA and 16 for 16-bit
  // grey with alpha. The palette case checks InterlaceType 1.
  const Case cases[] = {
      {LayoutOf(2, 1, 8, kRgb, Bytes(6)), {2, 1, 24, 2, 0, 0, 0}},
      {LayoutOf(1, 3, 16, kRgb, Bytes(18)), {1, 3, 48, 2, 0, 0, 0}},
      {LayoutOf(1, 1, 8, kRgba, Bytes(4)), {1, 1, 24, 6, 0, 0, 0}},
      {LayoutOf(1, 1, 16, kGrayAlpha, Bytes(4)), {1, 1, 16, 4, 0, 0, 0}},
      {interlacedPalette, {3, 2, 4, 3, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto file = dir / "h.png";
    WriteFileAtomically(file, MakePng(c.layout));
    TPngGraphic png;
    // true reads only the header: Header() is filled while the picture stays Empty. The second
    // call with false then decodes the pixels.
    png.LoadPngFile(file, true);
    const TPngHeader& h = png.Header();
    EXPECT_EQ((std::vector<int32_t>{h.Width, h.Height, h.Bits, h.ColorType, h.InterlaceType, h.CompressionType,
                                    h.FilterType}),
              (std::vector<int32_t>{c.header.Width, c.header.Height, c.header.Bits, c.header.ColorType,
                                    c.header.InterlaceType, c.header.CompressionType, c.header.FilterType}));
    EXPECT_TRUE(png.Empty());
    png.LoadPngFile(file, false);
    EXPECT_EQ(png.Width(), c.header.Width);
    EXPECT_EQ(png.Height(), c.header.Height);
  }
}

TEST(PngWrite, EveryFormatRoundTripsInterlacedOrNot) {
  for (const TDibFormat format : {dfBlackWhite, dfGray16, dfGray256, dfColor16, dfColor256, dfTrueColor})
    for (const bool interlaced : {true, false}) {
      SCOPED_TRACE(std::string(DibFormatName(format)) + (interlaced ? " interlaced" : ""));
      TPngGraphic png;
      // 13 × 9 leaves partly used bytes at the end of 1- and 4-bit rows. The unequal densities 300
      // and 150 would show if x and y were swapped.
      png.NewImage(13, 9, format, nullptr, 300, 150);
      Fill(png);
      // Set after Fill and before Save, so the written IHDR and the pixel order follow it.
      png.Interlaced = interlaced;
      const Bytes file = Save(png);
      TPngGraphic back;
      Decode(back, file);
      EXPECT_EQ(back.ImageFormat(), format);
      EXPECT_EQ(back.XDensity(), 300);
      EXPECT_EQ(back.YDensity(), 150);
      ASSERT_EQ(back.Store().Data.size(), png.Store().Data.size());
      // Comparing the raw stores checks every byte, including the padding of each row.
      EXPECT_TRUE(back.Store().Data == png.Store().Data);
      EXPECT_EQ(back.Header().InterlaceType, interlaced ? 1 : 0);
      if (format == dfColor16 || format == dfColor256) {
        EXPECT_EQ(back.Palette().Count, png.Palette().Count);
        EXPECT_TRUE(std::equal(png.Palette().Used().begin(), png.Palette().Used().end(), back.Palette().Used().begin()));
      }
    }
}

// All formats except dfGray256 are written interlaced, so both values of the IHDR interlace byte
// are covered.
TEST(PngWrite, HeaderChunksAreTheFormatsDepthAndColourType) {
  struct Case {
    TDibFormat format;
    uint8_t depth, colorType;
  };
  for (const Case& c : {Case{dfBlackWhite, 1, 0}, Case{dfGray16, 4, 0}, Case{dfGray256, 8, 0}, Case{dfColor16, 4, 3},
                        Case{dfColor256, 8, 3}, Case{dfTrueColor, 8, 2}}) {
    TPngGraphic png;
    png.NewImage(300, 2, c.format, nullptr, 0, 0);
    png.Interlaced = c.format != dfGray256;
    const Bytes file = Save(png);
    const auto ihdr = test::FindChunk(file, "IHDR");
    ASSERT_TRUE(ihdr);
    // IHDR data is width, height (4 big-endian bytes each: 300 = 0x012C → 0,0,1,44), then depth,
    // colour type, compression, filter and interlace.
    EXPECT_EQ(ihdr->data, (Bytes{0, 0, 1, 44, 0, 0, 0, 2, c.depth, c.colorType, 0, 0, png.Interlaced ? uint8_t{1} : uint8_t{0}}));
    const auto plte = test::FindChunk(file, "PLTE");
    EXPECT_EQ(plte.has_value(), c.colorType == 3);
    if (plte) {
      // PLTE holds 3 bytes per palette entry. Entry 1 must be written as red, green, blue from the
      // TRGBQuad.
      EXPECT_EQ(plte->data.size(), 3u * png.Palette().Count);
      const TRGBQuad& q = png.Palette().Entries[1];
      EXPECT_EQ((Bytes(plte->data.begin() + 3, plte->data.begin() + 6)), (Bytes{q.Red, q.Green, q.Blue}));
    }
  }
}

TEST(PngWrite, GammaPhysicalSizeAndCompressionLevelAreWrittenAsSet) {
  TPngGraphic png;
  png.NewImage(64, 64, dfTrueColor, nullptr, 96, 300);
  Bytes file = Save(png);
  // The gAMA value is Gamma × 100000, as the 0.45455 → 45455 check below also shows.
  EXPECT_EQ(test::FindChunk(file, "gAMA")->data, (Bytes{0, 0, 0xC3, 0x50}));                // 50000
  EXPECT_EQ(test::FindChunk(file, "pHYs")->data, (Bytes{0, 0, 0x0E, 0xC4, 0, 0, 0x2E, 0x23, 1}));  // 3780, 11811, metre
  png.Gamma = 0.45455;
  EXPECT_EQ(test::FindChunk(Save(png), "gAMA")->data, (Bytes{0, 0, 0xB1, 0x8F}));  // 45455
  // The zlib header's level field: 0 for level 1, 1 for 5, 3 for 9.
  for (const auto& [setting, field] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 3}}) {
    // The level sits in the top two bits of the second zlib header byte, hence the shift by 6.
    png.CompressionLevel = setting;
    const auto idat = test::FindChunk(Save(png), "IDAT");
    ASSERT_TRUE(idat && idat->data.size() > 2);
    EXPECT_EQ(idat->data[1] >> 6, field) << setting;
  }
}

// Black and white stay a grey file (inverted when white comes first); any other pair of
// colours needs the palette.
TEST(PngWrite, OneBitPictureKeepsItsLook) {
  const struct {
    const char* name;
    std::vector<TRGBQuad> entries;
    uint8_t colorType;
  } cases[] = {
      {"black first", {{0, 0, 0, 0}, {255, 255, 255, 0}}, 0},
      {"white first", {{255, 255, 255, 0}, {0, 0, 0, 0}}, 0},
      {"yellow and blue", {{0, 220, 255, 0}, {200, 40, 20, 0}}, 3},
      {"black and red", {{0, 0, 0, 0}, {0, 0, 255, 0}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Any pair other than black and white in either order must produce palette colour type 3.
    const TPaletteRecord palette = TPaletteRecord::FromEntries(c.entries);
    TPngGraphic png;
    png.NewImage(3, 1, dfBlackWhite, &palette, 0, 0);
    // Setting the middle pixel makes both entries appear in the picture.
    png.SetPixelIndex(1, 0, 1);
    const Bytes file = Save(png);
    // Byte 9 of IHDR data is the colour type, after 8 bytes of size and 1 of depth.
    EXPECT_EQ(test::FindChunk(file, "IHDR")->data.at(9), c.colorType);
    TPngGraphic back;
    Decode(back, file);
    EXPECT_EQ(Pixels(back, false), Pixels(png, false));
  }
}

struct ErrorCase {
  const char* name;
  Bytes file;
  std::string message;
};

// Keeps the first size bytes, which gives truncated files.
Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

// Writes through at(), so a patch past the end throws instead of writing out of range.
Bytes Patched(Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t v : bytes) b.at(at++) = v;
  return b;
}

// A header chunk with a valid CRC for any fields, followed by a tiny IDAT.
Bytes Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace) {
  // The 8-byte PNG signature.
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each chunk is a 4-byte big-endian length, the type and data, then a zlib CRC-32 over type and
  // data. The CRC is valid, so only the field checks can reject the file.
  const auto chunk = [&](const char* type, const Bytes& data) {
    const auto length = static_cast<uint32_t>(data.size());
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<uint8_t>(length >> s));
    file.insert(file.end(), body.begin(), body.end());
    for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<uint8_t>(crc >> s));
  };
  Bytes ihdr;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, interlace});
  chunk("IHDR", ihdr);
  // A few fixed bytes of compressed data. A header that declares many rows therefore runs out of
  // image data rather than failing its CRC.
  chunk("IDAT", {0x78, 0x9C, 0x63, 0, 0, 0, 1, 0, 1});
  chunk("IEND", {});
  return file;
}

TEST(PngRead, BadFilesRaiseTheirTexts) {
  // Byte 29 is 8 signature + 4 length + 4 type + 13 data bytes in, the first byte of the IHDR CRC.
  // Cutting at 20 stops inside the IHDR data.
  const Bytes good = MakePng(LayoutOf(16, 16, 8, kRgb, Bytes(16 * 16 * 3, 0x55)));
  const ErrorCase cases[] = {
      {"empty", {}, "Invalid PNG file"},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "Invalid PNG file"},
      {"signature damaged", Patched(good, 1, {'p'}), "Invalid PNG file"},
      {"cut in the header", Cut(good, 20), std::string(kPngCutShort)},
      {"cut in the pixels", Cut(good, good.size() - 20), std::string(kPngCutShort)},
      {"header CRC wrong", Patched(good, 29, {0}), "IHDR: CRC error"},
      {"RGB at 2 bits", Header(1, 1, 2, 2, 0), "Invalid IHDR data"},
      {"grey alpha at 4 bits", Header(1, 1, 4, 4, 0), "Invalid IHDR data"},
      {"depth 3", Header(1, 1, 3, 0, 0), "Invalid IHDR data"},
      {"interlace 2", Header(1, 1, 8, 0, 2), "Invalid IHDR data"},
      {"palette without PLTE", Header(1, 1, 8, 3, 0), "IDAT: Missing PLTE before IDAT"},
      {"wider than 2^20", Header((1u << 20) + 1, 1, 8, 0, 0), "Invalid IHDR data"},
      {"far more rows than data", Header(1u << 20, 1u << 20, 8, 0, 0), "Not enough image data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPngGraphic png;
    try {
      Decode(png, c.file);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would end the test.
      ADD_FAILURE() << "no error";
    } catch (const EPNGError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kelvra
