/*
 * Tests TTiffGraphic's reading and writing with TIFF files built in memory. MakeTiff turns
 * TiffPage descriptions into files, Decode reads one page from a memory stream, and each test
 * checks the resulting format, pixels, compression kind, densities or error text. PatchTag and
 * FirstStrip change or locate values in the first directory of these little-endian files to make
 * damaged or oversized inputs. The header tests use LoadTiffFile with page -1, and a stream that
 * counts bytes read, to show that only directories are read. The write tests save with test::Save,
 * then read the tags back with test::ReadTiffTags or decode the file again.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <cctype>

#include "imaging/stream.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/atomic_file.h"
#include "png_tiff_fixtures.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::Fill;
using test::Save;
using test::Bytes;
using test::MakeTiff;
using test::TiffPage;

// The value of a tag of the first directory of a little-endian TIFF, changed in place;
// newTag renames the entry instead.
Bytes PatchTag(Bytes file, uint16_t tag, uint32_t value, std::optional<uint16_t> newTag = {}) {
  // Bounds-checked little-endian 16-bit read: at() throws std::out_of_range on a cut file instead
  // of reading past its end.
  const auto get16 = [&](size_t at) { return static_cast<uint16_t>(file.at(at) | (file.at(at + 1) << 8)); };
  // Bytes 4 to 7 of a classic TIFF header hold the offset of the first directory. A directory
  // starts with a 2-byte entry count, followed by 12-byte entries of tag, type, count and value.
  const size_t ifd = file.at(4) | (file.at(5) << 8) | (file.at(6) << 16) | (size_t{file.at(7)} << 24);
  for (size_t i = 0, n = get16(ifd); i < n; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (get16(entry) != tag) continue;
    if (newTag) {
      file[entry] = static_cast<uint8_t>(*newTag);
      file[entry + 1] = static_cast<uint8_t>(*newTag >> 8);
    } else {
      // Type 3 is SHORT. A value that fits keeps the SHORT type and fills 2 bytes; otherwise the
      // entry becomes LONG and takes 4 bytes. Compression 32809 stays SHORT, while a strip offset
      // of 1 << 30 needs LONG. The count field is not touched, so this suits entries that hold one
      // value.
      const bool shortValue = get16(entry + 2) == 3 && value <= 0xFFFF;
      if (!shortValue) file[entry + 2] = 4, file[entry + 3] = 0;  // LONG
      for (int b = 0; b < (shortValue ? 2 : 4); ++b) file[entry + 8 + b] = static_cast<uint8_t>(value >> (8 * b));
    }
    return file;
  }
  // A tag missing from the first directory means the fixture itself is wrong, so the test stops
  // with an exception.
  throw std::runtime_error("tag not found");
}

// The offset of the first strip of a little-endian TIFF with one strip offset.
size_t FirstStrip(const Bytes& file) {
  // Walks the directory like PatchTag, without bounds checks. The entry's 4-byte value field is
  // taken as the offset, which holds while the page has one strip.
  const size_t ifd = file[4] | (file[5] << 8) | (file[6] << 16) | (size_t{file[7]} << 24);
  for (size_t i = 0, n = file[ifd] | (file[ifd + 1] << 8); i < n; ++i) {
    const size_t e = ifd + 2 + 12 * i;
    if ((file[e] | (file[e + 1] << 8)) == TIFFTAG_STRIPOFFSETS)
      return file[e + 8] | (file[e + 9] << 8) | (file[e + 10] << 16) | (size_t{file[e + 11]} << 24);
  }
  throw std::runtime_error("no strip offsets");
}

// photometric is optional so that a case can leave the tag out. Compression defaults to none.
TiffPage Page(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples, std::optional<uint16_t> photometric,
              Bytes pixels, uint16_t compression = COMPRESSION_NONE) {
  TiffPage p;
  p.width = width;
  p.height = height;
  p.bits = bits;
  p.samples = samples;
  p.photometric = photometric;
  p.pixels = std::move(pixels);
  p.compression = compression;
  return p;
}

// Takes the page by value, so the caller's page stays as it was.
TiffPage With(TiffPage p, const std::function<void(TiffPage&)>& change) {
  change(p);
  return p;
}

void Decode(TTiffGraphic& tiff, const Bytes& file, int page = 1) {
  TMemoryStream in = TMemoryStream::View(file);
  tiff.ReadImage(in, page);
}

// With indices set, gives palette or grey indices from GetPixelIndex; otherwise gives 0xRRGGBB
// colours. Both run row by row from the top.
std::vector<uint32_t> Pixels(const TDibGraphic& picture, bool indices) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      out.push_back(indices ? static_cast<uint32_t>(picture.GetPixelIndex(x, y)) : picture.GetPixel(x, y));
  return out;
}

constexpr uint16_t kMinIsWhite = PHOTOMETRIC_MINISWHITE, kMinIsBlack = PHOTOMETRIC_MINISBLACK,
                   kRgb = PHOTOMETRIC_RGB, kPalette = PHOTOMETRIC_PALETTE;

// One decoding case: the page to build, the format and pixels the reader must produce, and whether
// those pixels are compared as indices or as colours.
struct DecodeCase {
  std::string name;
  TiffPage page;
  TDibFormat format;
  bool indices;
  std::vector<uint32_t> expected;
  int kind;  // the picture's Compression afterwards
};

TEST(TiffRead, EachKindOfFileBecomesItsFormatWithKnownPixels) {
  // Two rows of ten 1-bit pixels; 1 is black in a min-is-white file.
  const Bytes bilevel = {0x80, 0x40, 0x00, 0x00};
  // Row 0's first ten bits, 1000 0000 01, mark pixels 0 and 9 black, which is index 0. Every other
  // pixel, and all of row 1, is white, index 1. In dfBlackWhite index 0 is black, as the
  // min-is-black cases below also show.
  const std::vector<uint32_t> bilevelWhite = {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<DecodeCase> cases;
  struct Codec {
    const char* name;
    uint16_t tag;
    uint32_t t4;
    int kind;
  };
  // The expected kind is what Compression() reports after reading. Huffman reads as Fax Group 3
  // 1D's kind 2. LZW has no write kind, so it leaves 4, the kind NewImage gives a black and white
  // picture.
  for (const Codec& c : {Codec{"none", COMPRESSION_NONE, 0, 0}, Codec{"packbits", COMPRESSION_PACKBITS, 0, 1},
                         Codec{"huffman", COMPRESSION_CCITTRLE, 0, 2}, Codec{"fax3 1d", COMPRESSION_CCITTFAX3, 0, 2},
                         Codec{"fax3 2d", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, 3},
                         Codec{"fax4", COMPRESSION_CCITTFAX4, 0, 4}, Codec{"lzw", COMPRESSION_LZW, 0, 4},
                         Codec{"deflate 8", COMPRESSION_ADOBE_DEFLATE, 0, 5},
                         Codec{"deflate 32946", COMPRESSION_DEFLATE, 0, 5}})
    cases.push_back({std::string("1-bit min-is-white ") + c.name,
                     With(Page(10, 2, 1, 1, kMinIsWhite, bilevel, c.tag), [&](TiffPage& p) { p.t4Options = c.t4; }),
                     dfBlackWhite, true, bilevelWhite, c.kind});
  // Fax compression implies 1 bit, so a missing BitsPerSample is accepted here. The uncompressed
  // case in BadFilesRaiseTheirSteps shows the same omission failing.
  cases.push_back({"fax without bits per sample counts 1",
                   With(Page(10, 2, 1, 1, kMinIsWhite, bilevel, COMPRESSION_CCITTFAX4), [](TiffPage& p) { p.writeBits = false; }),
                   dfBlackWhite, true, bilevelWhite, 4});
  cases.push_back({"1-bit min-is-black", Page(10, 1, 1, 1, kMinIsBlack, {0x80, 0x40}), dfBlackWhite, true,
                   {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0});
  // A tiled min-is-white page must give the same indices as a stripped one, so the inversion
  // happens exactly once.
  cases.push_back({"1-bit min-is-white tiled, inverted once",
                   With(Page(10, 2, 1, 1, kMinIsWhite, bilevel), [](TiffPage& p) { p.tile = 16; }), dfBlackWhite, true,
                   bilevelWhite, 0});
  cases.push_back({"1-bit min-is-black fax", Page(10, 1, 1, 1, kMinIsBlack, {0x80, 0x40}, COMPRESSION_CCITTFAX4),
                   dfBlackWhite, true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 4});
  // 0x1B packs 00 01 10 11, the values 0 to 3. Each is multiplied by 5 to reach 0, 5, 10 and 15 of
  // sixteen levels; min-is-white gives 15 minus each.
  cases.push_back({"2-bit grey spread over sixteen levels", Page(4, 1, 2, 1, kMinIsBlack, {0x1B}), dfGray16, true,
                   {0, 5, 10, 15}, 0});
  cases.push_back({"2-bit min-is-white", Page(4, 1, 2, 1, kMinIsWhite, {0x1B}), dfGray16, true, {15, 10, 5, 0}, 0});
  // Two samples per pixel with no ExtraSamples tag: the first sample gives the grey, so 1 and 3
  // become 0x010101 and 0x030303.
  cases.push_back({"8-bit grey with a second sample", Page(2, 1, 8, 2, kMinIsBlack, {1, 2, 3, 4}), dfTrueColor, false,
                   {0x010101, 0x030303}, 0});
  cases.push_back({"4-bit grey", Page(3, 1, 4, 1, kMinIsBlack, {0x12, 0x30}), dfGray16, true, {1, 2, 3}, 0});
  // 0x12 0x30 give 1, 2 and 3, and the last half byte pads the row. Min-is-white subtracts each
  // value from 15.
  cases.push_back({"4-bit min-is-white", Page(3, 1, 4, 1, kMinIsWhite, {0x12, 0x30}), dfGray16, true, {14, 13, 12}, 0});
  cases.push_back({"8-bit grey", Page(3, 1, 8, 1, kMinIsBlack, {0, 100, 255}), dfGray256, true, {0, 100, 255}, 0});
  cases.push_back({"8-bit min-is-white", Page(3, 1, 8, 1, kMinIsWhite, {0, 100, 255}), dfGray256, true, {255, 155, 0}, 0});
  // With no Photometric tag the page counts as min-is-white, so 100 reads as 155.
  cases.push_back({"8-bit without photometric is min-is-white", Page(3, 1, 8, 1, std::nullopt, {0, 100, 255}),
                   dfGray256, true, {255, 155, 0}, 0});
  cases.push_back({"8-bit min-is-white tiled, inverted once",
                   With(Page(3, 1, 8, 1, kMinIsWhite, {0, 100, 255}), [](TiffPage& p) { p.tile = 16; }), dfGray256,
                   true, {255, 155, 0}, 0});
  cases.push_back({"8-bit grey lzw", Page(3, 1, 8, 1, kMinIsBlack, {7, 8, 9}, COMPRESSION_LZW), dfGray256, true,
                   {7, 8, 9}, 1});
  // The samples are little-endian 0x1234 and 0xFEFF, and only their high bytes reach the 24-bit
  // colour.
  cases.push_back({"16-bit grey through RGBA", Page(2, 1, 16, 1, kMinIsBlack, {0x34, 0x12, 0xFF, 0xFE}), dfTrueColor,
                   false, {0x121212, 0xFEFEFE}, 0});
  const Bytes rgb = {1, 2, 3, 250, 251, 252, 9, 8, 7, 0, 0, 0};
  const std::vector<uint32_t> rgbColours = {0x010203, 0xFAFBFC, 0x090807, 0};
  // On these rgb pages LZW leaves kind 1 rather than 4: the kind left behind is the one NewImage
  // gives true colour.
  for (const Codec& c : {Codec{"none", COMPRESSION_NONE, 0, 0}, Codec{"packbits", COMPRESSION_PACKBITS, 0, 1},
                         Codec{"lzw", COMPRESSION_LZW, 0, 1}, Codec{"deflate 8", COMPRESSION_ADOBE_DEFLATE, 0, 5},
                         Codec{"deflate 32946", COMPRESSION_DEFLATE, 0, 5}})
    cases.push_back({std::string("rgb ") + c.name, Page(2, 2, 8, 3, kRgb, rgb, c.tag), dfTrueColor, false, rgbColours,
                     c.kind});
  // Codecs the installed libtiff may lack are read when it has them; never written.
  for (const uint16_t tag : {COMPRESSION_LZMA, COMPRESSION_ZSTD})
    if (TIFFIsCODECConfigured(tag))
      cases.push_back({"rgb codec " + std::to_string(tag), Page(2, 2, 8, 3, kRgb, rgb, tag), dfTrueColor, false,
                       rgbColours, tcPackbits});
  cases.push_back({"rgb tiled", With(Page(2, 2, 8, 3, kRgb, rgb), [](TiffPage& p) { p.tile = 16; }), dfTrueColor,
                   false, rgbColours, 0});
  cases.push_back({"rgb separate planes",
                   With(Page(2, 1, 8, 3, kRgb, {1, 250, 2, 251, 3, 252}),
                        [](TiffPage& p) { p.planar = PLANARCONFIG_SEPARATE; }),
                   dfTrueColor, false, {0x010203, 0xFAFBFC}, 0});
  // Four samples with no ExtraSamples tag: the fourth is ignored, so a pixel with 0 there keeps
  // 0x010203.
  cases.push_back({"rgba keeps colour, drops alpha", Page(2, 1, 8, 4, kRgb, {1, 2, 3, 0, 4, 5, 6, 255}), dfTrueColor,
                   false, {0x010203, 0x040506}, 0});
  // Unassociated alpha is applied over black. At alpha 128, the colour 200, 100, 50 becomes 100,
  // 50, 25 (0x643219), and alpha 0 gives black. Associated alpha treats the colour as already
  // weighted, so both pixels stay 0xC86432.
  for (const auto& [kind, colours] : {std::pair<uint16_t, std::vector<uint32_t>>{EXTRASAMPLE_UNASSALPHA, {0x000000, 0x643219}},
                                      {EXTRASAMPLE_ASSOCALPHA, {0xC86432, 0xC86432}}})
    cases.push_back({"rgba alpha kind " + std::to_string(kind) + ", shown over black",
                     With(Page(2, 1, 8, 4, kRgb, {200, 100, 50, 0, 200, 100, 50, 128}),
                          [kind](TiffPage& p) {
                            // kind is captured by value, so the pointer passed to TIFFSetField
                            // still points at live data when MakeTiff runs the callback after this
                            // loop step.
                            p.tags = [kind](TIFF* tif) { TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind); };
                          }),
                     dfTrueColor, false, colours, 0});
  // The little-endian 16-bit samples are 0x1200, 0x3400 and 0x5600, and only their high bytes are
  // kept.
  cases.push_back({"16-bit rgb through RGBA", Page(1, 1, 16, 3, kRgb, {0, 0x12, 0, 0x34, 0, 0x56}), dfTrueColor, false,
                   {0x123456}, 0});
  // Full cyan ink alone leaves green and blue, 0x00FFFF.
  cases.push_back({"cmyk through RGBA", Page(1, 1, 8, 4, PHOTOMETRIC_SEPARATED, {255, 0, 0, 0}), dfTrueColor, false,
                   {0x00FFFF}, 0});
  // A colour map needs 2^bits entries for each of red, green and blue, so the colours given are
  // padded with zeros to that length.
  const auto palette = [](TiffPage p, std::vector<uint16_t> r, std::vector<uint16_t> g, std::vector<uint16_t> b) {
    const size_t n = size_t{1} << p.bits;
    r.resize(n), g.resize(n), b.resize(n);
    p.red = r, p.green = g, p.blue = b;
    return p;
  };
  // Entry 1's blue of 32768 comes out as 0x7F. So 16-bit entries are scaled down and rounded down,
  // not cut to their high byte, which would give 0x80. 257 x 10 comes back as 10.
  cases.push_back({"8-bit palette, 16-bit map",
                   palette(Page(2, 1, 8, 1, kPalette, {1, 2}), {0, 65535, 257 * 10}, {0, 0, 257 * 20}, {0, 32768, 257 * 30}),
                   dfColor256, false, {0xFF007F, 0x0A141E}, 0});
  // When no entry is above 255 the map counts as 8-bit, so 128 stays 0x80.
  cases.push_back({"8-bit palette, map below 256 taken as 8-bit",
                   palette(Page(2, 1, 8, 1, kPalette, {1, 2}), {0, 255, 10}, {0, 0, 20}, {0, 128, 30}), dfColor256,
                   false, {0xFF0080, 0x0A141E}, 0});
  // 0x21 holds indices 2 and 1: entry 2 is red and entry 1 is green.
  cases.push_back({"4-bit palette", palette(Page(2, 1, 4, 1, kPalette, {0x21}), {0, 0, 65535}, {0, 65535, 0}, {65535, 0, 0}),
                   dfColor16, false, {0xFF0000, 0x00FF00}, 0});
  cases.push_back({"2-bit palette", palette(Page(4, 1, 2, 1, kPalette, {0x1B}), {65535, 0, 0, 0}, {0, 65535, 0, 0},
                                              {0, 0, 65535, 0}),
                   dfColor16, false, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}, 0});
  // 0xF8 starts with 111 110, which are indices 7 and 6, red and blue. Palettes of 2 and 3 bits
  // widen to dfColor16.
  cases.push_back({"3-bit palette", palette(Page(2, 1, 3, 1, kPalette, {0xF8}), {0, 0, 0, 0, 0, 0, 0, 65535}, {0, 0, 0, 0, 0, 0, 0, 0},
                                              {0, 0, 0, 0, 0, 0, 65535, 0}),
                   dfColor16, false, {0xFF0000, 0x0000FF}, 0});
  // 0x40 gives indices 0 and 1. The page stays dfBlackWhite, but its colours come from the map.
  cases.push_back({"1-bit palette keeps its two colours",
                   palette(Page(2, 1, 1, 1, kPalette, {0x40}), {65535, 0}, {0, 0}, {0, 65535}), dfBlackWhite, false,
                   {0xFF0000, 0x0000FF}, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffGraphic tiff;
    Decode(tiff, MakeTiff({c.page}));
    EXPECT_EQ(tiff.ImageFormat(), c.format);
    EXPECT_EQ(Pixels(tiff, c.indices), c.expected);
    EXPECT_EQ(tiff.Compression(), c.kind);
  }
}

TEST(TiffRead, JpegFilesOpenThroughTheRgbaReader) {
  struct Case {
    const char* name;
    TiffPage page;
    TDibFormat format;
    uint32_t colour;
  };
  // JPEG is lossy, so one inner pixel is checked within 3 levels per channel. The min-is-white
  // grey 50 reads as 255 - 50 = 205, which is 0xCD.
  const Case cases[] = {
      {"rgb", Page(16, 16, 8, 3, kRgb, [] {
         Bytes b;
         for (int i = 0; i < 256; ++i) b.insert(b.end(), {200, 100, 50});
         return b;
       }(), COMPRESSION_JPEG), dfTrueColor, 0xC86432},
      {"grey", Page(16, 16, 8, 1, kMinIsBlack, Bytes(256, 50), COMPRESSION_JPEG), dfGray256, 0x323232},
      {"min-is-white grey, inverted once", Page(16, 16, 8, 1, kMinIsWhite, Bytes(256, 50), COMPRESSION_JPEG), dfGray256,
       0xCDCDCD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffGraphic tiff;
    Decode(tiff, MakeTiff({c.page}));
    EXPECT_EQ(tiff.ImageFormat(), c.format);
    const uint32_t got = tiff.GetPixel(7, 7);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.colour >> shift) & 0xFF), 3);
    EXPECT_EQ(tiff.Compression(), tcPackbits);  // JPEG is not written: NewImage's kind stays
  }
}

TEST(TiffRead, ResolutionInInchesOrConverted) {
  struct Case {
    std::optional<uint16_t> unit;
    std::optional<float> x, y;
    uint16_t xDpi, yDpi;
  };
  // No unit counts as inches. 72.5 and 71.5 both give 72, which fits rounding half to even but not
  // truncation or rounding half away from zero. Centimetres are multiplied by 2.54, so 118.11
  // gives 300 and 39.37 gives 100. Unit none is converted like centimetres, so 100 gives 254.
  // Missing resolutions give kScreenDpi, and huge values are clamped to 65535.
  const Case cases[] = {
      {std::nullopt, 300, 150, 300, 150},   {RESUNIT_INCH, 72.5f, 71.5f, 72, 72},
      {RESUNIT_CENTIMETER, 118.11f, 39.37f, 300, 100}, {RESUNIT_NONE, 100, 100, 254, 254},
      {RESUNIT_INCH, std::nullopt, std::nullopt, kScreenDpi, kScreenDpi},
      {RESUNIT_INCH, 1e9f, 70000, 65535, 65535},
  };
  for (const auto& c : cases) {
    TTiffGraphic tiff;
    Decode(tiff, MakeTiff({With(Page(1, 1, 8, 1, kMinIsBlack, {0}), [&](TiffPage& p) {
      p.resolutionUnit = c.unit;
      p.xResolution = c.x;
      p.yResolution = c.y;
    })}));
    EXPECT_EQ(tiff.XDensity(), c.xDpi);
    EXPECT_EQ(tiff.YDensity(), c.yDpi);
  }
}

TEST(TiffRead, PagesAreCountedAndReadOneByOne) {
  const Bytes file = MakeTiff({Page(3, 1, 8, 1, kMinIsBlack, {1, 2, 3}), Page(2, 2, 8, 3, kRgb, Bytes(12, 9)),
                               Page(9, 1, 1, 1, kMinIsBlack, {0xFF, 0x80})});
  TTiffGraphic tiff;
  TMemoryStream in = TMemoryStream::View(file);
  // Three pages of different sizes and formats. Each Decode below reads the same bytes again for
  // the page asked for, counting from 1.
  EXPECT_EQ(tiff.GetImageCount(in), 3);
  struct Case {
    int page;
    int32_t width, height;
    TDibFormat format;
  };
  for (const Case& c : {Case{1, 3, 1, dfGray256}, Case{2, 2, 2, dfTrueColor}, Case{3, 9, 1, dfBlackWhite}}) {
    Decode(tiff, file, c.page);
    EXPECT_EQ(tiff.Width(), c.width);
    EXPECT_EQ(tiff.Height(), c.height);
    EXPECT_EQ(tiff.ImageFormat(), c.format);
  }
  // Page 0 and a page past the last both throw ETiffError naming the page.
  for (int page : {0, 4}) {
    try {
      Decode(tiff, file, page);
      ADD_FAILURE() << page;
    } catch (const ETiffError& e) {
      EXPECT_EQ(std::string(e.what()), "TIFF: the file has no page " + std::to_string(page));
    }
  }
}

// A TIFF after other bytes: the reader copies the rest so offsets count from its start.
TEST(TiffRead, AFileAfterOtherBytesInTheStream) {
  Bytes bytes = {'x', 'y', 'z'};
  const Bytes file = MakeTiff({Page(3, 1, 8, 1, kMinIsBlack, {4, 5, 6})});
  bytes.insert(bytes.end(), file.begin(), file.end());
  TMemoryStream in = TMemoryStream::View(bytes);
  // Reading starts just after the three stray bytes, where the TIFF begins.
  in.SetPosition(3);
  TTiffGraphic tiff;
  tiff.ReadImage(in, 1);
  EXPECT_EQ(Pixels(tiff, true), (std::vector<uint32_t>{4, 5, 6}));
  // Reading moved the position, so it is set back before counting pages.
  in.SetPosition(3);
  EXPECT_EQ(tiff.GetImageCount(in), 1);
}

struct ErrorCase {
  std::string name;
  Bytes file;
  std::string message;
};

TEST(TiffRead, BadFilesRaiseTheirSteps) {
  const Bytes grey = MakeTiff({Page(4, 4, 8, 1, kMinIsBlack, Bytes(16, 77))});
  Bytes badDeflate = MakeTiff({Page(64, 4, 8, 1, kMinIsBlack, Bytes(256, 77), COMPRESSION_ADOBE_DEFLATE)});
  // Overwriting the first 8 bytes of the compressed strip with 0xFF makes the inflate step fail
  // inside libtiff's strip read.
  std::fill_n(badDeflate.begin() + static_cast<std::ptrdiff_t>(FirstStrip(badDeflate)), 8, uint8_t{0xFF});
  Bytes badFax = MakeTiff({Page(64, 8, 1, 1, kMinIsWhite, Bytes(64, 0x5A), COMPRESSION_CCITTFAX4)});
  // Zeroing the first 6 bytes of the fax strip leaves rows that do not decode. This is reported as
  // damaged picture data rather than as a libtiff call failure.
  std::fill_n(badFax.begin() + static_cast<std::ptrdiff_t>(FirstStrip(badFax)), 6, uint8_t{0x00});
  Bytes badJpeg;
  {
    Bytes rgb(16 * 16 * 3, 128);
    badJpeg = MakeTiff({Page(16, 16, 8, 3, kRgb, rgb, COMPRESSION_JPEG)});
    const size_t strip = FirstStrip(badJpeg);
    // Zeroing the first 40 bytes of the JPEG strip breaks the JPEG stream, which gives the same
    // damaged-data text as the fax case.
    std::fill(badJpeg.begin() + static_cast<std::ptrdiff_t>(strip), badJpeg.begin() + static_cast<std::ptrdiff_t>(strip + 40), uint8_t{0});
  }
  // A palette page with two 8-bit samples adds up to 16 bits per pixel, which the reader refuses
  // by bit count.
  TiffPage palette2 = Page(2, 1, 8, 2, kPalette, {1, 0, 2, 0});
  palette2.red = palette2.green = palette2.blue = std::vector<uint16_t>(256, 0);
  // A 16-bit palette needs a 65536-entry map for each colour; the reader refuses such pages with
  // its own sentence.
  TiffPage palette16 = Page(1, 1, 16, 1, kPalette, {0, 0});
  palette16.red = palette16.green = palette16.blue = std::vector<uint16_t>(65536, 0);
  // The text shows where each failure arose. libtiff calls give "ETiffError" and the call name,
  // the reader's own checks give "TIFF:" sentences, and the compression checks give the same texts
  // SetCompression throws. Any std::exception is caught, so only the text is compared.
  const std::vector<ErrorCase> cases = {
      {"empty", {}, "ETiffError TIFFOpen"},
      {"not a TIFF", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "ETiffError TIFFOpen"},
      {"cut before the directory", Bytes(grey.begin(), grey.begin() + 12), "ETiffError TIFFOpen"},
      {"8-bit palette with two samples", MakeTiff({palette2}), "ETiffError Unsupported bit count: 16"},
      {"bits per sample missing", MakeTiff({With(Page(8, 1, 1, 1, kMinIsBlack, {0xF0}), [](TiffPage& p) { p.writeBits = false; })}),
       "ETiffError TIFFGetField: Tag = 258"},
      {"strip that does not inflate", badDeflate, "ETiffError TIFFReadEncodedStrip"},
      {"strip beyond the end", PatchTag(grey, TIFFTAG_STRIPOFFSETS, 1u << 30), "ETiffError TIFFReadEncodedStrip"},
      {"fax rows that do not decode", badFax, "TIFF: the picture data is damaged and cannot be read"},
      {"JPEG that does not decode", badJpeg, "TIFF: the picture data is damaged and cannot be read"},
      {"16-bit palette", MakeTiff({palette16}), "TIFF: 16-bit palette pictures are not supported"},
      {"compression unknown", PatchTag(grey, TIFFTAG_COMPRESSION, 32809), "Unsupported compression tag, 32809"},
      {"fax compression on 8-bit grey", PatchTag(grey, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4),
       "Fax Group 4 compression not supported with 8bpp gray images"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffGraphic tiff;
    try {
      Decode(tiff, c.file);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(TiffRead, SizesBeyondTheCapsAreRefusedBeforeAllocating) {
  const Bytes grey = MakeTiff({Page(4, 4, 8, 1, kMinIsBlack, Bytes(16, 77))});
  // A 16-bit grey page of 2^20 x 600 pixels fits 2 GiB as a 24-bit picture but not as
  // the RGBA reader's raster of four bytes a pixel.
  const Bytes deep = MakeTiff({With(Page(4, 4, 16, 1, kMinIsBlack, Bytes(32)), [](TiffPage& p) { p.rowsPerStrip = 1000; })});
  // A width over 2^20 and a height of four billion are refused from the tags alone.
  const std::pair<const char*, Bytes> cases[] = {
      {"wider than 2^20", PatchTag(grey, TIFFTAG_IMAGEWIDTH, (1u << 20) + 1)},
      {"4e9 rows", PatchTag(grey, TIFFTAG_IMAGELENGTH, 4000000000u)},
      {"raster above 2 GiB", PatchTag(PatchTag(deep, TIFFTAG_IMAGEWIDTH, 1u << 20), TIFFTAG_IMAGELENGTH, 600)},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    TTiffGraphic tiff;
    EXPECT_THROW(Decode(tiff, file), EPictureTooLarge);
    // Empty() afterwards shows the refusal came before any picture was made.
    EXPECT_TRUE(tiff.Empty());
  }
  // Within the caps, a strip that cannot hold the rows is an error, not a read past it.
  TTiffGraphic tiff;
  EXPECT_THROW(Decode(tiff, PatchTag(grey, TIFFTAG_IMAGELENGTH, 1u << 20)), ETiffError);
}

TEST(TiffHeader, LoadTiffFileWithPageMinusOneReadsOnlyTheHeader) {
  const auto dir = test::MakeTestDir("tiff-header");
  struct Case {
    std::string name;
    Bytes file;
    TTiffHeader header;
    std::string compressionName;
  };
  // The header is compared as Width, Height, BitsPerPixel, CompressionTag and Kind. BitsPerPixel
  // reports what the picture will hold: 24 for 16-bit grey and for 8-bit rgba, and 16 for YCbCr. A
  // file that is not a TIFF throws nothing here; it leaves every header field at zero and the name
  // "Unknown".
  const Case cases[] = {
      {"fax", MakeTiff({Page(10, 2, 1, 1, kMinIsWhite, Bytes(4), COMPRESSION_CCITTFAX4)}), {10, 2, 1, 4, 4}, "Fax Group 4"},
      {"fax 3 2d", MakeTiff({With(Page(10, 2, 1, 1, kMinIsWhite, Bytes(4), COMPRESSION_CCITTFAX3),
                                  [](TiffPage& p) { p.t4Options = GROUP3OPT_2DENCODING; })}),
       {10, 2, 1, 3, 3}, "Fax Group 3"},
      {"rgb lzw", MakeTiff({Page(3, 5, 8, 3, kRgb, Bytes(45), COMPRESSION_LZW)}), {3, 5, 24, 5, 0}, "LZW (unsupported)"},
      {"grey 16 limited to 24", MakeTiff({Page(2, 1, 16, 1, kMinIsBlack, Bytes(4))}), {2, 1, 24, 1, 0}, "None"},
      {"rgba", MakeTiff({Page(2, 1, 8, 4, kRgb, Bytes(8), COMPRESSION_ADOBE_DEFLATE)}), {2, 1, 24, 8, 5}, "ZLib Adobe"},
      {"4-bit packbits", MakeTiff({Page(3, 1, 4, 1, kMinIsBlack, Bytes(2), COMPRESSION_PACKBITS)}), {3, 1, 4, 32773, 1}, "Packbits"},
      {"2-bit grey", MakeTiff({Page(4, 1, 2, 1, kMinIsBlack, {0x1B})}), {4, 1, 2, 1, 0}, "None"},
      {"YCbCr subsampled counts 16", MakeTiff({Page(4, 2, 8, 3, PHOTOMETRIC_YCBCR, Bytes(12))}), {4, 2, 16, 1, 0}, "None"},
      {"not a TIFF", {'n', 'o', 'p', 'e'}, {}, "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomically(dir / "h.tif", c.file);
    TTiffGraphic tiff;
    // Page -1 reads only the header, so the picture stays empty.
    tiff.LoadTiffFile(dir / "h.tif", -1);
    const TTiffHeader& h = tiff.Header();
    EXPECT_EQ((std::vector<uint32_t>{h.Width, h.Height, h.BitsPerPixel, h.CompressionTag, h.Kind}),
              (std::vector<uint32_t>{c.header.Width, c.header.Height, c.header.BitsPerPixel, c.header.CompressionTag,
                                     c.header.Kind}));
    EXPECT_EQ(tiff.CompressionName(), c.compressionName);
    EXPECT_TRUE(tiff.Empty());
  }
  TiffPage palette2 = Page(2, 1, 8, 2, kPalette, {1, 0, 2, 0});
  palette2.red = palette2.green = palette2.blue = std::vector<uint16_t>(256, 0);
  WriteFileAtomically(dir / "two.tif", MakeTiff({palette2}));
  TTiffGraphic tiff;
  try {
    // An unsupported bit count throws even when only the header is read.
    tiff.LoadTiffFile(dir / "two.tif", -1);
    ADD_FAILURE();
  } catch (const ETiffError& e) {
    EXPECT_STREQ(e.what(), "ETiffError Unsupported bit count: 16");
  }
  WriteFileAtomically(dir / "pages.tif", MakeTiff({Page(3, 1, 8, 1, kMinIsBlack, {1, 2, 3}), Page(2, 1, 8, 1, kMinIsBlack, {4, 5})}));
  // A normal page load afterwards replaces both the pixels and the header with those of page 2.
  tiff.LoadTiffFile(dir / "pages.tif", 2);
  EXPECT_EQ(Pixels(tiff, true), (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(tiff.Header().Width, 2u);
}

// A stream over bytes that counts what is read from it.
class TCountingStream : public TStream {
 public:
  explicit TCountingStream(Bytes bytes) : inner_(std::move(bytes)) {}
  // Counts only the bytes actually delivered. Seek passes through uncounted, so skipping over
  // pixel data adds nothing to the tally.
  size_t Read(void* buffer, size_t count) override {
    const size_t n = inner_.Read(buffer, count);
    read_ += n;
    return n;
  }
  // Writing is refused by reporting 0 bytes written.
  size_t Write(const void*, size_t) override { return 0; }
  uint64_t Seek(int64_t offset, TSeekOrigin origin) override { return inner_.Seek(offset, origin); }
  uint64_t Size() override { return inner_.Size(); }
  size_t BytesRead() const { return read_; }

 private:
  TMemoryStream inner_;
  size_t read_ = 0;
};

// The header and the page count come from the directories: the pages' data, most of a
// large file, is never read.
TEST(TiffHeader, HeaderAndPageCountReadTheDirectoriesOnly) {
  // Two pages of 240000 pixel bytes each. Reading fewer than 8192 bytes shows that neither page's
  // data was touched.
  const Bytes file = MakeTiff({Page(600, 400, 8, 1, kMinIsBlack, Bytes(240000, 7)),
                               Page(600, 400, 8, 1, kMinIsBlack, Bytes(240000, 9))});
  TCountingStream forHeader(file), forCount(file);
  TTiffGraphic tiff;
  // ReadHeader takes a page number, here the second page.
  tiff.ReadHeader(forHeader, 2);
  EXPECT_EQ(tiff.Header().Width, 600u);
  EXPECT_EQ(tiff.Header().Height, 400u);
  EXPECT_LT(forHeader.BytesRead(), 8192u);
  EXPECT_EQ(tiff.GetImageCount(forCount), 2);
  EXPECT_LT(forCount.BytesRead(), 8192u);
}

TEST(TiffHeader, CompressionNamesOfEveryTag) {
  const std::pair<int, const char*> names[] = {
      {1, "None"}, {2, "CCITT Huffman RLE"}, {3, "Fax Group 3"}, {4, "Fax Group 4"}, {5, "LZW (unsupported)"},
      {7, "JPEG"}, {8, "ZLib Adobe"}, {32771, "CCITT Aligned RLE "}, {32773, "Packbits"}, {32946, "Deflate"},
      {6, "Unknown"}, {34925, "Unknown"}};
  // EXPECT_STREQ compares exactly, so every name is fixed, spaces included. Tags 6 and 34925 have
  // no name of their own.
  for (const auto& [tag, name] : names) EXPECT_STREQ(TiffCompressionTagName(tag), name) << tag;
}

// ---- Writing ---------------------------------------------------------------------------

TEST(TiffWrite, NewImagePicksFaxGroup4OrPackbits) {
  // NewImage sets the write kind from the format: Fax Group 4 for black and white, and Packbits
  // for every other format.
  for (const TDibFormat format : {dfBlackWhite, dfGray16, dfGray256, dfColor16, dfColor256, dfTrueColor}) {
    TTiffGraphic tiff;
    tiff.NewImage(2, 2, format, nullptr, 0, 0);
    EXPECT_EQ(tiff.Compression(), format == dfBlackWhite ? tcFaxGroup4 : tcPackbits) << format;
  }
}

TEST(TiffWrite, SetCompressionRefusesKindsTheFormatCannotTake) {
  struct Case {
    TDibFormat format;
    int kind;
    const char* message;  // nullptr: allowed
  };
  const Case cases[] = {
      {dfTrueColor, tcFaxGroup3_1D, "Fax Group 3, 1D compression not supported with 24bpp color images"},
      {dfTrueColor, tcJpeg, "JPEG compression not supported with 24bpp color images"},
      {dfGray16, tcFaxGroup4, "Fax Group 4 compression not supported with 4bpp gray images"},
      {dfColor256, tcFaxGroup3_2D, "Fax Group 3, 2D compression not supported with 8bpp color images"},
      {dfBlackWhite, tcJpeg, "JPEG compression not supported with B/W images"},
      {dfBlackWhite, 9, "Unknown compression not supported with B/W images"},
      {dfBlackWhite, tcFaxGroup3_1D, nullptr},
      {dfGray256, tcZLibAdobe, nullptr},
      {dfTrueColor, tcNone, nullptr},
  };
  // A refused kind throws a text naming both the kind and the format. Fax kinds are accepted only
  // for black and white, and JPEG for none of the formats listed.
  for (const auto& c : cases) {
    TTiffGraphic tiff;
    tiff.NewImage(2, 2, c.format, nullptr, 0, 0);
    // Kept to show that a refused SetCompression changes nothing.
    const uint8_t before = tiff.Compression();
    if (c.message) {
      try {
        tiff.SetCompression(c.kind);
        ADD_FAILURE() << c.message;
      } catch (const ECorvaneError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
      EXPECT_EQ(tiff.Compression(), before);
    } else {
      tiff.SetCompression(c.kind);
      EXPECT_EQ(tiff.Compression(), c.kind);
    }
  }
}

TEST(TiffWrite, TagsByFormatAndKind) {
  struct Case {
    TDibFormat format;
    int kind;
    uint16_t compression, photometric, bits, samples;
    uint32_t rowsPerStrip, t4Options;
  };
  // Black and white pages write Photometric 1 (min-is-black), except under fax kinds, which write
  // 0 (min-is-white) and 256 rows per strip; every other case uses 16 rows. Fax Group 3 2D sets
  // T4Options to 1. dfGray16 writes 4 bits, the palette formats write Photometric 3, and true
  // colour writes RGB with 3 samples.
  const Case cases[] = {
      {dfBlackWhite, tcNone, 1, 1, 1, 1, 16, 0},          {dfBlackWhite, tcPackbits, 32773, 1, 1, 1, 16, 0},
      {dfBlackWhite, tcFaxGroup3_1D, 3, 0, 1, 1, 256, 0}, {dfBlackWhite, tcFaxGroup3_2D, 3, 0, 1, 1, 256, 1},
      {dfBlackWhite, tcFaxGroup4, 4, 0, 1, 1, 256, 0},    {dfBlackWhite, tcZLib, 32946, 1, 1, 1, 16, 0},
      {dfBlackWhite, tcZLibAdobe, 8, 1, 1, 1, 16, 0},     {dfGray16, tcPackbits, 32773, 1, 4, 1, 16, 0},
      {dfGray256, tcZLib, 32946, 1, 8, 1, 16, 0},         {dfColor16, tcNone, 1, 3, 4, 1, 16, 0},
      {dfColor256, tcZLibAdobe, 8, 3, 8, 1, 16, 0},       {dfTrueColor, tcPackbits, 32773, 2, 8, 3, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(DibFormatName(c.format)) + " " + TiffCompressionKindName(c.kind));
    TTiffGraphic tiff;
    // 40 x 300 pixels at 300 x 150 dpi. The 300 rows make 19 strips of 16 rows, or 2 strips of 256
    // rows.
    tiff.NewImage(40, 300, c.format, nullptr, 300, 150);
    Fill(tiff);
    tiff.SetCompression(c.kind);
    const std::time_t before = std::time(nullptr);
    const auto t = test::ReadTiffTags(Save(tiff));
    const std::time_t after = std::time(nullptr);
    // Every case writes PlanarConfiguration 1 and ResolutionUnit 2 (inches), along with the size
    // as given.
    EXPECT_EQ((std::vector<uint32_t>{t.compression, t.photometric, t.bits, t.samples, t.rowsPerStrip, t.t4Options,
                                     t.planar, t.unit, t.width, t.height}),
              (std::vector<uint32_t>{c.compression, c.photometric, c.bits, c.samples, c.rowsPerStrip, c.t4Options, 1, 2,
                                     40, 300}));
    EXPECT_EQ(t.xResolution, 300.0f);
    EXPECT_EQ(t.yResolution, 150.0f);
    EXPECT_EQ(t.software, "Corvane Image Library");
    // YYYY:MM:DD HH:MM:SS
    const std::string shape = "dddd:dd:dd dd:dd:dd";
    ASSERT_EQ(t.dateTime.size(), shape.size()) << t.dateTime;
    for (size_t i = 0; i < shape.size(); ++i)
      EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(t.dateTime[i])) != 0 : t.dateTime[i] == shape[i])
          << t.dateTime;
    std::tm written{};
    // The stamp is parsed as local time, with tm_isdst -1 letting mktime work out daylight saving.
    // It must fall between the clock readings taken around the save, allowing a second either
    // side.
    strptime(t.dateTime.c_str(), "%Y:%m:%d %H:%M:%S", &written);
    written.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&written);
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, after + 1);
  }
}

TEST(TiffWrite, EveryFormatAndKindRoundTrips) {
  for (const TDibFormat format : {dfBlackWhite, dfGray16, dfGray256, dfColor16, dfColor256, dfTrueColor})
    for (int kind = 0; kind < 8; ++kind) {
      TTiffGraphic tiff;
      tiff.NewImage(37, 20, format, nullptr, 200, 100);
      // NewImage runs before the skip check, which only passes over JPEG and the fax kinds on
      // formats other than black and white.
      if (kind == tcJpeg || (format != dfBlackWhite && kind >= tcFaxGroup3_1D && kind <= tcFaxGroup4)) continue;
      SCOPED_TRACE(std::string(DibFormatName(format)) + " " + TiffCompressionKindName(kind));
      Fill(tiff);
      tiff.SetCompression(kind);
      TTiffGraphic back;
      Decode(back, Save(tiff));
      EXPECT_EQ(back.ImageFormat(), format);
      EXPECT_EQ(back.Compression(), kind == tcZLibAdobe ? tcZLib : kind);  // tags 8 and 32946 both read as ZLib
      EXPECT_EQ(back.XDensity(), 200);
      EXPECT_EQ(back.YDensity(), 100);
      // Palette and grey formats compare indices; true colour compares colours.
      EXPECT_EQ(Pixels(back, format != dfTrueColor), Pixels(tiff, format != dfTrueColor));
      if (format == dfColor16 || format == dfColor256) {
        EXPECT_TRUE(std::equal(tiff.Palette().Used().begin(), tiff.Palette().Used().end(), back.Palette().Used().begin()));
      }
    }
}

TEST(TiffWrite, ColourMapIsTimes257WithUnusedEntriesZero) {
  // The first field of TRGBQuad goes to the blue map and the third to the red map. Entry 0 {255,
  // 0, 1} gives red 1 x 257 = 257 and blue 255 x 257 = 65535; entry 2 gives red 9 x 257 = 2313.
  const TPaletteRecord palette =
      TPaletteRecord::FromEntries(std::vector<TRGBQuad>{{255, 0, 1, 0}, {0, 255, 128, 0}, {7, 8, 9, 0}});
  TTiffGraphic tiff;
  tiff.NewImage(2, 2, dfColor256, &palette, 0, 0);
  const auto t = test::ReadTiffTags(Save(tiff));
  // An 8-bit map always has 256 entries, and the unused ones are zero.
  ASSERT_EQ(t.red.size(), 256u);
  EXPECT_EQ((std::vector<uint16_t>(t.red.begin(), t.red.begin() + 4)), (std::vector<uint16_t>{257, 32896, 2313, 0}));
  EXPECT_EQ((std::vector<uint16_t>(t.green.begin(), t.green.begin() + 4)), (std::vector<uint16_t>{0, 65535, 2056, 0}));
  EXPECT_EQ((std::vector<uint16_t>(t.blue.begin(), t.blue.begin() + 4)), (std::vector<uint16_t>{65535, 0, 1799, 0}));
  EXPECT_EQ(t.red[255], 0);
}

TEST(TiffWrite, BlackAndWhiteRowsAndPhotometricFollowKindAndPalette) {
  const TPaletteRecord whiteFirst =
      TPaletteRecord::FromEntries(std::vector<TRGBQuad>{{255, 255, 255, 0}, {0, 0, 0, 0}});
  struct Case {
    const char* name;
    bool lightFirst;
    int kind;
    uint16_t photometric;
    uint8_t firstByte;  // stored byte is 0x5A
  };
  // With the default black-first palette, fax kinds invert the row because their Photometric 0
  // calls 0 white, so 0x5A is stored as 0xA5. Without fax, Photometric 1 keeps the byte as it is.
  // A white-first palette already matches min-is-white, so it stores 0x5A with Photometric 0 under
  // any kind.
  const Case cases[] = {
      {"black first, fax", false, tcFaxGroup4, 0, 0xA5},
      {"black first, none", false, tcNone, 1, 0x5A},
      {"white first, fax", true, tcFaxGroup3_2D, 0, 0x5A},
      {"white first, packbits", true, tcPackbits, 0, 0x5A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTiffGraphic tiff;
    tiff.NewImage(8, 1, dfBlackWhite, c.lightFirst ? &whiteFirst : nullptr, 0, 0);
    tiff.ScanLine(0)[0] = 0x5A;
    tiff.SetCompression(c.kind);
    const Bytes file = Save(tiff);
    const auto t = test::ReadTiffTags(file);
    EXPECT_EQ(t.photometric, c.photometric);
    ASSERT_FALSE(t.firstRow.empty());
    EXPECT_EQ(t.firstRow[0], c.firstByte);
    TTiffGraphic back;
    Decode(back, file);
    // Whatever bytes were stored, reading back gives the same colours.
    EXPECT_EQ(Pixels(back, false), Pixels(tiff, false));
  }
}

TEST(TiffWrite, AppendingPagesAndWritingAfterOtherBytes) {
  TTiffGraphic a, b;
  a.NewImage(5, 3, dfGray256, nullptr, 0, 0);
  b.NewImage(2, 7, dfTrueColor, nullptr, 0, 0);
  Fill(a);
  Fill(b);
  TMemoryStream stream;
  // Each AppendToStream call adds a page after those already in the stream, so two calls make a
  // two-page file.
  a.AppendToStream(stream);
  b.AppendToStream(stream);
  // Counting and reading move the position, so each one starts again from 0.
  stream.SetPosition(0);
  TTiffGraphic back;
  EXPECT_EQ(back.GetImageCount(stream), 2);
  stream.SetPosition(0);
  back.ReadImage(stream, 2);
  EXPECT_EQ(Pixels(back, false), Pixels(b, false));
  stream.SetPosition(0);
  back.ReadImage(stream, 1);
  EXPECT_EQ(Pixels(back, true), Pixels(a, true));

  // SaveToStream writes at the current position, after two stray bytes, and the page reads back
  // from that position.
  TMemoryStream prefixed(Bytes{'a', 'b'});
  prefixed.SetPosition(2);
  a.SaveToStream(prefixed);
  prefixed.SetPosition(2);
  back.ReadImage(prefixed, 1);
  EXPECT_EQ(Pixels(back, true), Pixels(a, true));

  // The empty stream above accepted the first page, but a stream holding bytes that are not a TIFF
  // fails at TIFFOpen.
  TMemoryStream notTiff(Bytes{'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'});
  try {
    a.AppendToStream(notTiff);
    ADD_FAILURE();
  } catch (const ETiffError& e) {
    EXPECT_STREQ(e.what(), "ETiffError TIFFOpen");
  }
}

}  // namespace
}  // namespace kelvra
