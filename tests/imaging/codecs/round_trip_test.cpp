// Every format and depth each writer allows comes back with the same pixels, palette
// and (where the format keeps it) resolution.
#include <gtest/gtest.h>

#include <memory>

#include "codec_fixtures.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"

namespace kelvra {
namespace {

// Selects which TDibGraphic subclass Make creates.
enum class Codec { Bmp, Pcx, Tga };

// Any value other than Bmp or Pcx gives a TGA graphic.
std::unique_ptr<TDibGraphic> Make(Codec c) {
  switch (c) {
    case Codec::Bmp: return std::make_unique<TBmpGraphic>();
    case Codec::Pcx: return std::make_unique<TPcxGraphic>();
    default: return std::make_unique<TTgaGraphic>();
  }
}

// The format a reader gives back: the codec layer knows depths, not greys.
TDibFormat ReadBackFormat(TDibFormat f) {
  if (f == dfGray16) return dfColor16;
  if (f == dfGray256) return dfColor256;
  return f;
}

// keepsDpi says whether the density is checked after the reload; it is false for every TGA case.
struct Case {
  Codec codec;
  TDibFormat format;
  int width, height;
  bool keepsDpi;
};

class CodecRoundTrip : public ::testing::TestWithParam<Case> {};

// Saves a patterned picture with 300 x 150 dpi to a memory stream and reads it into a fresh object
// of the same codec. It then compares the size, the format, each palette entry the writer used
// (skipped for true colour), every pixel and, where the format keeps it, the density.
TEST_P(CodecRoundTrip, PixelsPaletteAndResolutionSurvive) {
  const Case c = GetParam();
  auto out = Make(c.codec);
  // PCX keeps no palette for one bit: black and white is all it can carry.
  const bool blackWhiteOnly = c.codec == Codec::Pcx && c.format == dfBlackWhite;
  test::FillPattern(*out, c.format, c.width, c.height, !blackWhiteOnly);
  out->SetXDensity(300);
  out->SetYDensity(150);
  TMemoryStream stream;
  out->SaveToStream(stream);
  // LoadFromStream reads from the current position (see the last test in this file), so without
  // the rewind it would start past the saved data.
  stream.SetPosition(0);
  auto in = Make(c.codec);
  in->LoadFromStream(stream);
  ASSERT_EQ(in->Width(), c.width);
  ASSERT_EQ(in->Height(), c.height);
  EXPECT_EQ(in->ImageFormat(), ReadBackFormat(c.format));
  const auto outPalette = out->Palette().Used();
  const auto inPalette = in->Palette().Used();
  if (c.format != dfTrueColor) {
    for (size_t i = 0; i < outPalette.size(); ++i) EXPECT_EQ(inPalette[i], outPalette[i]) << "entry " << i;
  }
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) ASSERT_EQ(in->GetPixel(x, y), out->GetPixel(x, y)) << x << "," << y;
  if (c.keepsDpi) {
    EXPECT_EQ(in->XDensity(), 300);
    EXPECT_EQ(in->YDensity(), 150);
  }
}

// Odd widths put pixels in the padding's neighbourhood; 70 makes PCX runs longer than 63.
INSTANTIATE_TEST_SUITE_P(
    AllFormatsAndDepths, CodecRoundTrip,
    ::testing::Values(Case{Codec::Bmp, dfBlackWhite, 13, 5, true}, Case{Codec::Bmp, dfGray16, 7, 3, true},
                      Case{Codec::Bmp, dfGray256, 5, 4, true}, Case{Codec::Bmp, dfColor16, 9, 2, true},
                      Case{Codec::Bmp, dfColor256, 70, 3, true}, Case{Codec::Bmp, dfTrueColor, 3, 3, true},
                      Case{Codec::Pcx, dfBlackWhite, 13, 5, true}, Case{Codec::Pcx, dfGray16, 7, 3, true},
                      Case{Codec::Pcx, dfGray256, 5, 4, true}, Case{Codec::Pcx, dfColor16, 9, 2, true},
                      Case{Codec::Pcx, dfColor256, 70, 3, true}, Case{Codec::Pcx, dfTrueColor, 71, 3, true},
                      Case{Codec::Tga, dfGray256, 5, 4, false}, Case{Codec::Tga, dfColor256, 70, 3, false},
                      Case{Codec::Tga, dfTrueColor, 3, 3, false}));

// A 1-bit PCX whose palette is white then black. It reads back as black then white, yet every
// GetPixel colour still matches, so the stored indices were inverted along with the entries.
TEST(PcxRoundTrip, OneBitPictureWithADarkSecondEntryKeepsItsPixels) {
  TPcxGraphic out;
  TPaletteRecord whiteBlack;
  whiteBlack.Count = 2;
  whiteBlack.Entries[0] = TRGBQuad{255, 255, 255, 0};
  whiteBlack.Entries[1] = TRGBQuad{0, 0, 0, 0};
  out.NewImage(11, 2, dfBlackWhite, &whiteBlack, 0, 0);
  // Even x sets row 0 and odd x sets row 1, which gives alternating black pixels across both rows.
  for (int x = 0; x < 11; ++x) out.SetPixelIndex(x, x % 2, 1);  // black checks on white
  TMemoryStream stream;
  out.SaveToStream(stream);
  stream.SetPosition(0);
  TPcxGraphic in;
  in.LoadFromStream(stream);
  EXPECT_EQ(in.Palette().Entries[0], (TRGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(in.Palette().Entries[1], (TRGBQuad{255, 255, 255, 0}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(in.GetPixel(x, y), out.GetPixel(x, y)) << x << "," << y;
}

// Five bytes come before the TGA data, and the position is set to 5. The read must start there
// rather than at offset 0.
TEST(CodecRoundTrip, AStreamNotAtItsStartIsReadFromItsPosition) {
  TTgaGraphic out;
  test::FillPattern(out, dfTrueColor, 4, 3);
  TMemoryStream stream;
  stream.WriteExact(std::vector<uint8_t>{1, 2, 3, 4, 5});
  out.SaveToStream(stream);
  stream.SetPosition(5);
  TTgaGraphic in;
  in.LoadFromStream(stream);
  ASSERT_EQ(in.Width(), 4);
  EXPECT_EQ(in.GetPixel(3, 2), out.GetPixel(3, 2));
}

}  // namespace
}  // namespace kelvra
