// TIFF pages of sample kinds other programs write: 2 to 64 bits, signed and floating
// point samples, CMYK, CIE Lab, separate planes and tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "imaging/tiff/tiff_graphic.h"
#include "imaging/tiff/tiff_reader.h"
#include "platform/atomic_file.h"
#include "png_tiff_fixtures.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::Bytes;

// Copies the values' bytes in the machine's own order, sizeof(T) bytes each. Raw<int16_t>({-32768,
// 0, 32767}) gives the six bytes of a three-pixel row.
template <typename T>
Bytes Raw(std::initializer_list<T> values) {
  Bytes out(values.size() * sizeof(T));
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

using SamplePage = test::TiffPage;

// Builds a one-row page with the given sample layout and leaves the other TiffPage fields at their
// defaults. When tags is set, it receives the libtiff handle, so a case can add tags such as
// ExtraSamples or a white point.
SamplePage Samples(uint32_t width, uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t format, Bytes pixels,
                   std::function<void(TIFF*)> tags = {}) {
  SamplePage p;
  p.width = width;
  p.bits = bits;
  p.samples = samples;
  p.photometric = photometric;
  p.sampleFormat = format;
  p.pixels = std::move(pixels);
  p.tags = std::move(tags);
  return p;
}

// Sets SMinSampleValue and SMaxSampleValue, passed as doubles. The reader then scales samples over
// low..high instead of the type's full range, clamping values beyond it. With -1000..1000, a
// sample of 0 gives 0x80 and 2000 gives white.
std::function<void(TIFF*)> Range(double low, double high) {
  return [=](TIFF* tif) {
    TIFFSetField(tif, TIFFTAG_SMINSAMPLEVALUE, low);
    TIFFSetField(tif, TIFFTAG_SMAXSAMPLEVALUE, high);
  };
}

// Every pixel as 0xRRGGBB, row by row from the top, the order the expected lists use.
std::vector<uint32_t> Colours(const TDibGraphic& picture) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) out.push_back(picture.GetPixel(x, y));
  return out;
}

void Decode(TTiffGraphic& tiff, const Bytes& file) {
  TMemoryStream in = TMemoryStream::View(file);
  tiff.ReadImage(in, 1);
}

constexpr uint16_t kUint = SAMPLEFORMAT_UINT, kInt = SAMPLEFORMAT_INT, kFloat = SAMPLEFORMAT_IEEEFP;
constexpr uint16_t kGrey = PHOTOMETRIC_MINISBLACK, kRgb = PHOTOMETRIC_RGB, kCmyk = PHOTOMETRIC_SEPARATED;

