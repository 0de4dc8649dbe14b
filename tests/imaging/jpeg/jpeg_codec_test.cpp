// The libjpeg wrapper: header, decoding at every scale and option, encoding with the
// linear quality scale, and hostile data.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/jpeg/jpeg_reader.h"
#include "jpeg_test_pictures.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::EncodedGradient;
using test::MakeGradient;

// A flat picture of one ink mix written by libjpeg as CMYK or YCCK, with or without
// the Adobe marker. Adobe's files hold the inks inverted (255 is no ink), so those
// are stored that way.
std::vector<uint8_t> FlatInks(int width, int height, std::array<uint8_t, 4> inks, J_COLOR_SPACE space,
                              bool adobe) {
  // Adobe-marked files keep each ink inverted, so a value v is stored as 255 - v; for example the
  // red ink {0, 255, 255, 0} is written as {255, 0, 0, 255}, and the decoder must undo this to get
  // the same colours as the plain file.
  if (adobe)
    for (uint8_t& v : inks) v = static_cast<uint8_t>(255 - v);
  // The error manager is set before jpeg_create_compress because libjpeg reports through it. With
  // jpeg_std_error's handler, a libjpeg error here ends the process instead of throwing.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // jpeg_mem_dest allocates and grows this buffer itself with malloc and fills size when
  // compression finishes, which is why it is released with std::free after the copy.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  // The input is always four components per pixel labelled CMYK. jpeg_set_defaults must come after
  // in_color_space because it reads it to choose the defaults.
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  // JCS_CMYK stores the four channels as given, while JCS_YCCK makes the encoder turn the first
  // three into a luma/chroma form and leave K alone.
  jpeg_set_colorspace(&c, space);
  // This line must follow jpeg_set_colorspace, which itself switches the Adobe marker on for CMYK
  // and YCCK; without this override the plain-CMYK case would still carry the marker.
  c.write_Adobe_marker = adobe ? TRUE : FALSE;
  // Quality 100 gives quantisation tables of all ones, so a flat colour comes back within the
  // small tolerances the tests allow.
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // The bytes repeat C, M, Y, K for each pixel, so one row serves for the whole picture.
  for (size_t i = 0; i < row.size(); ++i) row[i] = inks[i % 4];
  // The same row is fed until libjpeg has taken image_height rows.
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The compressed bytes are copied out before the libjpeg-owned buffer is freed.
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// The fixture pictures live in the jpeg folder under the directory named by the KELVRA_FIXTURES
// macro.
const std::filesystem::path kFixtures = std::filesystem::path(KELVRA_FIXTURES) / "jpeg";

// Returns the largest byte difference over rows fromRow up to but not including toRow, where a
// negative toRow means every row of a. The row width and format are taken from a, so b must be at
// least as wide and tall and have the same depth.
int MaxDifference(const TBitmap& a, const TBitmap& b, int32_t fromRow = 0, int32_t toRow = -1) {
  int worst = 0;
  const int32_t bytes = a.Width() * (a.PixelFormat() == pf8bit ? 1 : 3);
  for (int32_t y = fromRow; y < (toRow < 0 ? a.Height() : toRow); ++y)
    for (int32_t i = 0; i < bytes; ++i) worst = std::max(worst, std::abs(a.ScanLine(y)[i] - b.ScanLine(y)[i]));
  return worst;
}

// Where the first scan's entropy-coded data begins (just past the SOS segment).
size_t ScanStart(const std::vector<uint8_t>& b) {
  // Starts just past the two-byte SOI and jumps segment by segment using each big-endian length,
  // which counts its own two bytes. If SOS sits at 600 with length 12, the result is 614. It
  // assumes every position reached is a marker with a length, and returns 0 when no SOS is found.
  for (size_t at = 2; at + 4 < b.size(); at += 2 + ((b[at + 2] << 8) | b[at + 3]))
    if (b[at] == 0xFF && b[at + 1] == 0xDA) return at + 2 + ((b[at + 2] << 8) | b[at + 3]);
  return 0;
}

// Each case pairs a file with the width, height, progressive flag and bit depth its header should
// report; 24 means colour and 8 means grey.
TEST(JpegHeader, ReportsSizeProgressiveAndDepth) {
  TJpegEncodeOptions progressive;
  progressive.Progressive = true;
  TJpegEncodeOptions grey;
  grey.Grayscale = true;
  struct Case {
    std::vector<uint8_t> bytes;
    TJpegHeader expected;
  } cases[] = {
      {EncodedGradient(101, 67), {101, 67, false, 24}},
      {EncodedGradient(33, 20, progressive), {33, 20, true, 24}},
      {EncodedGradient(17, 9, grey), {17, 9, false, 8}},
      {ReadWholeFile(kFixtures / "camera-exif-40x80.jpg"), {40, 80, false, 24}},
  };
  for (const auto& c : cases) {
    // Only the header is parsed here, so these values come without a decode.
    const TJpegHeader h = ReadJpegHeaderBytes(c.bytes);
    EXPECT_EQ(h.Width, c.expected.Width);
    EXPECT_EQ(h.Height, c.expected.Height);
    EXPECT_EQ(h.Progressive, c.expected.Progressive);
    EXPECT_EQ(h.Depth, c.expected.Depth);
  }
}

// libjpeg's reduced sizes round up: ceil(side / 2^scale), scale 4 as 3.
TEST(JpegDecode, EveryScaleGivesLibjpegSizes) {
  TJPEGImage image;
  image.LoadFromBytes(EncodedGradient(101, 67));
  // The pairs follow ceil(side / 2^scale). At scale 1 101 and 67 give 51 and 34, at scale 2 they
  // give 26 and 17, at scale 3 they give 13 and 9, and scale 4 repeats scale 3.
  const std::array<std::array<int32_t, 2>, 5> expected{{{101, 67}, {51, 34}, {26, 17}, {13, 9}, {13, 9}}};
  for (int scale = 0; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    image.Scale = scale;
    int32_t w = 0, h = 0;
    // ScaledSize must agree with the decoded bitmap below at each scale.
    image.ScaledSize(w, h);
    EXPECT_EQ(w, expected[scale][0]);
    EXPECT_EQ(h, expected[scale][1]);
    TBitmap out;
    ASSERT_TRUE(image.DecodeToBitmap(out));
    EXPECT_EQ(out.Width(), expected[scale][0]);
    EXPECT_EQ(out.Height(), expected[scale][1]);
    EXPECT_EQ(out.PixelFormat(), pf24bit);
  }
}

// Print files: the inks become light on white, R = (255 - C)(255 - K) / 255 and so on,
// from plain CMYK, from Adobe's inverted CMYK and from YCCK, at every scale.
TEST(JpegDecode, CmykAndYcckBecomeColours) {
  // Each ink is listed with its expected red, green and blue. For {64, 128, 0, 32}: R = 191 x 223
  // / 255 = 167, G = 127 x 223 / 255 = 111, B = 255 x 223 / 255 = 223.
  struct Ink {
    std::array<uint8_t, 4> cmyk;
    std::array<int, 3> rgb;
  } inks[] = {
      {{0, 255, 255, 0}, {255, 0, 0}},
      {{0, 0, 0, 128}, {127, 127, 127}},
      {{64, 128, 0, 32}, {167, 111, 223}},
  };
  struct Kind {
    const char* name;
    J_COLOR_SPACE space;
    bool adobe;
  } kinds[] = {{"CMYK", JCS_CMYK, false}, {"Adobe CMYK", JCS_CMYK, true}, {"YCCK", JCS_YCCK, true}};
  for (const Kind& k : kinds)
    for (const Ink& ink : inks)
      for (int scale = 0; scale <= 3; ++scale) {
        SCOPED_TRACE(std::string(k.name) + " ink " + std::to_string(ink.cmyk[0]) + "," + std::to_string(ink.cmyk[1]) +
                     " scale " + std::to_string(scale));
        const std::vector<uint8_t> bytes = FlatInks(24, 16, ink.cmyk, k.space, k.adobe);
        // A four-channel file reports depth 24 because it decodes to colour output.
        EXPECT_EQ(ReadJpegHeaderBytes(bytes).Depth, 24);
        TJPEGImage image;
        image.LoadFromBytes(bytes);
        image.Scale = scale;
        TBitmap out;
        ASSERT_TRUE(image.DecodeToBitmap(out));
        ASSERT_EQ(out.PixelFormat(), pf24bit);
        // 24 and 16 are multiples of 8, so every scale divides them exactly and no rounding up
        // happens.
        EXPECT_EQ(out.Width(), 24 >> scale);
        EXPECT_EQ(out.Height(), 16 >> scale);
        // The middle pixel of the top and bottom rows is checked. The bitmap holds blue, green,
        // red per pixel, so p[2] is red and p[0] is blue.
        for (int32_t y : {0, out.Height() - 1}) {
          const uint8_t* p = out.ScanLine(y) + 3 * (out.Width() / 2);
          EXPECT_NEAR(p[2], ink.rgb[0], 3);
          EXPECT_NEAR(p[1], ink.rgb[1], 3);
          EXPECT_NEAR(p[0], ink.rgb[2], 3);
        }
      }
  // Grey output of a print file is the light's luminance.
  TJpegDecodeOptions grey;
  // Grey output is asked for through the options of the free function rather than through a
  // TJPEGImage.
  grey.Grayscale = true;
  TBitmap out;
  ASSERT_TRUE(DecodeJpegBytes(FlatInks(8, 8, {0, 255, 255, 0}, JCS_CMYK, true), grey, out));
  ASSERT_EQ(out.PixelFormat(), pf8bit);
  EXPECT_NEAR(out.ScanLine(4)[4], 76, 2);  // 0.299 x 255
}

TEST(JpegDecode, RowsComeOutBlueGreenRedTopRowFirst) {
  TBitmap source;
  MakeGradient(source, 64, 48);
  TJpegEncodeOptions fine;
  // By the linear scale tested below, setting 1 makes every quantisation entry clamp to 1, so the
  // round trip stays within 3.
  fine.Setting = 1;
  TJPEGImage image;
  image.LoadFromBytes(EncodeJpegBitmap(source, fine));
  TBitmap out;
  ASSERT_TRUE(image.DecodeToBitmap(out));
  EXPECT_LE(MaxDifference(source, out), 3);
  // The fast path and block smoothing still give the picture.
  image.Fast = true;
  image.Smoothing = true;
  ASSERT_TRUE(image.DecodeToBitmap(out));
  EXPECT_LE(MaxDifference(source, out), 6);
}

TEST(JpegDecode, DecodesIntoAReadyBitmapWithoutReallocating) {
  TJPEGImage image;
  image.LoadFromBytes(EncodedGradient(40, 30));
  image.Scale = 1;
  TBitmap out;
  PixelStore store;
  // The store is allocated at 20 x 15, 24 bits, exactly the size of the 40 x 30 file at scale 1.
  // The unchanged data pointer afterwards shows the decode reused it.
  store.Allocate(20, 15, 24);
  out.AdoptStore(std::move(store));
  const uint8_t* before = out.Store().Data.data();
  ASSERT_TRUE(image.DecodeToBitmap(out));
  EXPECT_EQ(out.Store().Data.data(), before);
  // Byte 2 of the first pixel is red, and the gradient is red throughout, so a zero here would
  // mean the rows were never written.
  EXPECT_NE(out.ScanLine(0)[2], 0);
}

TEST(JpegDecode, GreyAndEightBitOutputUseAPalette) {
  TJpegEncodeOptions grey;
  grey.Grayscale = true;
  TJPEGImage greyFile;
  greyFile.LoadFromBytes(EncodedGradient(30, 20, grey));
  TBitmap out;
  // A grey file decodes to colour rows with R = G = B when colour output is asked for.
  ASSERT_TRUE(greyFile.DecodeToBitmap(out));
  EXPECT_EQ(out.PixelFormat(), pf24bit);
  // Bytes 0 and 2 are blue and red of the first pixel, equal because a grey file spreads each
  // sample over all three.
  EXPECT_EQ(out.ScanLine(5)[0], out.ScanLine(5)[2]);
  greyFile.Grayscale = true;
  ASSERT_TRUE(greyFile.DecodeToBitmap(out));
  ASSERT_EQ(out.PixelFormat(), pf8bit);
  ASSERT_EQ(out.Palette().size(), 256u);
  // The 256-entry palette is the identity grey ramp, so entry 77 is 77, 77, 77.
  EXPECT_EQ(out.Palette()[77], (TRGBQuad{77, 77, 77, 0}));

  TJPEGImage colour;
  colour.LoadFromBytes(EncodedGradient(64, 64));
  colour.PixelFormat8 = true;
  // Each dither mode must still give a quantised palette of more than 16 and at most
  // kJpegQuantColors entries.
  for (int dither : {jdOrdered, jdFloydSteinberg, jdNone}) {
    ASSERT_TRUE(colour.DecodeToBitmap(out, {}, dither));
    EXPECT_EQ(out.PixelFormat(), pf8bit);
    EXPECT_LE(out.Palette().size(), static_cast<size_t>(kJpegQuantColors));
    EXPECT_GT(out.Palette().size(), 16u);
    // The pixel's byte is a palette index, so its colour is looked up before its red is checked.
    const TRGBQuad corner = out.Palette()[out.ScanLine(0)[0]];
    EXPECT_GT(corner.Red, 150);  // the gradient is red throughout
  }
  // Grey output into the same bitmap (same size) replaces the quantiser's colours.
  TJPEGImage sameSizeGrey;
  sameSizeGrey.LoadFromBytes(EncodedGradient(64, 64, grey));
  sameSizeGrey.Grayscale = true;
  // The bitmap still holds the colour quantiser's palette from the loop above, so the grey decode
  // must overwrite it rather than keep it because the size matches.
  ASSERT_TRUE(sameSizeGrey.DecodeToBitmap(out));
  EXPECT_EQ(out.Palette().size(), 256u);
  EXPECT_EQ(out.Palette()[200], (TRGBQuad{200, 200, 200, 0}));
}

TEST(JpegDecode, ProgressiveFilesDecodeAndShowEachScan) {
  TBitmap source;
  MakeGradient(source, 80, 60);
  TJpegEncodeOptions o;
  o.Setting = 1;
  const std::vector<uint8_t> baseline = EncodeJpegBitmap(source, o);
  o.Progressive = true;
  TJPEGImage image;
  image.LoadFromBytes(EncodeJpegBitmap(source, o));
  // The progressive encoding must differ from the baseline one, or this test would only cover the
  // baseline decoder.
  ASSERT_NE(image.Data(), baseline);
  TBitmap plain, shown;
  ASSERT_TRUE(image.DecodeToBitmap(plain));
  EXPECT_LE(MaxDifference(source, plain), 3);

  image.ProgressiveDisplay = true;
  // The callback counts every report, the reports of 100, and remembers the last percentage.
  int hundreds = 0, calls = 0, last = -1;
  ASSERT_TRUE(image.DecodeToBitmap(shown, [&](int percent) {
    ++calls;
    if (percent == 100) ++hundreds;
    last = percent;
  }));
  // More than one report of 100 shows more than one full pass, since each scan is shown before the
  // next is read.
  EXPECT_GT(hundreds, 1);  // one full pass per scan shown
  EXPECT_EQ(last, 100);
  // The picture after the last shown scan must match the plain decode byte for byte.
  EXPECT_EQ(MaxDifference(plain, shown), 0);
  EXPECT_GE(calls, hundreds);

  // Scan by scan into 8-bit output: the quantiser exists in buffered-image mode too.
  image.PixelFormat8 = true;
  TBitmap quantized;
  ASSERT_TRUE(image.DecodeToBitmap(quantized, {}, jdFloydSteinberg));
  EXPECT_EQ(quantized.PixelFormat(), pf8bit);
  // 8-bit output must also be reachable when the scans are shown one at a time.
  EXPECT_GT(quantized.Palette().size(), 16u);
}

TEST(JpegDecode, AbortFromProgressEndsQuietly) {
  TJPEGImage image;
  image.LoadFromBytes(EncodedGradient(64, 200));
  TBitmap out;
  int last = -1;
  EXPECT_FALSE(image.DecodeToBitmap(out, [&](int percent) {
    last = percent;
    // Throwing EJpegAbort from the callback makes DecodeToBitmap return false instead of letting
    // the exception out.
    if (percent >= 10) throw EJpegAbort();
  }));
  EXPECT_GE(last, 10);
  EXPECT_LT(last, 20);  // stopped at the first report past 10%
  // The bitmap has its full height even though rows stopped, because it is sized before decoding
  // starts.
  EXPECT_EQ(out.Height(), 200);
}

// Standard tables (natural order) and the zig-zag order DQT segments use.
constexpr std::array<int, 64> kStdLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64,  78,  87,  103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
// The chrominance table in natural row order; the second row begins at index 8.
constexpr std::array<int, 64> kStdChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Position i of a DQT segment holds the entry at natural index kZigZag[i]; for example, position 2
// is natural 8, the first entry of the second row.
constexpr std::array<int, 64> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The 8-bit tables of the DQT segments, by table id.
std::array<std::vector<int>, 4> QuantTables(const std::vector<uint8_t>& jpeg) {
  // Tables that no DQT segment defines stay empty.
  std::array<std::vector<int>, 4> tables;
  size_t at = 2;
  // Walks the segments from just past SOI while each starts with 0xFF, and stops at SOS. The
  // entries are kept in the zig-zag order of the file.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    const size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    if (marker == 0xDB) {
      size_t p = at + 4;
      // One DQT segment may hold several tables, each a precision/id byte and 64 entries, so
      // reading goes on to the segment's end at at + 2 + length.
      while (p < at + 2 + length) {
        const int id = jpeg[p] & 0x0F;
        // A high nibble of 0 means one byte per entry; otherwise the 65-byte step below would be
        // wrong.
        EXPECT_EQ(jpeg[p] >> 4, 0);  // 8-bit entries: baseline
        tables[id].assign(jpeg.begin() + static_cast<long>(p) + 1, jpeg.begin() + static_cast<long>(p) + 65);
        p += 65;
      }
    }
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return tables;
}

