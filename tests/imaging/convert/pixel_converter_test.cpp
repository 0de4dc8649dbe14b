/*
 * Tests TPixelConverter, which is set up with a source and a target colour model, bits per sample,
 * samples per pixel and flags, and then converts one row per ConvertRow call. Make applies a
 * ConvSetup through the setters. Convert passes one packed source buffer, a mask and a pixel
 * count, and writes into a destination filled beforehand, so bytes the converter skips stay
 * visible. The cases cover CMYK and Lab, packed and 16-bit samples, byte order, alpha, planar
 * input, masks, error texts, the derived target pixel format, palette building and PSD setup.
 */
#include "imaging/convert/pixel_converter.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvra {
namespace {

struct ConvSetup {
  int srcModel, dstModel, srcBits, dstBits, srcSamples, dstSamples;
  uint8_t srcFlags = 0, dstFlags = 0;
};

// The bit and sample setters already throw on bad values, but a bad pair of models only fails when
// a row is converted (see ErrorsCarryTheirTexts).
TPixelConverter Make(const ConvSetup& s) {
  TPixelConverter c;
  c.SetSourceModel(s.srcModel);
  c.SetTargetModel(s.dstModel);
  c.SetSourceBits(s.srcBits);
  c.SetTargetBits(s.dstBits);
  c.SetSourceSamples(s.srcSamples);
  c.SetTargetSamples(s.dstSamples);
  c.SetSourceFlags(s.srcFlags);
  c.SetTargetFlags(s.dstFlags);
  return c;
}

// The destination starts filled with fill, so any byte the converter does not write keeps that
// value. The default mask of 255 converts every pixel.
std::vector<uint8_t> Convert(TPixelConverter& c, const std::vector<uint8_t>& src, int count, size_t destBytes,
                             uint8_t mask = 255, uint8_t fill = 0) {
  std::vector<uint8_t> dest(destBytes, fill);
  const uint8_t* planes[1] = {src.data()};
  c.ConvertRow(planes, 1, mask, count, dest.data());
  return dest;
}

// The expected bytes fit (255 - ink) x (255 - K) / 255, truncated. For the last case, green is 127
// x 191 / 255 = 95, while blue and red are 255 x 191 / 255 = 191.
TEST(PixelConverter, CmykGivesWhiteBlackAndCyan) {
  const struct {
    std::vector<uint8_t> cmyk;
    std::vector<uint8_t> bgr;
  } cases[] = {
      {{0, 0, 0, 0}, {255, 255, 255}},
      {{0, 0, 0, 255}, {0, 0, 0}},
      {{255, 0, 0, 0}, {255, 255, 0}},  // cyan: red 0, green and blue 255
      {{0, 128, 0, 64}, {191, 95, 191}},
  };
  for (const auto& c : cases) {
    TPixelConverter conv = Make({cmCMYK, cmBGR, 8, 8, 4, 3});
    EXPECT_EQ(Convert(conv, c.cmyk, 1, 3), c.bgr);
  }
  // 16-bit inks with the 16-bit formula; an RGBA target's alpha byte is skipped.
  TPixelConverter deep = Make({cmCMYK, cmRGBA, 16, 8, 4, 4, cfBigEndian});
  EXPECT_EQ(Convert(deep, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 1, 4, 255, 0xAB),
            (std::vector<uint8_t>{0, 255, 255, 0xAB}));
  // An 8-bit white into 16-bit samples gives 0xFFFF per channel, so all six bytes are 0xFF.
  TPixelConverter wide = Make({cmCMYK, cmBGR, 8, 16, 4, 3});
  EXPECT_EQ(Convert(wide, {0, 0, 0, 0}, 1, 6), std::vector<uint8_t>(6, 0xFF));
}

TEST(PixelConverter, LabWhiteAndBlackWithBothFlags) {
  // With both flags, L runs 0 to 255 and a and b are centred on 128, so 128, 128 is neutral.
  TPixelConverter c = Make({cmLab, cmBGR, 8, 8, 3, 3, cfLabL255 | cfLabOffset128});
  EXPECT_EQ(Convert(c, {255, 128, 128}, 1, 3), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(Convert(c, {0, 128, 128}, 1, 3), (std::vector<uint8_t>{0, 0, 0}));
  // Without the flags L is 0..100 as stored and a, b are signed bytes.
  TPixelConverter raw = Make({cmLab, cmRGB, 8, 8, 3, 3});
  // L 54 with strongly positive a and b must come out as a clear red; only loose bounds are
  // checked.
  const auto red = Convert(raw, {54, 80, 67}, 1, 3);
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[1], 60);
  EXPECT_LT(red[2], 60);
}

TEST(PixelConverter, PackedSamplesRescale) {
  TPixelConverter fourTo8 = Make({cmGray, cmGray, 4, 8, 1, 1});
  // 0xF7 holds the samples 15 and 7, which scale by 17 to 255 and 119.
  EXPECT_EQ(Convert(fourTo8, {0xF7}, 2, 2), (std::vector<uint8_t>{255, 119}));
  TPixelConverter eightTo1 = Make({cmGray, cmGray, 8, 1, 1, 1});
  // 255 sets a bit but 128 does not, so the bits 0, 1, 0, 1 pack high-first into 0x50.
  EXPECT_EQ(Convert(eightTo1, {128, 255, 0, 255}, 4, 1), (std::vector<uint8_t>{0x50}));
  TPixelConverter oneTo4 = Make({cmIndexed, cmIndexed, 1, 4, 1, 1});
  // 0xA0 gives the bits 1, 0, 1. A set bit becomes 15, and the third pixel falls in the high
  // nibble of the second byte.
  EXPECT_EQ(Convert(oneTo4, {0xA0}, 3, 2), (std::vector<uint8_t>{0xF0, 0xF0}));
  TPixelConverter same = Make({cmIndexed, cmIndexed, 2, 2, 1, 1});
  EXPECT_EQ(Convert(same, {0x1B, 0xE4}, 8, 2), (std::vector<uint8_t>{0x1B, 0xE4}));
}

TEST(PixelConverter, SixteenBitGrayUsesTheSampleRescaleAndTheToneTable) {
  TPixelConverter c = Make({cmGray, cmGray, 16, 8, 1, 1, cfBigEndian});
  // The rescale is v x 255 / 65535, truncated: 0x8000 gives 127, and 0x00FF gives 0.
  EXPECT_EQ(Convert(c, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF}, 3, 3), (std::vector<uint8_t>{255, 127, 0}));
  TPixelConverter toned = Make({cmGray, cmGray, 16, 8, 1, 1, 0, cfToneTable});
  for (int i = 0; i < 256; ++i) toned.ToneTable()[i] = static_cast<uint8_t>(255 - i);
  // With no source flag the bytes are little-endian, so 0xFFFF gives 255, and the inverted table
  // maps that to 0.
  EXPECT_EQ(Convert(toned, {0xFF, 0xFF}, 1, 1), (std::vector<uint8_t>{0}));  // little-endian source
  TPixelConverter up = Make({cmIndexed, cmIndexed, 8, 16, 1, 1});
  // Widening repeats each byte (v x 257), so 1 becomes 0x0101.
  EXPECT_EQ(Convert(up, {255, 1}, 2, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0x01, 0x01}));
  TPixelConverter copy = Make({cmIndexed, cmIndexed, 16, 16, 1, 1, cfBigEndian});
  // The target has no big-endian flag, so 0x1234 is written low byte first.
  EXPECT_EQ(Convert(copy, {0x12, 0x34}, 1, 2), (std::vector<uint8_t>{0x34, 0x12}));
}

