// The GIF reader and its LZW decoder: pixels, palettes, header values, interlacing,
// the LZW corner cases (KwKwK, a full table without a clear, hostile codes) and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gif_psd_icon_fixtures.h"
#include "imaging/codecs/gif_graphic.h"
#include "imaging/codecs/gif_lzw.h"
#include "imaging/corvane_error.h"

namespace kelvra {
namespace {

using test::ByteVec;
using test::GifFile;

// Loads the bytes through a memory stream view, with HeaderOnly set before LoadFromStream so that
// one call honours it. Any exception from the load reaches the caller, which ErrorOf and the
// EXPECT_THROW checks rely on.
std::unique_ptr<TGIFGraphic> LoadGif(const ByteVec& bytes, bool headerOnly = false) {
  auto gif = std::make_unique<TGIFGraphic>();
  gif->HeaderOnly = headerOnly;
  TMemoryStream in = TMemoryStream::View(bytes);
  gif->LoadFromStream(in);
  return gif;
}

// Indices of w x h pixels from their position, below 2^bits.
ByteVec Pattern(int w, int h, int bits) {
  // Each index is (7x + 13y + xy) mod 2^bits, so it always fits a table of 2^bits entries. Callers
  // pass sizeField + 1 bits, since a size field s means 2 << s entries. For example, (1, 1) at 2
  // bits gives 21 mod 4 = 1.
  ByteVec px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(static_cast<uint8_t>((x * 7 + y * 13 + x * y) % (1 << bits)));
  return px;
}

// Pseudo-random values that give the LZW table thousands of distinct pairs.
ByteVec Scattered(size_t n, int modulo) {
  // A linear congruential generator with a fixed seed, so every run yields the same bytes. The
  // state wraps modulo 2^32, and only bits 16 and up are used because the low bits of such a
  // generator repeat quickly. modulo must be at most 256 for the values to fit a byte.
  ByteVec px(n);
  uint32_t x = 12345;
  for (auto& p : px) {
    x = x * 1103515245u + 12345u;
    p = static_cast<uint8_t>((x >> 16) % static_cast<uint32_t>(modulo));
  }
  return px;
}

// Screen and image share one size, with the image at 0, 0 and no local table. The pixels go
// through the fixture encoder, which clears a full table, and are packed at the widths a decoder
// reads.
GifFile ImageOf(const ByteVec& px, int w, int h, int sizeField, int minCodeSize) {
  GifFile f;
  f.screenWidth = f.width = static_cast<uint16_t>(w);
  f.screenHeight = f.height = static_cast<uint16_t>(h);
  f.globalSize = sizeField;
  f.minCodeSize = minCodeSize;
  f.lzw = test::PackGifCodes(test::GifLzwCodes(px, minCodeSize), minCodeSize);
  return f;
}

// Compares raw indices, not colours. At the first mismatch an ASSERT returns from this helper
// only, while the calling test still records the failure.
void ExpectIndices(const TGIFGraphic& gif, const ByteVec& px, int w, int h) {
  ASSERT_EQ(gif.Width(), w);
  ASSERT_EQ(gif.Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(gif.ScanLine(y)[x], px[static_cast<size_t>(y * w + x)]) << "at " << x << "," << y;
}

// Gives the text of any std::exception the load throws, or an empty string when the file loads. An
// accepted bad file therefore shows up as a mismatch against the expected text.
std::string ErrorOf(const ByteVec& bytes) {
  try {
    LoadGif(bytes);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// With minimum code size 2 the clear code is 4, the end code is 5, the first free entry is 6, and
// codes start 3 bits wide. In "KwKwK after the width grows", 1 adds entry 6 = 01, and 6 outputs 01
// and adds 7 = 10, which makes codes 4 bits wide. Code 8 is not yet in the table, so it means the
// previous string plus its own first byte: 010. In "clear restarts the table", the 6 after the
// clear decodes as 33, not as the 12 stored before.
TEST(GifLzw, HandBuiltCodeStreams) {
  const struct {
    const char* name;
    std::vector<int> codes;
    ByteVec out;
  } cases[] = {
      {"roots", {4, 0, 1, 2, 3, 5}, {0, 1, 2, 3}},
      {"KwKwK on a run", {4, 1, 6, 7, 5}, {1, 1, 1, 1, 1, 1}},
      {"KwKwK after the width grows", {4, 0, 1, 6, 8, 5}, {0, 1, 0, 1, 0, 1, 0}},
      {"end code stops", {4, 1, 5, 2, 3}, {1}},
      {"a code beyond the table stops", {4, 1, 7, 3}, {1}},
      {"clear restarts the table", {4, 1, 2, 4, 3, 6, 5}, {1, 2, 3, 3, 3}},
      {"only a root may follow a clear", {4, 6, 1, 5}, {}},
      {"no clear at the start", {2, 2, 6, 5}, {2, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVec in = test::PackGifCodes(c.codes, 2);
    // The buffer is prefilled with 0xEE and only the returned count of bytes is compared, so a
    // decoder that reports the wrong length fails even when it wrote the right bytes.
    ByteVec out(64, 0xEE);
    const size_t n = DecodeGifLzw(in, 2, out);
    EXPECT_EQ(ByteVec(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.out);
  }
}

TEST(GifLzw, OutputStopsWhenFullAndMinimumCodeSizeIsChecked) {
  const ByteVec in = test::PackGifCodes({4, 1, 6, 7, 5}, 2);
  ByteVec out(4, 0xEE);
  // The stream yields six bytes but the span holds only three. The count stops at 3 and the fourth
  // byte stays 0xEE, so nothing is written past the span.
  EXPECT_EQ(DecodeGifLzw(in, 2, {out.data(), 3}), 3u);
  EXPECT_EQ(out, (ByteVec{1, 1, 1, 0xEE}));
  // With a minimum code size of 12 the first codes would be 13 bits wide, and the decoder refuses
  // this with std::invalid_argument.
  EXPECT_THROW(DecodeGifLzw(in, 12, out), std::invalid_argument);
}

// An encoder that never clears: once the table holds 4096 entries, codes stay 12 bits
// wide and refer to the full table until the end, its newest entry 4095 included.
TEST(GifLzw, FullTableWithoutClearDecodes) {
  // Sixteen values over 12000 pixels give enough distinct pairs to fill the 4096-entry table
  // before the end.
  ByteVec px = Scattered(12000, 16);
  px.insert(px.end(), px.begin(), px.end());  // the repeat reuses the newest entries
  for (bool defer : {true, false}) {
    SCOPED_TRACE(defer ? "deferred clear" : "clear when full");
    const std::vector<int> codes = test::GifLzwCodes(px, 8, defer);
    // Code 256 is the clear code at minimum code size 8. With deferClear only the opening clear is
    // sent, and code 4095, the last table entry, must appear in the stream.
    const auto clears = std::count(codes.begin(), codes.end(), 256);
    if (defer) {
      EXPECT_EQ(clears, 1);
      EXPECT_GE(std::count(codes.begin(), codes.end(), 4095), 1);
    } else {
      EXPECT_GT(clears, 1);
    }
    ByteVec out(px.size());
    // In both modes the decoder must report exactly the pixel count and reproduce every pixel.
    EXPECT_EQ(DecodeGifLzw(test::PackGifCodes(codes, 8), 8, out), px.size());
    EXPECT_EQ(out, px);
  }
}

// With the table full, the newest entry is code 4095: a decoder that kept adding at
// 4095 would chain that entry to itself and never finish. Here each 4095 repeats the
// stored string.
TEST(GifLzw, CodesOnAFullTableNeverChainToThemselves) {
  // 97 values over 30000 pixels fill the table, so the deferred encoder ends with a full table
  // whose newest entry is 4095.
  const ByteVec px = Scattered(30000, 97);
  std::vector<int> codes = test::GifLzwCodes(px, 8, true);
  codes.pop_back();  // the end code
  codes.insert(codes.end(), 20, 4095);
  codes.push_back(257);
  // Leaves room for 20 copies of entry 4095's string after the pixels.
  ByteVec out(px.size() + 200000);
  const size_t n = DecodeGifLzw(test::PackGifCodes(codes, 8), 8, out);
  // The tail after the original pixels must split into 20 equal copies of one string longer than
  // one byte, since entry 4095 is never a root. Each copy is compared with the first.
  ASSERT_GT(n, px.size());
  EXPECT_TRUE(std::equal(px.begin(), px.end(), out.begin()));
  const size_t tail = n - px.size();
  ASSERT_EQ(tail % 20, 0u);
  const size_t len = tail / 20;
  ASSERT_GT(len, 1u);
  for (size_t k = 1; k < 20; ++k)
    EXPECT_TRUE(std::equal(out.begin() + static_cast<std::ptrdiff_t>(px.size()),
                           out.begin() + static_cast<std::ptrdiff_t>(px.size() + len),
                           out.begin() + static_cast<std::ptrdiff_t>(px.size() + k * len)));
}

// A size field s gives 2 << s entries and indices of s + 1 bits, and the minimum code size is at
// least 2 even for 1-bit tables. The 150 x 120 case has 18000 pixels, above 10000, so it uses
// scattered values that fill the LZW table and force clears inside the image.
TEST(GifReader, DecodesEveryTableSizeToKnownPixels) {
  const struct {
    const char* name;
    int sizeField, minCodeSize, w, h;
  } cases[] = {
      {"1 bit", 0, 2, 9, 5},  {"2 bits", 1, 2, 6, 4},      {"4 bits", 3, 4, 13, 7},
      {"8 bits", 7, 8, 17, 11}, {"8 bits, wide table", 7, 8, 150, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVec px = c.w * c.h > 10000 ? Scattered(static_cast<size_t>(c.w * c.h), 256)
                                         : Pattern(c.w, c.h, c.sizeField + 1);
    const auto gif = LoadGif(ImageOf(px, c.w, c.h, c.sizeField, c.minCodeSize).Build());
    EXPECT_EQ(gif->PixelFormat(), pf8bit);
    ExpectIndices(*gif, px, c.w, c.h);
    const auto table = test::GifTable(c.sizeField);
    ASSERT_EQ(gif->Palette().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
      EXPECT_EQ(gif->Palette()[i], (TRGBQuad{table[i].b, table[i].g, table[i].r, 0}));
    // Bits come from the table's size field, not from the minimum code size: the 1-bit case has
    // minimum code size 2 yet expects 1.
    EXPECT_EQ(gif->Info().BitsPerSample, c.sizeField + 1);
    EXPECT_EQ(gif->Info().BitsPerPixel, c.sizeField + 1);
  }
}

// Only Info is compared here. The lower-case signature is accepted and its digits give version 87.
// Build writes 0 in the aspect byte, which the reader reports as 1.0. The interlaced flag shows in
// Info even though the pixel data is not stored in pass order.
TEST(GifReader, HeaderValues) {
  GifFile f = ImageOf(Pattern(6, 4, 2), 6, 4, 1, 2);
  f.signature = "gif87a";
  f.interlaced = true;
  const auto gif = LoadGif(f.Build());
  TGraphicXInfo want;
  want.Version = 87;
  want.Width = 6;
  want.Height = 4;
  want.ColorKind = 1;
  want.BitsPerSample = 2;
  want.SamplesPerPixel = 1;
  want.BitsPerPixel = 2;
  want.Compression = 4;
  want.Aspect = 1.0f;
  want.Interlaced = 1;
  EXPECT_EQ(gif->Info(), want);
}

TEST(GifReader, InterlacedRowsComeInFourPasses) {
  // Decoded row i holds the value i in every pixel.
  ByteVec px;
  for (int row = 0; row < 10; ++row) px.insert(px.end(), 3, static_cast<uint8_t>(row));
  GifFile f = ImageOf(px, 3, 10, 3, 4);
  f.interlaced = true;
  const auto gif = LoadGif(f.Build());
  // Rows are stored in pass order: rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
  // Stored row 5 is therefore the first of the fourth pass and lands at y = 1, and picture row 8
  // holds stored row 1.
  const int decodedRowOf[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};
  for (int y = 0; y < 10; ++y) EXPECT_EQ(gif->ScanLine(y)[2], decodedRowOf[y]) << "row " << y;
}

// An image side of 0 takes the screen's; the picture is the screen either way.
TEST(GifReader, ZeroImageSidesTakeTheScreens) {
  // A width or height of 0 in the image descriptor takes the screen's. In the second case the LZW
  // data encodes 4 x 9 pixels, because the image height of 0 becomes the screen's 9, and the
  // picture is the 5 x 9 screen.
  const struct {
    uint16_t w, h, screenW, screenH;
    int imageW, imageH;
  } cases[] = {{0, 3, 5, 9, 5, 3}, {4, 0, 5, 9, 4, 9}, {0, 0, 5, 2, 5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const ByteVec px = Pattern(c.imageW, c.imageH, 2);
    GifFile f = ImageOf(px, c.imageW, c.imageH, 1, 2);
    f.width = c.w, f.height = c.h, f.screenWidth = c.screenW, f.screenHeight = c.screenH;
    const auto gif = LoadGif(f.Build());
    EXPECT_EQ(gif->Info().Width, c.screenW);
    EXPECT_EQ(gif->Info().Height, c.screenH);
    ASSERT_EQ(gif->Width(), c.screenW);
    ASSERT_EQ(gif->Height(), c.screenH);
    // Only the image's own area is checked here; pixels to its right belong to the screen alone.
    for (int y = 0; y < c.imageH; ++y)
      for (int x = 0; x < c.imageW; ++x)
        ASSERT_EQ(gif->ScanLine(y)[x], px[static_cast<size_t>(y * c.imageW + x)]) << "at " << x << "," << y;
  }
}

// The picture is the logical screen: the first image drawn at its place and clipped to
// the screen, every other pixel in the screen's background colour.
TEST(GifReader, TheFirstImageLiesOnTheLogicalScreen) {
  using Rgb = test::GifRgb;
  // uncovered is the global table's entry for the background index, so background 6 gives (6, 255
  // - 6, 18). With a local table the background still indexes the global table, so the palette
  // must hold both tables' colours. With no global table the uncovered colour is black. A 0 x 0
  // screen grows to left + width by top + height, here 5 x 3.
  const struct {
    const char* name;
    uint16_t screenW, screenH, left, top, w, h;
    int globalSize, localSize;
    uint8_t background;
    bool interlaced;
    int wantW, wantH;
    Rgb uncovered;
  } cases[] = {
      {"off-centre in a larger screen", 12, 9, 4, 3, 5, 4, 2, -1, 6, false, 12, 9, {6, 249, 18}},
      {"past the right and bottom edges", 7, 6, 3, 2, 6, 5, 2, -1, 1, false, 7, 6, {1, 254, 3}},
      {"larger than the screen", 4, 3, 0, 0, 9, 7, 2, -1, 0, false, 4, 3, {0, 255, 0}},
      {"interlaced, cut at the bottom", 6, 5, 0, 1, 6, 10, 3, -1, 9, true, 6, 5, {9, 246, 27}},
      {"wholly outside the screen", 4, 4, 10, 10, 2, 2, 1, -1, 3, false, 4, 4, {3, 252, 9}},
      {"a local table gains the background colour", 6, 4, 1, 1, 3, 2, 1, 1, 2, false, 6, 4, {2, 253, 6}},
      {"no global table: black", 6, 4, 1, 1, 3, 2, -1, 1, 5, false, 6, 4, {0, 0, 0}},
      {"a screen of 0 x 0 reaches the image's far edge", 0, 0, 2, 1, 3, 2, 1, -1, 1, false, 5, 3, {1, 254, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVec px = Pattern(c.w, c.h, 2);
    // The encoder stores an interlaced image's rows in pass order.
    ByteVec stored;
    const int passStart[] = {0, 4, 2, 1}, passStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (c.interlaced ? 4 : 1); ++pass)
      for (int row = c.interlaced ? passStart[pass] : 0; row < c.h; row += c.interlaced ? passStep[pass] : 1)
        stored.insert(stored.end(), px.begin() + row * c.w, px.begin() + (row + 1) * c.w);
    GifFile f = ImageOf(stored, c.w, c.h, c.globalSize, 2);
    f.screenWidth = c.screenW, f.screenHeight = c.screenH;
    f.left = c.left, f.top = c.top;
    f.localSize = c.localSize;
    f.background = c.background;
    f.interlaced = c.interlaced;
    const ByteVec bytes = f.Build();
    // A header-only load must already report the final picture width, with clipping and growth
    // included.
    EXPECT_EQ(LoadGif(bytes, true)->Info().Width, static_cast<uint32_t>(c.wantW));
    const auto gif = LoadGif(bytes);
    ASSERT_EQ(gif->Width(), c.wantW);
    ASSERT_EQ(gif->Height(), c.wantH);
    EXPECT_EQ(gif->Info().Height, static_cast<uint32_t>(c.wantH));
    // Build writes local entries as (i, i, i), and size field 1 gives four of them.
    const std::vector<Rgb> table = c.localSize >= 0 ? std::vector<Rgb>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}
                                                    : test::GifTable(c.globalSize);
    for (int y = 0; y < c.wantH; ++y)
      for (int x = 0; x < c.wantW; ++x) {
        // The screen position minus the image's offset gives the image pixel; outside the image
        // rectangle the background colour is expected.
        const int fx = x - c.left, fy = y - c.top;
        const bool covered = fx >= 0 && fy >= 0 && fx < c.w && fy < c.h;
        const Rgb want = covered ? table[px[static_cast<size_t>(fy * c.w + fx)]] : c.uncovered;
        // Colours, not indices, are compared, because this test does not fix the background's
        // index in the palette. at() fails the test with an exception on an index past the
        // palette.
        const TRGBQuad got = gif->Palette().at(gif->ScanLine(y)[x]);
        ASSERT_EQ(got, (TRGBQuad{want.b, want.g, want.r, 0})) << "at " << x << "," << y;
      }
  }
}

// A local table wins: size field 2 gives 3 bits and 8 entries even with a 256-entry global table.
// Without any table the reader reports 8 bits and 256 entries. Indices of 1 bit fit even the
// 2-entry local table.
TEST(GifReader, ColourTablesDecideBitsAndPalette) {
  const struct {
    const char* name;
    int globalSize, localSize;
    int wantBits;
    size_t wantEntries;
  } cases[] = {
      {"global only", 5, -1, 6, 64},
      {"local replaces global", 7, 2, 3, 8},
      {"local only", -1, 0, 1, 2},
      {"no table", -1, -1, 8, 256},
  };
  // One reader for all: nothing of the previous file's palette may survive.
  TGIFGraphic reused;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVec px = Pattern(4, 3, 1);
    GifFile f = ImageOf(px, 4, 3, c.globalSize, 2);
    f.localSize = c.localSize;
    const ByteVec bytes = f.Build();
    TMemoryStream in = TMemoryStream::View(bytes);
    reused.LoadFromStream(in);
    const TGIFGraphic* gif = &reused;
    EXPECT_EQ(gif->Info().BitsPerSample, c.wantBits);
    EXPECT_EQ(gif->Info().LocalPalette, c.localSize >= 0 ? 1 : 0);
    ASSERT_EQ(gif->Palette().size(), c.wantEntries);
    if (c.localSize >= 0) {
      // Entry 1 of the local table is (1, 1, 1), where the global one would be (1, 254, 3), so
      // this shows which table was used.
      EXPECT_EQ(gif->Palette()[1], (TRGBQuad{1, 1, 1, 0}));
    }
    ExpectIndices(*gif, px, 4, 3);
  }
}

TEST(GifReader, ExtensionsAndStrayBytesAreSkipped) {
  const ByteVec px = Pattern(5, 4, 4);
  GifFile f = ImageOf(px, 5, 4, 3, 4);
  f.extensions = {0x21, 0xF9, 4, 1, 0, 0, 0x2C, 0,           // graphic control holding a 0x2C
                  0x21, 0xFE, 3, 'a', ';', 'c', 0,            // comment holding a 0x3B
                  0x21, 0xFF, 3, 'N', 'E', 'T', 2, 0x21, 0x2C, 0,  // application
                  0x21, 0x01, 4, 0x2C, 0x3B, 0x21, 0, 1, 0x2C, 0,  // plain text
                  0x21, 0x42,                                  // unknown label: nothing skipped
                  0x00, 0x99};                                 // stray bytes
  // The pixels after all these blocks must still decode unchanged.
  ExpectIndices(*LoadGif(f.Build()), px, 5, 4);
}

TEST(GifReader, HeaderOnlySetsPaletteAndInfoButAllocatesNothing) {
  GifFile f = ImageOf(Pattern(40, 30, 2), 40, 30, 1, 2);
  f.localSize = 2;
  f.lzw = {};
  // With empty LZW data the file ends in the minimum code size, a 0 block terminator and the
  // trailer. The cut below leaves only the minimum code size.
  ByteVec bytes = f.Build();
  bytes.resize(bytes.size() - 2);  // no image data at all: it must not be read
  const auto gif = LoadGif(bytes, true);
  EXPECT_TRUE(gif->Empty());
  EXPECT_EQ(gif->Info().Width, 40u);
  EXPECT_EQ(gif->Info().Height, 30u);
  EXPECT_EQ(gif->PixelFormat(), pf8bit);
  // The eight entries come from the local table, size field 2, which replaces the four-entry
  // global one.
  EXPECT_EQ(gif->Palette().size(), 8u);
}

TEST(GifReader, FileEndingBeforeAnImageGivesAnEmptyBitmap) {
  GifFile f;
  f.screenWidth = 4, f.screenHeight = 4, f.globalSize = 1, f.hasImage = false;
  // With no image descriptor the reader meets the trailer right after the global table, and that
  // table still fills the palette with 4 entries.
  const auto gif = LoadGif(f.Build());
  EXPECT_TRUE(gif->Empty());
  EXPECT_EQ(gif->Palette().size(), 4u);
}

TEST(GifReader, ErrorTexts) {
  // badSignature reads GIX89a and badVersion reads GIFx9a, while the rest of each file stays
  // valid.
  const ByteVec good = ImageOf(Pattern(5, 5, 4), 5, 5, 3, 4).Build();
  auto cut = [&](size_t n) { return ByteVec(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  ByteVec badSignature = good;
  badSignature[2] = 'X';
  ByteVec badVersion = good;
  badVersion[3] = 'x';
  GifFile bigCodes = ImageOf(Pattern(5, 5, 4), 5, 5, 3, 4);
  bigCodes.minCodeSize = 12;
  // The image descriptor starts after 13 header bytes and 48 table bytes.
  const struct {
    const char* name;
    ByteVec bytes;
    std::string text;
  } cases[] = {
      {"not a GIF", badSignature, "Invalid image format"},
      {"version not digits", badVersion, "Invalid image format"},
      {"cut in the screen descriptor", cut(10), "Invalid image format"},
      {"cut in the colour table", cut(40), "Invalid image format"},
      {"cut in the image descriptor", cut(13 + 48 + 5), "Invalid image format"},
      {"cut in the image data", cut(good.size() - 4), "Stream read error\nThe GIF file ends before its first picture does"},
      {"minimum code size 12", bigCodes.Build(), "Invalid image format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.bytes), c.text);
  }
  // The exception types differ as well as the texts: format faults throw EInvalidGraphic, and a
  // cut in the data throws EStreamError.
  EXPECT_THROW(LoadGif(badSignature), EInvalidGraphic);
  EXPECT_THROW(LoadGif(cut(good.size() - 4)), EStreamError);
  // 65535 x 40000 would need more than 2 GiB: refused before anything is allocated,
  // as a screen and as an interlaced image on a small screen (all its rows are decoded).
  GifFile huge = ImageOf(Pattern(5, 5, 4), 5, 5, 3, 4);
  huge.screenWidth = huge.width = 65535, huge.screenHeight = huge.height = 40000;
  // 65535 x 40000 is 2,621,400,000 pixels, above the 2,147,483,648 bytes of 2 GiB at one byte
  // each.
  EXPECT_THROW(LoadGif(huge.Build()), EPictureTooLarge);
  huge.screenWidth = huge.screenHeight = 5;
  huge.interlaced = true;
  EXPECT_THROW(LoadGif(huge.Build()), EPictureTooLarge);
}

TEST(GifReader, IsValidStreamKeepsThePosition) {
  const ByteVec good = ImageOf(Pattern(5, 5, 4), 5, 5, 3, 4).Build();
  ByteVec lower = good;
  lower[0] = 'g', lower[1] = 'i', lower[2] = 'f';
  ByteVec other = good;
  other[0] = 'P';
  const struct {
    const char* name;
    ByteVec bytes;
    size_t at;
    bool valid;
  } cases[] = {
      {"GIF", good, 0, true},
      {"lower case", lower, 0, true},
      {"other signature", other, 0, false},
      {"23 bytes", ByteVec(good.begin(), good.begin() + 23), 0, true},
      {"22 bytes", ByteVec(good.begin(), good.begin() + 22), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Three leading zeros and a position of 3 check that IsValidStream reads from the current
    // position and restores it, whatever it returns. 23 bytes from there are enough to be judged
    // valid, and 22 are not.
    ByteVec bytes(3, 0);
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    TMemoryStream in = TMemoryStream::View(bytes);
    in.SetPosition(3);
    TGIFGraphic gif;
    EXPECT_EQ(gif.IsValidStream(in), c.valid);
    EXPECT_EQ(in.Position(), 3u);
  }
}

// Files from another encoder: colour (x, y) is entry (7x + 13y) mod 200 of the tables above.
TEST(GifReader, FilesFromAnotherEncoder) {
  for (const char* name : {"gif/formula-80x80.gif", "gif/formula-80x80-interlaced.gif"}) {
    SCOPED_TRACE(name);
    const ByteVec bytes = test::ReadFixture(name);
    // The fixtures must exist; an empty read fails the test here rather than in the pixel checks.
    ASSERT_FALSE(bytes.empty());
    const auto gif = LoadGif(bytes);
    ASSERT_EQ(gif->Width(), 80);
    ASSERT_EQ(gif->Height(), 80);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) {
        const int i = (x * 7 + y * 13) % 200;
        // Entry i is (r, g, b) = (i, 255 - i, 3i), which blue first is {3i, 255 - i, i, 0}, with
        // 3i cut to a byte.
        const TRGBQuad want{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 0};
        ASSERT_EQ(gif->Palette().at(gif->ScanLine(y)[x]), want) << "at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kelvra