TEST(JpegEncode, QuantTablesFollowTheLinearScale) {
  // The settings cover the low clamp, the tables as printed, the middle, the top and a value past
  // it.
  for (int setting : {1, 100, 200, 255, 500}) {
    SCOPED_TRACE(setting);
    TJpegEncodeOptions o;
    o.Setting = setting;
    const auto tables = QuantTables(EncodedGradient(16, 16, o));
    ASSERT_EQ(tables[0].size(), 64u);
    ASSERT_EQ(tables[1].size(), 64u);
    for (int i = 0; i < 64; ++i) {
      const int natural = kZigZag[i];
      // An entry becomes round(base x setting / 100), kept between 1 and 255. For example, setting
      // 200 with base 16 gives (3200 + 50) / 100 = 32, setting 1 gives 0 and clamps to 1, and
      // setting 500 with base 99 gives 495 and clamps to 255.
      const auto scaled = [&](int base) { return std::clamp((base * setting + 50) / 100, 1, 255); };
      EXPECT_EQ(tables[0][i], scaled(kStdLuminance[natural])) << i;
      EXPECT_EQ(tables[1][i], scaled(kStdChrominance[natural])) << i;
    }
  }
}

TEST(JpegEncode, SamplingAndJfifFollowTheOptions) {
  // SOF0 component 1 sampling byte: 0x11 without subsampling, 0x22 with it.
  for (bool subsample : {false, true}) {
    TJpegEncodeOptions o;
    o.Subsample = subsample;
    const auto bytes = EncodedGradient(32, 32, o);
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes[2], 0xFF);
    // Bytes 2 and 3 are the marker straight after SOI, so JFIF must be the first segment written.
    EXPECT_EQ(bytes[3], 0xE0);  // JFIF APP0 first
    size_t at = 2;
    // The walk skips segments until a baseline or progressive frame header is reached.
    while (at + 4 < bytes.size() && !(bytes[at] == 0xFF && (bytes[at + 1] == 0xC0 || bytes[at + 1] == 0xC2)))
      at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
    ASSERT_LT(at + 11, bytes.size());
    // In the frame header, at + 11 is the sampling byte of the first component: marker 2, length
    // 2, precision 1, height 2, width 2, count 1 and component id 1 come before it.
    EXPECT_EQ(bytes[at + 11], subsample ? 0x22 : 0x11);
  }
}

