// Hostile files: every bad length, count, run and offset fails with the step's text,
// never with a crash or a read or write outside the buffers (the ASan build runs these).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "codec_fixtures.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"

namespace kelvra {
namespace {

// Every error text is one of these step texts, then a line break, then the reason.
constexpr const char* kHeader = "gbm_read_header failed.";
constexpr const char* kData = "gbm_read_data failed.";

// Builds a 128-byte PCX header with xmin and ymin 0 and with xmax and ymax stored as w - 1 and h -
// 1, so w = 8 gives xmax 7. A reserved 0 and the planes byte follow the 48 palette bytes, and then
// bytes per line.
test::Bytes Pcx(uint8_t version, uint8_t encoding, uint8_t bitsPerPlane, uint8_t planes, uint16_t w, uint16_t h,
                uint16_t bpl) {
  test::Bytes b;
  b.u8({10, version, encoding, bitsPerPlane}).u16(0).u16(0).u16(static_cast<uint16_t>(w - 1));
  b.u16(static_cast<uint16_t>(h - 1)).u16(72).u16(72).fill(48).u8({0, planes}).u16(bpl).u16(1).fill(58);
  return b;
}

// Builds an 18-byte TGA header with no ID field, origin 0, 0 and descriptor byte 0. first, len and
// entry describe the colour map.
test::Bytes Tga(uint8_t mapType, uint8_t type, uint16_t first, uint16_t len, uint8_t entry, uint16_t w, uint16_t h,
                uint8_t bits) {
  test::Bytes b;
  b.u8({0, mapType, type}).u16(first).u16(len).u8({entry}).u32(0).u16(w).u16(h).u8({bits, 0});
  return b;
}

// file and graphic are factories, so each case gets fresh bytes and a fresh, empty reader.
struct HostileCase {
  const char* name;
  std::function<std::vector<uint8_t>()> file;
  std::function<std::unique_ptr<TDibGraphic>()> graphic;
  const char* message;  // the step's text
  const char* reason;   // on the next line: what is wrong with the file
};

// Each returns a new reader of that format behind the common TDibGraphic interface.
std::unique_ptr<TDibGraphic> PcxG() { return std::make_unique<TPcxGraphic>(); }
std::unique_ptr<TDibGraphic> TgaG() { return std::make_unique<TTgaGraphic>(); }

// Worked sizes: in "pcx xmax before xmin" xmax is 7 and xmin is overwritten with 9, so the width
// is 7 - 9 + 1 = -1. In "tga raw data cut short" a 4 x 4 x 24-bit picture needs 48 bytes but gets
// 47, and the file is 18 + 47 = 65 bytes. In "tga map first entry + length beyond 256", 200 + 57
// is 257 entries. An 8-bit PCX ends in a 12 byte followed by 768 palette bytes, and the two
// trailer cases lack that.
const HostileCase kCases[] = {
    // PCX header
    {"pcx wrong manufacturer", [] { auto b = Pcx(5, 1, 8, 1, 2, 2, 2); b.v[0] = 11; return b.fill(800).v; }, PcxG,
     kHeader, "PCX: the first byte is not 10"},
    {"pcx version 4", [] { return Pcx(4, 1, 1, 1, 8, 1, 2).fill(4).v; }, PcxG, kHeader, "PCX: version 4 not supported"},
    {"pcx version 6", [] { return Pcx(6, 1, 1, 1, 8, 1, 2).fill(4).v; }, PcxG, kHeader, "PCX: version 6 not supported"},
    {"pcx encoding 0", [] { return Pcx(5, 0, 1, 1, 8, 1, 2).fill(4).v; }, PcxG, kHeader,
     "PCX: encoding 0 not supported"},
    {"pcx 2 bits x 1 plane", [] { return Pcx(5, 1, 2, 1, 8, 1, 2).fill(4).v; }, PcxG, kHeader,
     "PCX: bits per plane 2 with planes 1 not supported"},
    {"pcx 8 bits x 4 planes", [] { return Pcx(5, 1, 8, 4, 8, 1, 8).fill(40).v; }, PcxG, kHeader,
     "PCX: bits per plane 8 with planes 4 not supported"},
    {"pcx xmax before xmin",
     [] { auto b = Pcx(5, 1, 1, 1, 8, 1, 2); PutLE16(&b.v[4], 9); return b.fill(4).v; }, PcxG, kHeader,
     "PCX: size -1 x 1 not supported"},
    {"pcx bytes per line short of the row", [] { return Pcx(5, 1, 8, 3, 10, 1, 9).fill(40).v; }, PcxG, kHeader,
     "PCX: 9 bytes per line are too few for a width of 10"},
    {"pcx too short for the trailer", [] { return Pcx(5, 1, 8, 1, 2, 1, 2).u8({1, 2}).fill(300).v; }, PcxG, kHeader,
     "PCX: the 256-colour palette at the end of the file is missing"},
    {"pcx trailer without 12", [] { return Pcx(5, 1, 8, 1, 2, 1, 2).u8({1, 2, 13}).fill(768).v; }, PcxG, kHeader,
     "PCX: the 256-colour palette at the end of the file is missing"},
    {"pcx header cut short", [] { auto b = Pcx(5, 1, 1, 1, 8, 1, 2); b.v.resize(100); return b.v; }, PcxG, kHeader,
     "PCX: the file ends before the picture does"},
    // PCX data
    {"pcx run crossing the end of the picture",
     [] { return Pcx(5, 1, 8, 1, 2, 1, 2).u8({0xC3, 1}).u8({12}).fill(768).v; }, PcxG, kData,
     "PCX: a run goes on past the end of the picture"},
    {"pcx data cut short", [] { return Pcx(5, 1, 1, 1, 16, 4, 2).u8({0xC4, 0}).v; }, PcxG, kData,
     "PCX: the file ends before the picture does"},
    {"pcx planar data cut short", [] { return Pcx(5, 1, 8, 3, 4, 2, 4).u8({0xC8, 0}).v; }, PcxG, kData,
     "PCX: the file ends before the picture does"},
    // TGA header
    {"tga type 4", [] { return Tga(0, 4, 0, 0, 0, 1, 1, 8).fill(4).v; }, TgaG, kHeader,
     "TGA: image type 4 not supported"},
    {"tga width 0", [] { return Tga(0, 2, 0, 0, 0, 0, 1, 24).fill(4).v; }, TgaG, kHeader, "TGA: width or height is 0"},
    {"tga height 0", [] { return Tga(0, 2, 0, 0, 0, 1, 0, 24).fill(4).v; }, TgaG, kHeader, "TGA: width or height is 0"},
    {"tga 24 bits in a mapped type", [] { return Tga(1, 1, 0, 1, 24, 1, 1, 24).fill(8).v; }, TgaG, kHeader,
     "TGA: 24 bits per pixel do not fit image type 1"},
    {"tga 8 bits in a true-colour type", [] { return Tga(0, 10, 0, 0, 0, 1, 1, 8).fill(8).v; }, TgaG, kHeader,
     "TGA: 8 bits per pixel do not fit image type 10"},
    {"tga 20-bit map entries", [] { return Tga(1, 1, 0, 2, 20, 1, 1, 8).fill(8).v; }, TgaG, kHeader,
     "TGA: colour map entry size 20 not supported"},
    {"tga map first entry + length beyond 256", [] { return Tga(1, 9, 200, 57, 24, 1, 1, 8).fill(200).v; }, TgaG,
     kHeader, "TGA: colour map entries beyond 256 for 8-bit indices"},
    {"tga map cut short", [] { return Tga(1, 1, 0, 256, 24, 1, 1, 8).fill(100).v; }, TgaG, kHeader,
     "TGA: the file ends before the picture does"},
    {"tga header cut short", [] { auto b = Tga(0, 2, 0, 0, 0, 1, 1, 24); b.v.resize(17); return b.v; }, TgaG, kHeader,
     "TGA: the file ends before the picture does"},
    // TGA data
    {"tga raw data cut short", [] { return Tga(0, 2, 0, 0, 0, 4, 4, 24).fill(47).v; }, TgaG, kData,
     "TGA: the file is 65 bytes, too short for its 4 x 4 picture"},
    {"tga run crossing the end of the picture", [] { return Tga(0, 10, 0, 0, 0, 2, 2, 24).u8({0x84, 1, 2, 3}).v; },
     TgaG, kData, "TGA: a run-length packet runs past the last pixel"},
    {"tga raw packet crossing the end", [] { return Tga(0, 11, 0, 0, 0, 2, 1, 8).u8({0x02, 1, 2, 3}).v; }, TgaG,
     kData, "TGA: a run-length packet runs past the last pixel"},
    {"tga packets cut short", [] { return Tga(0, 11, 0, 0, 0, 3, 3, 8).u8({0x81, 5}).v; }, TgaG, kData,
     "TGA: the file ends before the picture does"},
};

// Each case must throw an EGbmError whose text matches exactly, and the reader must stay empty
// after the failure.
TEST(HostileInput, EachStepFailsWithItsText) {
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto bytes = c.file();
    auto pic = c.graphic();
    TMemoryStream in = TMemoryStream::View(bytes);
    try {
      pic->LoadFromStream(in);
      ADD_FAILURE() << "loaded";
    } catch (const EGbmError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(c.message) + "\n" + c.reason);
    }
    EXPECT_TRUE(pic->Empty());
  }
}

