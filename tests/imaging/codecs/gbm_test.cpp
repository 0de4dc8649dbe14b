// The codec layer's own interface: formats by extension, options, and the steps on their own.
#include <gtest/gtest.h>

#include "codec_fixtures.h"
#include "imaging/codecs/gbm.h"

namespace kelvra {
namespace {

// Matching uses the text after the last dot of the final path part, ignoring case. So "a.b.PCC"
// matches, while "dir.bmp/name", "x." and "x.bm" do not.
TEST(GbmGuessFiletype, ExtensionsSelectTheFormatInAnyCase) {
  const struct {
    const char* name;
    int ft;  // -1: no format
  } cases[] = {
      {"File.bmp", GBM_FT_BMP}, {"x.VGA", GBM_FT_BMP}, {"x.bga", GBM_FT_BMP}, {"x.Rle", GBM_FT_BMP},
      {"x.dib", GBM_FT_BMP},    {"x.rl4", GBM_FT_BMP}, {"x.RL8", GBM_FT_BMP}, {"File.pcx", GBM_FT_PCX},
      {"a.b.PCC", GBM_FT_PCX},  {"File.tga", GBM_FT_TGA}, {"x.vst", GBM_FT_TGA}, {"x.AFI", GBM_FT_TGA},
      {"x.jpg", -1},            {"noext", -1},         {"dir.bmp/name", -1},  {"x.", -1},
      {"x.bm", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ft = 99;
    const int rc = gbm_guess_filetype(c.name, &ft);
    if (c.ft < 0) {
      EXPECT_EQ(rc, GBM_ERR_NOT_FOUND);
    } else {
      EXPECT_EQ(rc, GBM_ERR_OK);
      EXPECT_EQ(ft, c.ft);
    }
  }
  // Each format also reports a long name and a blank-separated extension list.
  EXPECT_STREQ(GbmFormatLongName(GBM_FT_BMP), "OS/2 1.1, 1.2, 2.0 / Windows 3.0 bitmap");
  EXPECT_STREQ(GbmFormatLongName(GBM_FT_PCX), "ZSoft PC Paintbrush Image format");
  EXPECT_STREQ(GbmFormatLongName(GBM_FT_TGA), "Truevision Targa/Vista bitmap");
  EXPECT_STREQ(GbmFormatExtensions(GBM_FT_BMP), "BMP VGA BGA RLE DIB RL4 RL8");
}

// Only whole words match, so "invert" does not give "inv", and an empty option string matches
// nothing.
TEST(GbmOptions, WordsAreSeparatedByBlanksTabsOrCommasAndCompareWithoutCase) {
  EXPECT_TRUE(GbmFindWord("inv", "inv"));
  EXPECT_TRUE(GbmFindWord("x,INV\ty", "inv"));
  EXPECT_TRUE(GbmFindWord("  trunc ", "TRUNC"));
  EXPECT_FALSE(GbmFindWord("invert", "inv"));
  EXPECT_FALSE(GbmFindWord("", "inv"));
}

// A one-row 8-bit PCX whose first run (0xC5) runs on from row 0 into row 1.
std::vector<uint8_t> RunAcrossRowsPcx() {
  test::Bytes b;
  // The window 0,0 to 3,1 makes the picture 4 x 2. The line is 4 bytes, with one plane of 8 bits.
  b.u8({10, 5, 1, 8}).u16(0).u16(0).u16(3).u16(1).u16(72).u16(72).fill(48).u8({0, 1}).u16(4).u16(1).fill(58);
  // 0xC5 is a run of five 9s: four fill row 0, and the fifth spills into row 1.
  b.u8({0xC5, 9, 1, 2, 3});  // row 0: 9 9 9 9, row 1: 9 1 2 3
  // A zeroed 768-byte palette follows the mark byte.
  b.u8({12}).fill(768);
  return b.v;
}

TEST(GbmPcx, RunsContinueIntoTheNextRowUnlessTrunc) {
  const auto file = RunAcrossRowsPcx();
  for (const bool trunc : {false, true}) {
    SCOPED_TRACE(trunc);
    TMemoryStream in = TMemoryStream::View(file);
    GBM gbm;
    ASSERT_EQ(gbm_read_header("x.pcx", in, GBM_FT_PCX, &gbm, trunc ? "trunc" : ""), GBM_ERR_OK);
    EXPECT_EQ(gbm.w, 4);
    EXPECT_EQ(gbm.h, 2);
    // Two rows of 4 bytes are stored bottom row first, so row 1 fills data[0..3].
    std::vector<uint8_t> data(8);
    ASSERT_EQ(gbm_read_data(in, GBM_FT_PCX, &gbm, data.data()), GBM_ERR_OK);
    // Cut at the row end, the 9 meant for row 1 is lost and the trailer's mark moves in.
    const std::vector<uint8_t> lastRow = trunc ? std::vector<uint8_t>{1, 2, 3, 12} : std::vector<uint8_t>{9, 1, 2, 3};
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4), lastRow);  // bottom row first
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 4, data.end()), (std::vector<uint8_t>{9, 9, 9, 9}));
  }
}

TEST(GbmBmp, WithoutInvAOneBitPictureIsTurnedRound) {
  test::Bytes b;
  // The pixels start at 62, which is 14 + 40 + 8. The picture is 8 x 1 at 1 bit, with two colours
  // used.
  b.u8({'B', 'M'}).u32(0).u32(0).u32(62).u32(40).u32(8).u32(1).u16(1).u16(1).u32(0).u32(4).u32(0).u32(0).u32(2).u32(0);
  b.u8({10, 20, 30, 0, 200, 210, 220, 0}).u8({0xF0, 0, 0, 0});
  for (const bool inv : {true, false}) {
    SCOPED_TRACE(inv);
    TMemoryStream in = TMemoryStream::View(b.v);
    GBM gbm;
    ASSERT_EQ(gbm_read_header("File.bmp", in, GBM_FT_BMP, &gbm, inv ? "inv" : ""), GBM_ERR_OK);
    GBMRGB rgb[2];
    ASSERT_EQ(gbm_read_palette(in, GBM_FT_BMP, &gbm, rgb), GBM_ERR_OK);
    uint8_t data[4] = {};
    ASSERT_EQ(gbm_read_data(in, GBM_FT_BMP, &gbm, data), GBM_ERR_OK);
    const GBMRGB first = rgb[0];
    EXPECT_EQ(first.r, inv ? 30 : 220);
    // Without "inv", the reader swaps the two entries and inverts each bit, so the picture looks
    // the same. rgb[0] then holds the second entry (red 220), and 0xF0 becomes 0x0F.
    EXPECT_EQ(data[0], inv ? 0xF0 : 0x0F);
  }
}

}  // namespace
}  // namespace kelvra