TEST(JpegEncode, FailureLeavesTheDataAsItWas) {
  TJPEGImage image;
  // Three bytes that are not a JPEG, kept only to check that a failed encode leaves them
  // untouched.
  image.LoadFromBytes({1, 2, 3});
  // An empty source bitmap is libjpeg's JERR_EMPTY_IMAGE.
  try {
    image.EncodeBitmap(false, true, 0, 48, true);
    FAIL() << "no error";
  } catch (const EJpegError& e) {
    // The exception gives libjpeg's numeric code, and its text is built from that code.
    EXPECT_EQ(e.Code(), 32);
    EXPECT_STREQ(e.what(), "JPEG error #32");
  }
  EXPECT_EQ(image.Data(), (std::vector<uint8_t>{1, 2, 3}));
  // The failing code is also kept as the last error after the exception.
  EXPECT_EQ(LastJpegError(), 32);

  // With a real picture and grey plus progressive set on the image, the same call succeeds, and
  // the new header shows both options.
  MakeGradient(image.SourceBitmap(), 8, 8);
  image.Grayscale = true;
  image.ProgressiveEncoding = true;
  image.EncodeBitmap(false, true, 0, 48, true);
  const TJpegHeader h = image.ReadJpegHeader();
  EXPECT_EQ(h.Depth, 8);
  EXPECT_TRUE(h.Progressive);
}