// File header plus a 40-byte info header.
test::Bytes Bmp(int32_t w, int32_t h, uint16_t planes, uint16_t bits, uint32_t compression, uint32_t offBits,
                uint32_t colors = 0) {
  // Writes the 14-byte file header plus the 40-byte info header, so pixel data follows at offset
  // 54 unless offBits says otherwise. Width and height are signed, and a negative height is
  // written as its two's complement bit pattern.
  test::Bytes b;
  b.u8({'B', 'M'}).u32(0).u32(0).u32(offBits).u32(40).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h));
  b.u16(planes).u16(bits).u32(compression).u32(0).u32(0).u32(0).u32(colors).u32(0);
  return b;
}

// The codec layer's verdict on each step, then the class, whose fallback refuses the
// same file with "Invalid bitmap" and the reason: the codec layer's when it failed on the
// pixels, which the fallback would only call an unknown compression.
TEST(HostileInput, BmpFilesTheCodecLayerAndTheFallbackBothRefuse) {
  constexpr const char* kOutside = "run-length data reaches outside the picture";
  constexpr const char* kEarly = "the file ends before the picture does";
  // headerFails chooses whether the codec layer must refuse at the header or palette step, or only
  // at the data step. In "raw rows cut short" a 4 x 4 x 24-bit picture needs 4 rows of 12 bytes,
  // 48 in all, but the file is 54 + 47 = 101 bytes. In "palette cut short" 200 entries of 4 bytes
  // are announced and only 20 bytes follow.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    bool headerFails;  // else the data step fails
    const char* reason;  // the fallback's, on the line after "Invalid bitmap"
  } cases[] = {
      {"no signature", test::Bytes().u8({'B', 'X'}).fill(60).v,
       true, "no \"BM\" file header and no bitmap info header"},
      {"planes 2", Bmp(1, 1, 2, 24, 0, 54).fill(4).v, true, "planes 2 not supported"},
      {"bit count 3", Bmp(1, 1, 1, 3, 0, 54).fill(4).v, true, "3 bits per pixel not supported"},
      {"compression 4", Bmp(1, 1, 1, 24, 4, 54).fill(4).v, true, "compression 4 not supported at 24 bits per pixel"},
      {"info header size 13",
       [] { auto b = Bmp(1, 1, 1, 24, 0, 54).fill(4); PutLE32(&b.v[14], 13); return b.v; }(),
       true, "info header size 13 not supported"},
      {"info header size 68",
       [] { auto b = Bmp(1, 1, 1, 24, 0, 54).fill(40); PutLE32(&b.v[14], 68); return b.v; }(),
       true, "info header size 68 not supported"},
      {"width 0", Bmp(0, 1, 1, 24, 0, 54).fill(4).v, true, "size 0 x 1 not supported"},
      {"raw rows cut short", Bmp(4, 4, 1, 24, 0, 54).fill(47).v,
       false, "the file is 101 bytes, too short for its 4 x 4 picture"},
      {"bits offset beyond the file", Bmp(1, 1, 1, 24, 0, 9000).fill(4).v,
       false, "the file is 58 bytes, too short for its 1 x 1 picture"},
      {"rle8 run past the row", Bmp(4, 2, 1, 8, 1, 54 + 1024).fill(1024).u8({5, 1, 0, 1}).v, false, kOutside},
      {"rle8 literal past the row", Bmp(4, 2, 1, 8, 1, 54 + 1024).fill(1024).u8({2, 1, 0, 3, 1, 2, 3, 0, 0, 1}).v,
       false, kOutside},
      {"rle8 delta past the row", Bmp(4, 2, 1, 8, 1, 54 + 1024).fill(1024).u8({0, 2, 5, 0, 0, 1}).v, false, kOutside},
      {"rle8 delta past the picture", Bmp(4, 2, 1, 8, 1, 54 + 1024).fill(1024).u8({0, 2, 0, 3, 0, 1}).v,
       false, kOutside},
      {"rle8 end of line past the last row",
       Bmp(1, 1, 1, 8, 1, 54 + 1024).fill(1024).u8({0, 0, 0, 0, 1, 7, 0, 1}).v, false, kOutside},
      {"rle8 without an end", Bmp(4, 2, 1, 8, 1, 54 + 1024).fill(1024).u8({2, 1}).v, false, kEarly},
      // Three 4-bit pixels fill a row of four bytes: eight pixels may be encoded, not nine.
      {"rle4 run past the padded row", Bmp(3, 1, 1, 4, 2, 54 + 64).fill(64).u8({9, 0x11, 0, 1}).v, false, kOutside},
      {"rle4 literal past the padded row",
       Bmp(3, 1, 1, 4, 2, 54 + 64).fill(64).u8({0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 1}).v, false, kOutside},
      {"palette cut short", Bmp(1, 1, 1, 8, 0, 54, 200).fill(20).v, true, kEarly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream in = TMemoryStream::View(c.file);
    GBM gbm;
    // Runs the header step with the BMP type forced; its result decides whether the palette and
    // data steps run.
    const int header = gbm_read_header("File.bmp", in, GBM_FT_BMP, &gbm, "inv");
    GBMRGB rgb[256];
    int rc = header;
    // Only pictures below 24 bits have a palette to read.
    if (rc == GBM_ERR_OK && gbm.bpp < 24) rc = gbm_read_palette(in, GBM_FT_BMP, &gbm, rgb);
    if (c.headerFails) {
      EXPECT_NE(rc, GBM_ERR_OK);
    } else {
      ASSERT_EQ(rc, GBM_ERR_OK);
      // The height is widened to 64 bits before the multiplication that sizes the buffer.
      std::vector<uint8_t> data(GbmRowStride(gbm.w, gbm.bpp) * static_cast<uint64_t>(gbm.h));
      EXPECT_NE(gbm_read_data(in, GBM_FT_BMP, &gbm, data.data()), GBM_ERR_OK);
    }
    TBmpGraphic pic;
    // The same stream is rewound so the class reads the file from its start.
    in.SetPosition(0);
    try {
      pic.LoadFromStream(in);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      // The class reports through EInvalidGraphic, with "Invalid bitmap" and the "BMP: " prefix
      // before the reason.
      EXPECT_EQ(std::string(e.what()), std::string("Invalid bitmap\nBMP: ") + c.reason);
    }
  }
}