TEST(PixelConverter, GrayAlphaToGrayDropsTheAlpha) {
  TPixelConverter c = Make({cmGrayAlpha, cmGray, 8, 8, 2, 1});
  EXPECT_EQ(Convert(c, {10, 200, 20, 100}, 2, 2), (std::vector<uint8_t>{10, 20}));
}

TEST(PixelConverter, RgbAndBgrOrdersAlphaAndTone) {
  TPixelConverter toBgr = Make({cmRGB, cmBGR, 8, 8, 3, 3});
  EXPECT_EQ(Convert(toBgr, {1, 2, 3, 4, 5, 6}, 2, 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  TPixelConverter alpha = Make({cmRGBA, cmBGRA, 8, 8, 4, 4});
  EXPECT_EQ(Convert(alpha, {1, 2, 3, 9}, 1, 4), (std::vector<uint8_t>{3, 2, 1, 9}));
  // No source alpha: the target's alpha byte is left as it was.
  TPixelConverter noAlpha = Make({cmRGB, cmBGRA, 8, 8, 3, 4});
  EXPECT_EQ(Convert(noAlpha, {1, 2, 3}, 1, 4, 255, 0x77), (std::vector<uint8_t>{3, 2, 1, 0x77}));
  // Blue 0xFFFF becomes 255, and the table turns it into 7. Red 0x8000 becomes 127 and green stays
  // 0, so the table's untouched entries keep 127 and 0 as they are.
  TPixelConverter deep = Make({cmBGR, cmRGB, 16, 8, 3, 3, cfBigEndian, cfToneTable});
  deep.ToneTable()[255] = 7;
  EXPECT_EQ(Convert(deep, {0xFF, 0xFF, 0, 0, 0x80, 0}, 1, 3), (std::vector<uint8_t>{127, 0, 7}));
  TPixelConverter same = Make({cmBGR, cmBGR, 8, 8, 3, 3});
  EXPECT_EQ(Convert(same, {1, 2, 3}, 1, 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PixelConverter, PlanarSourcesTakeOneBufferPerSample) {
  TPixelConverter c = Make({cmRGB, cmBGR, 8, 8, 3, 3});
  const uint8_t r[2] = {10, 11}, g[2] = {20, 21}, b[2] = {30, 31};
  const uint8_t* planes[3] = {r, g, b};
  std::vector<uint8_t> dest(6);
  // Three planes, so each pixel takes the next byte from each plane in source order, and that
  // order is then swapped into BGR.
  c.ConvertRow(planes, 3, 255, 2, dest.data());
  EXPECT_EQ(dest, (std::vector<uint8_t>{30, 20, 10, 31, 21, 11}));
}

TEST(PixelConverter, MaskSkipsPixelsWhoseBitIsClear) {
  TPixelConverter c = Make({cmGray, cmGray, 8, 8, 1, 1});
  std::vector<uint8_t> src(10);
  for (int i = 0; i < 10; ++i) src[i] = static_cast<uint8_t>(i + 1);
  // Bit 7 of the mask stands for the first pixel of each group of eight, so 0xAA converts the even
  // pixels. Pixel 8 starts a new group and uses bit 7 again.
  EXPECT_EQ(Convert(c, src, 10, 10, 0xAA, 0xEE),
            (std::vector<uint8_t>{1, 0xEE, 3, 0xEE, 5, 0xEE, 7, 0xEE, 9, 0xEE}));
  TPixelConverter rgb = Make({cmRGB, cmBGR, 8, 8, 3, 3});
  // 0x40 is bit 6, the second pixel: only it is converted, and the first three bytes keep the
  // fill.
  EXPECT_EQ(Convert(rgb, {1, 2, 3, 4, 5, 6}, 2, 6, 0x40, 0xEE), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 6, 5, 4}));
}

TEST(PixelConverter, ErrorsCarryTheirTexts) {
  // Returns the EColorConversionError text, or "no error" when nothing throws.
  auto text = [](auto&& f) {
    try {
      f();
    } catch (const EColorConversionError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  TPixelConverter c;
  // Other tests accept 1 to 16 bits and 1 to 4 samples, while 0 and 17 bits and 0 and 5 samples
  // throw from the setter.
  EXPECT_EQ(text([&] { c.SetSourceBits(0); }), "Invalid color depth.");
  EXPECT_EQ(text([&] { c.SetTargetBits(17); }), "Invalid color depth.");
  EXPECT_EQ(text([&] { c.SetSourceSamples(0); }), "Invalid pixel depth and target samples.");
  EXPECT_EQ(text([&] { c.SetTargetSamples(5); }), "Invalid pixel depth and target samples.");
  const struct {
    ConvSetup setup;
    const char* message;
  } cases[] = {
      {{cmGray, cmBGR, 8, 8, 1, 3}, "Indexed and non-indexed conversion not supported."},
      {{cmRGB, cmIndexed, 8, 8, 3, 1}, "Indexed and non-indexed conversion not supported."},
      {{cmGrayAlpha, cmGrayAlpha, 8, 8, 2, 2}, "Indexed and non-indexed conversion not supported."},
      {{cmGray, cmGray, 16, 4, 1, 1}, "Color conversion failed."},
      {{cmGrayAlpha, cmGray, 4, 8, 2, 1}, "Color conversion failed."},
      {{cmNone, cmBGR, 8, 8, 3, 3}, "Color conversion failed."},
      {{cmCMYK, cmCMYK, 8, 8, 4, 4}, "Color conversion failed."},
      {{cmLab, cmLab, 8, 8, 3, 3}, "Color conversion failed."},
  };
  // A grey source with a colour target, or the reverse, and gray-alpha as a target share one text.
  // Combinations the converter has no path for give "Color conversion failed".
  for (const auto& k : cases) {
    TPixelConverter conv = Make(k.setup);
    // The error is raised by ConvertRow, not by Make, so each converter is built first and the
    // conversion is wrapped.
    EXPECT_EQ(text([&] { Convert(conv, std::vector<uint8_t>(8), 1, 8); }), k.message);
  }
}

// 2- and 4-bit grey both give the 4-bit format, and 16 bits maps to the 8-bit formats. Three 5-bit
// samples give 15 bits, and shapes with no match are reported as custom.
TEST(PixelConverter, TargetPixelFormatFollowsSamplesAndDepth) {
  using F = TConverterPixelFormat;
  const struct {
    int samples, bits;
    F format;
  } cases[] = {
      {1, 1, F::pf1bit},  {1, 2, F::pf4bit},  {1, 4, F::pf4bit},   {1, 5, F::pfCustom}, {1, 8, F::pf8bit},
      {1, 16, F::pf8bit}, {3, 5, F::pf15bit}, {3, 8, F::pf24bit},  {3, 16, F::pf24bit}, {4, 8, F::pf32bit},
      {4, 7, F::pfCustom}, {2, 8, F::pfCustom},
  };
  for (const auto& k : cases) {
    TPixelConverter c;
    c.SetTargetSamples(k.samples);
    c.SetTargetBits(k.bits);
    EXPECT_EQ(c.TargetPixelFormat(), k.format) << k.samples << " x " << k.bits;
  }
}

TEST(PixelConverter, PalettesFromEveryLayout) {
  TPixelConverter c;
  const std::vector<uint8_t> triples = {1, 2, 3, 4, 5, 6};
  const std::vector<uint8_t> padded = {1, 2, 3, 0, 4, 5, 6, 0};
  const std::vector<uint8_t> planar = {1, 4, 2, 5, 3, 6};
  const uint8_t* t[1] = {triples.data()};
  const uint8_t* p[1] = {padded.data()};
  const uint8_t* one[1] = {planar.data()};
  const uint8_t r[2] = {1, 4}, g[2] = {2, 5}, b[2] = {3, 6};
  const uint8_t* three[3] = {r, g, b};
  const std::vector<TGdiPaletteEntry> want = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  // The last argument selects the source layout: packed triples, four-byte entries with a pad
  // byte, one buffer of all first components then all second and all third, or one buffer per
  // component.
  EXPECT_EQ(c.MakePalette(t, 1, false, 2, 0), want);
  EXPECT_EQ(c.MakePalette(p, 1, false, 2, 1), want);
  EXPECT_EQ(c.MakePalette(one, 1, false, 2, 2), want);
  EXPECT_EQ(c.MakePalette(three, 3, false, 2, 3), want);
  // The flag reverses the three components of each entry.
  EXPECT_EQ(c.MakePalette(t, 1, true, 2, 0), (std::vector<TGdiPaletteEntry>{{3, 2, 1, 0}, {6, 5, 4, 0}}));
  c.SetTargetFlags(cfToneTable);
  c.ToneTable()[4] = 40;
  // The tone table changes only the first component: entry 1 goes from 4 to 40 while 5 and 6 stay.
  EXPECT_EQ(c.MakePalette(t, 1, false, 2, 0)[1], (TGdiPaletteEntry{40, 5, 6, 0}));
  std::vector<uint8_t> big(3 * 300, 9);
  const uint8_t* bp[1] = {big.data()};
  // 300 source entries give at most 256 palette entries.
  EXPECT_EQ(c.MakePalette(bp, 1, false, 300, 0).size(), 256u);
}

TEST(PixelConverter, GrayPalettesSpreadLevelsAndInvert) {
  TPixelConverter c;
  c.SetTargetSamples(1);
  c.SetTargetBits(1);
  // Levels are spread evenly over 0 to 255, and the true argument reverses the order.
  EXPECT_EQ(c.MakeGrayPalette(false), (std::vector<TGdiPaletteEntry>{{0, 0, 0, 0}, {255, 255, 255, 0}}));
  EXPECT_EQ(c.MakeGrayPalette(true), (std::vector<TGdiPaletteEntry>{{255, 255, 255, 0}, {0, 0, 0, 0}}));
  c.SetTargetBits(4);
  const auto sixteen = c.MakeGrayPalette(false);
  ASSERT_EQ(sixteen.size(), 16u);
  // At 4 bits the step is 255 / 15 = 17.
  EXPECT_EQ(sixteen[1], (TGdiPaletteEntry{17, 17, 17, 0}));
  c.SetTargetBits(16);
  EXPECT_EQ(c.MakeGrayPalette(false).size(), 256u);
}

// SetUpPsdConverter fills every converter setting from a PSD layout and returns the target pixel
// format. Each source is marked big-endian, 16-bit samples target 8 bits, colour targets use BGR,
// CMYK keeps four source samples, and Lab also gets both Lab flags.
TEST(PixelConverter, PsdSetUp) {
  using F = TConverterPixelFormat;
  const struct {
    TPsdLayout psd;
    int targetModel, sourceBits, targetBits, sourceSamples, targetSamples;
    uint8_t sourceFlags;
    F format;
  } cases[] = {
      {{cmIndexed, 8, 1}, cmIndexed, 8, 8, 1, 1, cfBigEndian, F::pf8bit},
      {{cmGray, 16, 1}, cmGray, 16, 8, 1, 1, cfBigEndian, F::pf8bit},
      {{cmGray, 1, 1}, cmGray, 1, 1, 1, 1, cfBigEndian, F::pf1bit},
      {{cmRGB, 8, 3}, cmBGR, 8, 8, 3, 3, cfBigEndian, F::pf24bit},
      {{cmRGB, 16, 5}, cmBGRA, 16, 8, 4, 4, cfBigEndian, F::pf32bit},
      {{cmCMYK, 8, 4}, cmBGR, 8, 8, 4, 3, cfBigEndian, F::pf24bit},
      {{cmLab, 8, 3}, cmBGR, 8, 8, 3, 3, cfBigEndian | cfLabL255 | cfLabOffset128, F::pf24bit},
  };
  for (const auto& k : cases) {
    TPixelConverter c;
    EXPECT_EQ(SetUpPsdConverter(c, k.psd), k.format);
    EXPECT_EQ(c.SourceModel(), k.psd.ColorKind);
    EXPECT_EQ(c.TargetModel(), k.targetModel);
    EXPECT_EQ(c.SourceBits(), k.sourceBits);
    EXPECT_EQ(c.TargetBits(), k.targetBits);
    EXPECT_EQ(c.SourceSamples(), k.sourceSamples);
    EXPECT_EQ(c.TargetSamples(), k.targetSamples);
    EXPECT_EQ(c.SourceFlags(), k.sourceFlags);
  }
  // A 16-bit big-endian RGB file then converts straight into BGR rows.
  TPixelConverter rgb;
  SetUpPsdConverter(rgb, {cmRGB, 16, 3});
  const std::vector<uint8_t> r = {0xFF, 0xFF}, g = {0x00, 0x00}, b = {0x80, 0x00};
  const uint8_t* planes[3] = {r.data(), g.data(), b.data()};
  std::vector<uint8_t> dest(3);
  rgb.ConvertRow(planes, 3, 255, 1, dest.data());
  // Big-endian red 0xFFFF gives 255 and blue 0x8000 gives 127, written in BGR order.
  EXPECT_EQ(dest, (std::vector<uint8_t>{127, 0, 255}));
}

}  // namespace
}  // namespace kelvra