TEST(JpegEncode, PalettePicturesAreEncodedAsColour) {
  TBitmap source;
  MakeGradient(source, 16, 16);
  // The source becomes a palette picture before encoding. It is turned back into 24-bit colour
  // below so that MaxDifference compares three bytes per pixel.
  source.SetPixelFormat(pf8bit);
  TJPEGImage image;
  image.SourceBitmap().Assign(source);
  image.EncodeBitmap(false, true, 0, 1, true);
  TBitmap out;
  ASSERT_TRUE(image.DecodeToBitmap(out));
  source.SetPixelFormat(pf24bit);
  EXPECT_LE(MaxDifference(source, out), 6);
}

// A picture handed over for good is spent page by page as its rows are fed; the stream
// must be the one encoded from a picture left alone, whatever the height and depth.
TEST(JpegEncode, ATakenPictureGivesTheSameStreamAndIsSpent) {
  // The cases vary width, height and depth, including an odd height, a palette picture and a
  // single row.
  const struct {
    int32_t width, height;
    TPixelFormat format;
  } cases[] = {{700, 300, pf24bit}, {1500, 129, pf24bit}, {333, 65, pf8bit}, {64, 1, pf24bit}};
  const TJpegEncodeOptions o;  // optimised coding: the encoder keeps every coefficient
  for (const auto& c : cases) {
    TBitmap kept, taken;
    MakeGradient(kept, c.width, c.height);
    kept.SetPixelFormat(c.format);
    // taken starts as an exact copy of kept, so both encodes see the same pixels.
    taken.Assign(kept);
    const std::vector<uint8_t> fromKept = EncodeJpegBitmap(kept, o);
    const std::vector<uint8_t> fromTaken = EncodeJpegBitmap(std::move(taken), o);
    EXPECT_EQ(fromTaken, fromKept) << c.width << " x " << c.height;
    // After being moved into the encoder, the picture must be empty, while kept is only borrowed
    // and keeps its size.
    EXPECT_TRUE(taken.Empty());
    EXPECT_EQ(kept.Width(), c.width) << "a picture lent is left as it was";
  }
}