TEST(TiffSamples, DeepSignedAndFloatingPointSamplesBecomeEightBitColour) {
  struct Case {
    std::string name;
    SamplePage page;
    std::vector<uint32_t> expected;
  };
  // 12 bits pack two samples into three bytes, high bits first.
  const Bytes twelve = {0x00, 0x0F, 0xFF, 0x80, 0x00, 0x00};
  // The 12-bit bytes split into 0x000, 0xFFF and 0x800; a fourth sample, 0x000, lies past the
  // three pixels. They give 0x00, 0xFF and 0x80, and min-is-white gives 0xFF, 0x00 and 0x7F.
  // Signed samples are shifted by half their range, so the minimum is black and 0 is 0x80. Float
  // samples cover 0..1 and are clamped, with NaN as black. In 16-bit CMYK, full magenta gives
  // 0xFF00FF and half black gives 0x7F7F7F.
  std::vector<Case> cases = {
      {"12-bit grey", Samples(3, 12, 1, kGrey, kUint, twelve), {0x000000, 0xFFFFFF, 0x808080}},
      {"12-bit min-is-white", Samples(3, 12, 1, PHOTOMETRIC_MINISWHITE, kUint, twelve), {0xFFFFFF, 0x000000, 0x7F7F7F}},
      {"12-bit rgb", Samples(1, 12, 3, kRgb, kUint, {0xFF, 0xF0, 0x00, 0x80, 0x00}), {0xFF0080}},
      {"32-bit unsigned grey", Samples(2, 32, 1, kGrey, kUint, Raw<uint32_t>({0xFFFFFFFFu, 0x80000000u})),
       {0xFFFFFF, 0x808080}},
      {"signed 8-bit grey", Samples(3, 8, 1, kGrey, kInt, Raw<int8_t>({-128, 0, 127})), {0x000000, 0x808080, 0xFFFFFF}},
      {"signed 16-bit grey over its range", Samples(3, 16, 1, kGrey, kInt, Raw<int16_t>({-32768, 0, 32767})),
       {0x000000, 0x808080, 0xFFFFFF}},
      {"signed 16-bit grey by its SMin and SMax",
       Samples(4, 16, 1, kGrey, kInt, Raw<int16_t>({-1000, 0, 1000, 2000}), Range(-1000, 1000)),
       {0x000000, 0x808080, 0xFFFFFF, 0xFFFFFF}},
      {"signed 32-bit grey", Samples(2, 32, 1, kGrey, kInt, Raw<int32_t>({INT32_MIN, INT32_MAX})), {0x000000, 0xFFFFFF}},
      {"float grey 0..1, clamped", Samples(4, 32, 1, kGrey, kFloat, Raw<float>({-0.5f, 0.5f, 1.5f, NAN})),
       {0x000000, 0x808080, 0xFFFFFF, 0x000000}},
      {"float grey by its SMin and SMax", Samples(2, 32, 1, kGrey, kFloat, Raw<float>({50, 100}), Range(0, 100)),
       {0x808080, 0xFFFFFF}},
      {"half-float grey", Samples(3, 16, 1, kGrey, kFloat, Raw<uint16_t>({0x0000, 0x3800, 0x3C00})),
       {0x000000, 0x808080, 0xFFFFFF}},
      {"double rgb", Samples(1, 64, 3, kRgb, kFloat, Raw<double>({1.0, 0.0, 0.5})), {0xFF0080}},
      {"16-bit cmyk", Samples(2, 16, 4, kCmyk, kUint, Raw<uint16_t>({0, 65535, 0, 0, 0, 0, 0, 32768})),
       {0xFF00FF, 0x7F7F7F}},
      {"grey with alpha keeps the grey", Samples(2, 8, 2, kGrey, kUint, {10, 0, 200, 255}, [](TIFF* tif) {
         // Associated alpha keeps the grey as it is, so 10 at alpha 0 still gives 0x0A0A0A.
         const uint16_t alpha = EXTRASAMPLE_ASSOCALPHA;
         TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
       }),
       {0x0A0A0A, 0xC8C8C8}},
      {"float rgba over black", Samples(1, 32, 4, kRgb, kFloat, Raw<float>({1.0f, 0.5f, 0.0f, 0.5f}), [](TIFF* tif) {
         // Unassociated alpha 0.5 scales the colour over black, so 1.0 and 0.5 become 0x80 and
         // 0x40.
         const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
         TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
       }),
       {0x804000}},
  };
  {
    // Separate planes hold all red samples, then all green, then all blue. Red {65535, 0} and
    // green {0, 65535} give one red pixel and one green pixel.
    SamplePage planes = Samples(2, 16, 3, kRgb, kUint, Raw<uint16_t>({65535, 0, 0, 65535, 0, 0}));
    planes.planar = PLANARCONFIG_SEPARATE;
    cases.push_back({"16-bit rgb in separate planes", planes, {0xFF0000, 0x00FF00}});
    // A 3 x 1 picture inside one 16 x 16 tile, so only the first three samples of the first row
    // are picture.
    SamplePage tiled = Samples(3, 12, 1, kGrey, kUint, twelve);
    tiled.tile = 16;
    cases.push_back({"12-bit grey in a tile", tiled, {0x000000, 0xFFFFFF, 0x808080}});
    // Signed bytes over 20 rows: strips of 3 rows, then two rows of 16 x 16 tiles.
    Bytes bytes;
    std::vector<uint32_t> greys;
    for (uint32_t y = 0; y < 20; ++y)
      for (uint32_t x = 0; x < 2; ++x) {
        bytes.push_back(static_cast<uint8_t>(y * 12 + x));
        // A signed byte plus 128 equals the raw byte with its top bit flipped. Byte 132 is -124 as
        // an int8_t and gives level 4; byte 0 gives 0x80.
        const uint32_t level = static_cast<uint8_t>(y * 12 + x) ^ 0x80;
        // Multiplying by 0x010101 copies the level into red, green and blue.
        greys.push_back(level * 0x010101);
      }
    SamplePage strips = Samples(2, 8, 1, kGrey, kInt, bytes);
    strips.height = 20;
    // 20 rows in strips of 3 make seven strips, the last holding only 2 rows.
    strips.rowsPerStrip = 3;
    cases.push_back({"signed bytes in strips of three rows", strips, greys});
    SamplePage tiles = strips;
    tiles.rowsPerStrip = 0;
    // 16 x 16 tiles instead of strips: 20 rows need two rows of tiles, the second holding only 4
    // picture rows, and the 2 columns fill part of each tile.
    tiles.tile = 16;
    cases.push_back({"signed bytes in two rows of tiles", tiles, greys});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffGraphic tiff;
    Decode(tiff, test::MakeTiff({c.page}));
    // Every sample kind here, whether deep, signed, floating point or CMYK, ends as
    // 8-bit-per-channel true colour.
    EXPECT_EQ(tiff.ImageFormat(), dfTrueColor);
    EXPECT_EQ(Colours(tiff), c.expected);
  }
}