TEST(HostileInput, TheFallbackRefusesRowsMissingFromTheFileBeforeAllocating) {
  // 60000 x 60000 at 32 bits would need 14 GB: the size check against the file comes first.
  auto b = Bmp(60000, -60000, 1, 32, 0, 54).fill(16);
  TBmpGraphic pic;
  TMemoryStream in = TMemoryStream::View(b.v);
  EXPECT_THROW(pic.LoadFromStream(in), EInvalidGraphic);
}

// Files far too short for the size their header claims are refused before the picture
// is allocated (each of these would need hundreds of megabytes).
TEST(HostileInput, HugeSizesInShortFilesAreRefusedBeforeAllocating) {
  // Each reason follows kData, so every header is accepted and the refusal comes at the data step.
  // The files are 18 + 64 = 82 bytes for TGA and 128 + 2 = 130 for PCX. For the 1-bit PCX, 65535
  // pixels need 8192 bytes per line, which is what the header gives.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    std::function<std::unique_ptr<TDibGraphic>()> graphic;
    const char* reason;
  } cases[] = {
      {"tga raw", Tga(0, 2, 0, 0, 0, 60000, 8000, 24).fill(64).v, TgaG,
       "TGA: the file is 82 bytes, too short for its 60000 x 8000 picture"},
      {"tga run-length", Tga(0, 10, 0, 0, 0, 65535, 30000, 24).fill(64).v, TgaG,
       "TGA: the file is 82 bytes, too short for its 65535 x 30000 picture"},
      {"pcx 24-bit", Pcx(5, 1, 8, 3, 60000, 4000, 60000).u8({0xFF, 0}).v, PcxG,
       "PCX: the file is 130 bytes, too short for its 60000 x 4000 picture"},
      {"pcx 1-bit", Pcx(5, 1, 1, 1, 65535, 65535, 8192).u8({0xFF, 0}).v, PcxG,
       "PCX: the file is 130 bytes, too short for its 65535 x 65535 picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pic = c.graphic();
    TMemoryStream in = TMemoryStream::View(c.file);
    try {
      pic->LoadFromStream(in);
      ADD_FAILURE() << "loaded";
    } catch (const EGbmError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(kData) + "\n" + c.reason);
    }
    // A refused file leaves the reader's picture empty.
    EXPECT_TRUE(pic->Empty());
  }
}

}  // namespace
}  // namespace kelvra