// Hostile data: each case is an error with the listed code and libjpeg's words for
// what is wrong on the next line, never a crash.
TEST(JpegDecode, CorruptAndTruncatedDataGiveTheError) {
  const std::vector<uint8_t> good = EncodedGradient(64, 64);
  // Keeps the first n bytes of b.
  auto cut = [](const std::vector<uint8_t>& b, size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + n); };
  std::vector<uint8_t> badSof = good;
  // Zero height in the frame header.
  for (size_t i = 2; i + 8 < badSof.size(); ++i)
    if (badSof[i] == 0xFF && badSof[i + 1] == 0xC0) {
      // Offsets 5 and 6 past the SOF0 marker are its big-endian height, after marker 2, length 2
      // and precision 1, so both zeroed make the height 0.
      badSof[i + 5] = 0;
      badSof[i + 6] = 0;
      break;
    }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
    std::string reason;
  } cases[] = {
      {"empty", {}, kJpegErrNoHeader, "Premature end of input file"},
      {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, kJpegErrNoHeader, "Not a JPEG file: starts with 0x42 0x4d"},
      {"SOI only", {0xFF, 0xD8}, kJpegErrNoHeader, "Premature end of input file"},
      {"cut in the header", cut(good, 100), kJpegErrNoHeader, "Premature end of input file"},
      {"zero height", badSof, kJpegErrNoHeader, "Empty JPEG image (DNL not supported)"},
      {"cut before the scan", cut(good, ScanStart(good) - 1), kJpegErrNoHeader, "Premature end of input file"},
      {"no image", {0xFF, 0xD8, 0xFF, 0xD9}, kJpegErrNoHeader, "JPEG datastream contains no image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJPEGImage image;
    image.LoadFromBytes(c.bytes);
    TBitmap out;
    try {
      image.DecodeToBitmap(out);
      FAIL() << "no error";
    } catch (const EJpegError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(c.code) + "\n" + c.reason);
      EXPECT_EQ(LastJpegError(), c.code);
    }
  }
  // A successful load clears the last error.
  TJPEGImage image;
  image.LoadFromBytes(good);
  TBitmap out;
  ASSERT_TRUE(image.DecodeToBitmap(out));
  // After a successful decode the last error reads 0 again.
  EXPECT_EQ(LastJpegError(), 0);
}