// 8-bit CIELab stores L* 0..100 as 0..255 and a*, b* as signed bytes, so red's L* of 54.29 is
// about 138, and 0xB1 read as signed is -79. ICC Lab stores a* and b* plus 128, so 81 and 70
// become 209 and 198. 16-bit CIELab spreads L* over 0..65535 and stores a* and b* in steps of
// 1/256, so 80.80 x 256 is about 20685.
TEST(TiffSamples, LabBecomesSrgbWithTheFileWhiteStayingWhite) {
  struct Case {
    std::string name;
    SamplePage page;
    std::vector<uint32_t> expected;
  };
  // Sets the two chromaticities of the WhitePoint tag. The last case expects L* 100 to stay white
  // under a white point other than D50.
  const auto whitePoint = [](float x, float y) {
    return [=](TIFF* tif) {
      float chroma[2] = {x, y};
      TIFFSetField(tif, TIFFTAG_WHITEPOINT, chroma);
    };
  };
  // sRGB red is L* 54.29, a* 80.80, b* 69.89 against D50.
  const Case cases[] = {
      {"8-bit CIELab: white, black, red",
       Samples(3, 8, 3, PHOTOMETRIC_CIELAB, kUint, {255, 0, 0, 0, 0, 0, 138, 81, 70}), {0xFFFFFF, 0x000000, 0xFF0000}},
      {"8-bit CIELab, a and b below zero", Samples(1, 8, 3, PHOTOMETRIC_CIELAB, kUint, {222, 0xB1, 0x51}),
       {0x00FF00}},
      {"8-bit ICC Lab, a and b offset by 128", Samples(2, 8, 3, PHOTOMETRIC_ICCLAB, kUint, {255, 128, 128, 138, 209, 198}),
       {0xFFFFFF, 0xFF0000}},
      {"16-bit CIELab", Samples(2, 16, 3, PHOTOMETRIC_CIELAB, kUint, Raw<uint16_t>({65535, 0, 0, 35580, 20685, 17892})),
       {0xFFFFFF, 0xFF0000}},
      {"white point of the file", Samples(1, 8, 3, PHOTOMETRIC_CIELAB, kUint, {255, 0, 0}, whitePoint(0.3127f, 0.329f)),
       {0xFFFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffGraphic tiff;
    Decode(tiff, test::MakeTiff({c.page}));
    ASSERT_EQ(tiff.ImageFormat(), dfTrueColor);
    const auto got = Colours(tiff);
    // Each channel is then compared on its own, so a miss points at one channel of one pixel.
    ASSERT_EQ(got.size(), c.expected.size());
    // Lab of 8 bits a step lands within a few levels of the colour.
    for (size_t i = 0; i < got.size(); ++i)
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((got[i] >> shift) & 0xFF), static_cast<int>((c.expected[i] >> shift) & 0xFF), 4)
            << i << " " << std::hex << got[i];
  }
}

// Each refused sample layout throws ETiffError with text naming the layout. 64-bit samples are
// refused as unsigned integers, though the double rgb case reads. 4-bit samples are refused as
// signed, though 8-bit signed ones read.
TEST(TiffSamples, SampleKindsThatCannotBeReadAreSaidInWords) {
  const std::pair<std::string, SamplePage> cases[] = {
      {"TIFF: 64-bit samples are not supported", Samples(1, 64, 1, kGrey, kUint, Bytes(8))},
      {"TIFF: 24-bit floating-point samples are not supported", Samples(1, 24, 1, kGrey, kFloat, Bytes(3))},
      {"TIFF: 4-bit signed samples are not supported", Samples(2, 4, 1, kGrey, kInt, Bytes(1))},
      {"TIFF: complex samples are not supported", Samples(1, 32, 1, kGrey, SAMPLEFORMAT_COMPLEXIEEEFP, Bytes(4))},
      {"TIFF: RGB pictures of 2 samples a pixel are not supported", Samples(1, 16, 2, kRgb, kUint, Bytes(4))},
      {"TIFF: transparency mask pictures are not supported", Samples(8, 1, 1, PHOTOMETRIC_MASK, kUint, Bytes(1))},
  };
  for (const auto& [message, page] : cases) {
    SCOPED_TRACE(message);
    TTiffGraphic tiff;
    try {
      Decode(tiff, test::MakeTiff({page}));
      ADD_FAILURE() << "no error";
    } catch (const ETiffError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// A 1-bit page with a colour map opens as a picture of its own two colours; black and
// white 1-bit pages stay with the paged road that shrinks faxes.
TEST(TiffSamples, OnlyBlackAndWhiteOneBitPagesTakeThePagedRoad) {
  const auto dir = test::MakeTestDir("tiff-onebit");
  test::TiffPage palette;
  palette.width = 8;
  palette.bits = 1;
  palette.photometric = PHOTOMETRIC_PALETTE;
  palette.pixels = {0x0F};
  palette.red = {65535, 0};
  palette.green = {65535, 32896};
  palette.blue = {65535, 0};
  test::TiffPage fax = palette;
  fax.photometric = PHOTOMETRIC_MINISWHITE;
  fax.red.clear(), fax.green.clear(), fax.blue.clear();
  fax.compression = COMPRESSION_CCITTFAX4;
  const std::pair<test::TiffPage, bool> cases[] = {{palette, false}, {fax, true}};
  for (const auto& [page, paged] : cases) {
    SCOPED_TRACE(paged);
    WriteFileAtomically(dir / "one.tif", test::MakeTiff({page}));
    // TiffReader::header opens the file by path and fills only the header. Paged is set for the
    // min-is-white fax page but not for the page with a colour map.
    const ImgHeader header = TiffReader().header((dir / "one.tif").string(), ImgReadOptions{});
    EXPECT_EQ(header.Paged, paged);
    EXPECT_EQ(header.Width, 8);
  }
  // Loaded fully, the palette page stays dfBlackWhite but reports its map's colours. 0x0F makes
  // the first four pixels index 0, white from 65535s, and the last four index 1, whose green of
  // 32896 is 0x80, giving 0x008000.
  WriteFileAtomically(dir / "one.tif", test::MakeTiff({palette}));
  TTiffGraphic tiff;
  tiff.LoadTiffFile(dir / "one.tif", 1);
  EXPECT_EQ(tiff.ImageFormat(), dfBlackWhite);
  EXPECT_EQ(Colours(tiff), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x008000, 0x008000, 0x008000,
                                                  0x008000}));
}

}  // namespace
}  // namespace kelvra