// A file that ends early keeps the rows read before the end; the rest is mid grey and
// the decode says it is damaged.
TEST(JpegDecode, CutFilesKeepTheirRowsAndFillTheRestGrey) {
  TJpegEncodeOptions progressive, grey;
  progressive.Progressive = true;
  grey.Grayscale = true;
  // Plain CMYK with no Adobe marker, red ink, 64 x 64.
  const std::vector<uint8_t> cmyk = FlatInks(64, 64, {0, 255, 255, 0}, JCS_CMYK, false);
  struct Case {
    const char* name;
    std::vector<uint8_t> whole;
    int scale;
    double keep;       // share of the scan data kept
    bool allRowsKept;  // a multi-scan file past its first scan keeps every row
  } cases[] = {
      {"baseline", EncodedGradient(64, 64), 0, 0.5, false},
      {"baseline at 1/2", EncodedGradient(64, 64), 1, 0.5, false},
      {"grey", EncodedGradient(64, 64, grey), 0, 0.4, false},
      {"cmyk", cmyk, 0, 0.6, false},
      {"progressive past its first scan", EncodedGradient(64, 64, progressive), 0, 0.7, true},
      {"progressive cut in a table", EncodedGradient(64, 64, progressive), 0, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t scan = ScanStart(c.whole);
    ASSERT_GT(scan, 0u);
    // A negative share cuts inside the last table before a scan.
    size_t keep = static_cast<size_t>(scan + (c.whole.size() - scan) * c.keep);
    // The search runs backwards for the last DHT after the first scan, and keeps its marker,
    // length, class/id byte and one count byte, so the file ends inside that table.
    if (c.keep < 0)
      for (size_t at = c.whole.size() - 2; at > scan; --at)
        if (c.whole[at] == 0xFF && c.whole[at + 1] == 0xC4) {
          keep = at + 6;
          break;
        }
    const std::vector<uint8_t> cut(c.whole.begin(), c.whole.begin() + static_cast<long>(keep));
    TJpegDecodeOptions o;
    o.Scale = c.scale;
    // 8-bit files are decoded to grey so that both decodes use the file's own depth.
    o.Grayscale = ReadJpegHeaderBytes(c.whole).Depth == 8;
    TBitmap full, part;
    TJpegDecodeReport fullReport, partReport;
    ASSERT_TRUE(DecodeJpegBytes(c.whole, o, full, {}, &fullReport));
    ASSERT_TRUE(DecodeJpegBytes(cut, o, part, {}, &partReport));
    EXPECT_FALSE(fullReport.Damaged);
    // An undamaged file reports every row as good.
    EXPECT_EQ(fullReport.GoodRows, full.Height());
    EXPECT_TRUE(partReport.Damaged);
    ASSERT_EQ(part.Width(), full.Width());
    ASSERT_EQ(part.Height(), full.Height());
    if (c.allRowsKept) {
      EXPECT_EQ(partReport.GoodRows, part.Height());
      continue;
    }
    EXPECT_GT(partReport.GoodRows, 0);
    EXPECT_LT(partReport.GoodRows, part.Height());
    // Rows up to GoodRows must match the whole file's decode exactly, and every byte below them
    // must be 128.
    EXPECT_EQ(MaxDifference(full, part, 0, partReport.GoodRows), 0);
    const int32_t bytes = part.Width() * (part.PixelFormat() == pf8bit ? 1 : 3);
    for (int32_t y = partReport.GoodRows; y < part.Height(); ++y)
      for (int32_t i = 0; i < bytes; ++i) ASSERT_EQ(part.ScanLine(y)[i], 128) << y << "," << i;
  }
}

// Decoding from the file, read a buffer at a time, gives exactly what decoding its bytes
// gives: pictures, damage reports and errors, across buffer ends and skipped segments.
TEST(JpegDecode, FromTheFileGivesWhatTheBytesGive) {
  const auto dir = test::MakeTestDir("jpeg-file-decode");
  // Noise does not compress: several of the reader's buffers of scan data.
  TBitmap noisy;
  test::MakeGradient(noisy, 320, 240);
  // A linear congruential generator fills every byte from the top byte of its state. The fixed
  // seed keeps the noise the same on each run.
  uint32_t seed = 12345;
  for (int32_t y = 0; y < noisy.Height(); ++y)
    for (int32_t i = 0; i < noisy.Width() * 3; ++i) {
      seed = seed * 1664525u + 1013904223u;
      noisy.ScanLine(y)[i] = static_cast<uint8_t>(seed >> 24);
    }
  TJpegEncodeOptions fine, progressive, grey;
  // A small setting keeps fine tables, so the noise stays large and the encoding passes 150000
  // bytes.
  fine.Setting = 4;
  progressive.Progressive = true;
  progressive.Setting = 4;
  grey.Grayscale = true;
  const std::vector<uint8_t> big = EncodeJpegBitmap(noisy, fine);
  ASSERT_GT(big.size(), 150000u);
  std::vector<uint8_t> padded = big;
  // Three comment segments, each 60004 bytes (marker, a length of 60002 counting itself, 60000 'c'
  // bytes), are put right after SOI. This pushes the frame header past 180000 bytes.
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> comment = {0xFF, 0xFE, 60002 >> 8, 60002 & 0xFF};
    comment.resize(60004, 'c');
    padded.insert(padded.begin() + 2, comment.begin(), comment.end());
  }
  const std::vector<uint8_t> bigProgressive = EncodeJpegBitmap(noisy, progressive);
  std::vector<uint8_t> cutInTable;  // progressive, cut inside a table between scans
  // As in the cut-file test, the file ends inside the last DHT that follows the first scan.
  for (size_t at = bigProgressive.size() - 2; at > ScanStart(bigProgressive); --at)
    if (bigProgressive[at] == 0xFF && bigProgressive[at + 1] == 0xC4) {
      cutInTable.assign(bigProgressive.begin(), bigProgressive.begin() + static_cast<long>(at + 6));
      break;
    }
  ASSERT_FALSE(cutInTable.empty());
  std::vector<uint8_t> flipped = big;
  // Every 997th byte from 1000 past the scan start is flipped. The loop stops two bytes from the
  // end, so the end marker stays whole.
  for (size_t at = ScanStart(big) + 1000; at < big.size() - 2; at += 997) flipped[at] ^= 0x5A;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int scale;
  } cases[] = {
      {"baseline", big, 0},
      {"baseline at 1/4", big, 2},
      {"long segments before the frame", padded, 0},
      {"progressive", bigProgressive, 0},
      {"grey", EncodedGradient(200, 150, grey), 0},
      {"cmyk", FlatInks(64, 64, {0, 255, 255, 0}, JCS_CMYK, false), 0},
      {"cut in the scan", std::vector<uint8_t>(big.begin(), big.begin() + static_cast<long>(big.size() / 2)), 0},
      {"progressive cut in a table", cutInTable, 0},
      {"damaged scan data", flipped, 0},
      {"cut in the header", std::vector<uint8_t>(big.begin(), big.begin() + 100), 0},
      {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "picture.jpg";
    WriteFileAtomically(file, c.bytes);
    TJpegDecodeOptions o;
    o.Scale = c.scale;
    TBitmap fromBytes, fromFile;
    TJpegDecodeReport bytesReport, fileReport;
    // "none" marks no error, so an error on one path and none on the other still compare unequal.
    std::string bytesError = "none", fileError = "none";
    try {
      // The header read is inside the try because data that is not a JPEG throws there as well.
      o.Grayscale = ReadJpegHeaderBytes(c.bytes).Depth == 8;
      DecodeJpegBytes(c.bytes, o, fromBytes, {}, &bytesReport);
    } catch (const EJpegError& e) {
      bytesError = e.what();
    }
    try {
      DecodeJpegFile(file, o, fromFile, {}, &fileReport);
    } catch (const EJpegError& e) {
      fileError = e.what();
    }
    EXPECT_EQ(fileError, bytesError);
    // Only successful decodes go on to compare reports, pixels and palettes.
    if (bytesError != "none") continue;
    EXPECT_EQ(fileReport.Damaged, bytesReport.Damaged);
    EXPECT_EQ(fileReport.GoodRows, bytesReport.GoodRows);
    ASSERT_EQ(fromFile.Width(), fromBytes.Width());
    ASSERT_EQ(fromFile.Height(), fromBytes.Height());
    ASSERT_EQ(fromFile.PixelFormat(), fromBytes.PixelFormat());
    EXPECT_EQ(MaxDifference(fromFile, fromBytes), 0);
    EXPECT_EQ(fromFile.Palette(), fromBytes.Palette());
    // TJPEGImage over the file says the same sizes as over the bytes.
    TJPEGImage overFile, overBytes;
    overFile.OpenFile(file);
    overBytes.LoadFromBytes(c.bytes);
    // ScaledSize from the file must match the bytes at every scale up to kJpegMaxScale.
    for (int scale = 0; scale <= kJpegMaxScale; ++scale) {
      overFile.Scale = overBytes.Scale = scale;
      int32_t fw = 0, fh = 0, bw = 0, bh = 0;
      overFile.ScaledSize(fw, fh);
      overBytes.ScaledSize(bw, bh);
      EXPECT_EQ(fw, bw) << scale;
      EXPECT_EQ(fh, bh) << scale;
    }
  }
  TBitmap none;
  // A file that does not exist is reported as std::runtime_error, as this check expects.
  EXPECT_THROW(DecodeJpegFile(dir / "missing.jpg", {}, none), std::runtime_error);
}

// Cameras and phones put more after the picture's end marker: a second image (a gain
// map or a preview listed in an MPF segment) or data of their own. The first picture
// is the file's, whole and not damaged.
TEST(JpegDecode, DataAfterTheEndMarkerIsIgnored) {
  TJpegEncodeOptions progressive;
  progressive.Progressive = true;
  // A complete small JPEG, appended after the first file's end marker.
  const std::vector<uint8_t> second = EncodedGradient(16, 8);
  const std::vector<uint8_t> junk = {0, 0, 0xFF, 0xD8, 0xFF, 0xE1, 0x12, 'S', 'E', 'F', 'T', 0xFF};
  const struct {
    const char* name;
    std::vector<uint8_t> first, after;
  } cases[] = {
      {"second image", EncodedGradient(40, 24), second},
      {"second image after a progressive one", EncodedGradient(40, 24, progressive), second},
      {"trailing data", EncodedGradient(40, 24), junk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = c.first;
    file.insert(file.end(), c.after.begin(), c.after.end());
    TBitmap alone, withMore;
    TJpegDecodeReport report;
    // The first picture alone is the reference that the longer file must reproduce.
    ASSERT_TRUE(DecodeJpegBytes(c.first, {}, alone));
    ASSERT_TRUE(DecodeJpegBytes(file, {}, withMore, {}, &report));
    EXPECT_FALSE(report.Damaged);
    // The width is still 40, so the decoded picture is the first one and not the 16 x 8 second
    // image.
    ASSERT_EQ(withMore.Width(), 40);
    EXPECT_EQ(MaxDifference(alone, withMore), 0);
  }
}

TEST(JpegDecode, FlippedBytesNeverCrash) {
  const std::vector<uint8_t> good = EncodedGradient(48, 40);
  // Every seventh byte from just past SOI is flipped in its own copy of the file.
  for (size_t at = 2; at < good.size(); at += 7) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0x5A;
    TJPEGImage image;
    image.LoadFromBytes(bytes);
    TBitmap out;
    try {
      image.DecodeToBitmap(out);
      // A decode that does not throw must still give a picture.
      EXPECT_GT(out.Width(), 0);
    } catch (const EJpegError& e) {
      EXPECT_GT(e.Code(), 0);
    } catch (const EPictureTooLarge&) {
    }
  }
}

TEST(JpegReader, ImglibOpensJpegFiles) {
  // Both calls come before any open so that imglib knows the JPEG reader.
  ImgInit();
  RegisterJpegReader();
  TJpegEncodeOptions grey;
  grey.Grayscale = true;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* hint;
    int32_t width, height;
    int bits;
  } cases[] = {
      {EncodedGradient(21, 13), "JPG", 21, 13, 24},
      {EncodedGradient(21, 13, grey), "jpeg", 21, 13, 8},
      {ReadWholeFile(kFixtures / "camera-exif-8x8.jpg"), nullptr, 8, 8, 24},
  };
  for (const auto& c : cases) {
    // The hint is given in upper case, lower case and not at all, and each must still open as
    // JPEG.
    ImgHandle h = ImgOpenMem(c.bytes.data(), c.bytes.size(), c.hint);
    ASSERT_TRUE(h) << ImgGetStatusText();
    TImgInfo info;
    uint32_t flags = 0;
    ASSERT_TRUE(ImgGetInfoStruct(h, info, flags));
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(ImgDepth(info), c.bits);
    EXPECT_EQ(ImgFormatName(h), "JPEG");
  }
  // A file cut short opens with the rows it still has.
  const std::vector<uint8_t> cutFile(cases[0].bytes.begin(), cases[0].bytes.end() - 20);
  EXPECT_TRUE(ImgOpenMem(cutFile.data(), cutFile.size(), "JPG")) << ImgGetStatusText();
}

// The header read takes the start of the file; markers that run past it (a long run of
// comments before the frame) send it to the whole file, never to a wrong answer.
TEST(JpegReader, HeaderReadsTheStartAndTheWholeFileWhenItMust) {
  const auto dir = test::MakeTestDir("jpeg-header");
  // Six comment segments of 60004 bytes, 360024 bytes in all, come before the frame header.
  std::vector<uint8_t> padded = EncodedGradient(37, 11);
  for (int i = 0; i < 6; ++i) {
    std::vector<uint8_t> comment = {0xFF, 0xFE, 60002 >> 8, 60002 & 0xFF};
    comment.resize(60004, 'c');
    padded.insert(padded.begin() + 2, comment.begin(), comment.end());  // after the start marker
  }
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"plain.jpg", EncodedGradient(37, 11)}, {"padded.jpg", padded}};
  for (const auto& c : cases) {
    WriteFileAtomically(dir / c.name, c.bytes);
    const ImgHeader h = JpegReader().header((dir / c.name).string(), {});
    EXPECT_EQ(h.Width, 37) << c.name;
    EXPECT_EQ(h.Height, 11) << c.name;
  }
  // The first 300000 bytes hold only SOI and comments and no frame header, so even the whole file
  // has no answer and the header read throws.
  std::vector<uint8_t> noFrame(padded.begin(), padded.begin() + 300000);
  WriteFileAtomically(dir / "no-frame.jpg", noFrame);
  EXPECT_THROW(JpegReader().header((dir / "no-frame.jpg").string(), {}), EJpegError);
}

TEST(JpegImage, StreamsCarryTheBytesFromThePosition) {
  TMemoryStream in(std::vector<uint8_t>{9, 9, 0xFF, 0xD8, 0xFF});
  // Loading starts at the stream's position, so the two leading 9s are not part of the data.
  in.SetPosition(2);
  TJPEGImage image;
  image.LoadFromStream(in);
  EXPECT_EQ(image.Data(), (std::vector<uint8_t>{0xFF, 0xD8, 0xFF}));
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()), image.Data());
}

TEST(JpegSaveAs, WritesColourOrGreyWithTheCommentAndNeverAHalfFile) {
  const auto dir = test::MakeTestDir("jpeg-save-as");
  TBitmap picture;
  MakeGradient(picture, 30, 20);
  // Judging by the checks that follow, the arguments are picture, path, grey flag, setting,
  // progressive flag and comment text.
  SaveJpegFile(picture, dir / "c.jpg", false, 400, true, std::string("note"));
  auto bytes = ReadWholeFile(dir / "c.jpg");
  TJpegHeader h = ReadJpegHeaderBytes(bytes);
  EXPECT_EQ(h.Depth, 24);
  EXPECT_TRUE(h.Progressive);
  // SOI (2 bytes) and the JFIF segment (18 bytes) end at 20, and the comment marker and its length
  // take 20 to 23, so the text starts at byte 24.
  EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 28), "note");
  // 400 reaches the encoder as 255 (the first luminance entry 16 x 2.55).
  TJpegEncodeOptions limit;
  limit.Setting = 255;
  limit.Progressive = true;
  EXPECT_EQ(QuantTables(bytes)[0], QuantTables(EncodeJpegBitmap(picture, limit))[0]);

  // A grey, baseline save at setting 48, without a comment.
  SaveJpegFile(picture, dir / "g.jpg", true, 48, false);
  h = ReadJpegHeaderBytes(ReadWholeFile(dir / "g.jpg"));
  EXPECT_EQ(h.Depth, 8);
  EXPECT_FALSE(h.Progressive);

  TBitmap empty;
  // Saving an empty picture throws, and the earlier c.jpg must still hold its old bytes rather
  // than part of a new file.
  EXPECT_THROW(SaveJpegFile(empty, dir / "c.jpg", false, 48, false), EJpegError);
  EXPECT_EQ(ReadWholeFile(dir / "c.jpg"), bytes);
}

}  // namespace
}  // namespace kelvra
