// DCX files through imglib: pages of PCX pictures chosen with ImgSetPage, and page
// tables that point anywhere.
#include <gtest/gtest.h>

#include "imaging/dcx/dcx_reader.h"
#include "imaging/imglib/imglib.h"
#include "pcd_dcx_fixtures.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::MakeDcx;
using test::PcxBytes;

// Each test starts imglib afresh with the DCX reader registered. It builds three PCX pages from
// pictures of different sizes and depths: true colour 7x5, 256-colour 10x6 and black-and-white
// 6x6, stored as pages 1, 2 and 3.
class DcxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImgInit();
    ASSERT_NE(RegisterDcxReader(), 0);
    // Three pages of different sizes and depths, each with pixels that tell them apart.
    colour_.NewImage(7, 5, dfTrueColor, nullptr, 0, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) colour_.SetPixel(x, y, static_cast<uint32_t>(x * 0x240000 + y * 0x003100 + 0x11));
    TPaletteRecord palette;
    palette.Count = 256;
    for (int i = 0; i < 256; ++i)
      palette.Entries[i] = TRGBQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0};
    indexed_.NewImage(10, 6, dfColor256, &palette, 0, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) indexed_.SetPixelIndex(x, y, (x * 25 + y * 3) % 256);
    // A fax page: black on the left half, white on the right.
    fax_.NewImage(6, 6, dfBlackWhite, nullptr, 0, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) fax_.SetPixelIndex(x, y, x < 3 ? 0 : 1);
    pages_ = {PcxBytes(colour_), PcxBytes(indexed_), PcxBytes(fax_)};
  }
  // Undoes the ImgInit in SetUp after every test.
  void TearDown() override { ImgShutdown(); }

  // Sizes and bit depth must match first. The open page's store is then copied into a TDibGraphic
  // with the expected picture's format, so both sides are read through GetPixel. A failed ASSERT
  // here ends only this helper, not the calling test.
  static void ExpectSamePixels(const ImgHandle& h, const TDibGraphic& expected) {
    const PixelStore& p = ImgPixels(h);
    ASSERT_EQ(p.Width, expected.Width());
    ASSERT_EQ(p.Height, expected.Height());
    ASSERT_EQ(p.BitsPerPixel, expected.Store().BitsPerPixel);
    TDibGraphic got;
    PixelStore copy = p;
    got.AdoptStore(std::move(copy), expected.ImageFormat());
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < p.Width; ++x) ASSERT_EQ(got.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
  }

  TDibGraphic colour_, indexed_, fax_;
  std::vector<std::vector<uint8_t>> pages_;
};

// A file open starts on page 1, and pages can then be chosen out of order. Depth 8 comes from the
// 256-colour page, the one selected last. A page past the count fails with an argument error.
TEST_F(DcxTest, ThreePagesOpenAndAreSelectedByNumber) {
  const auto dir = test::MakeTestDir("dcx_pages");
  WriteFileAtomically(dir / "fax.dcx", MakeDcx(pages_));
  ImgHandle h = ImgOpenSolo((dir / "fax.dcx").string(), 0);
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(h), "DCX");
  int32_t count = 0, page = 0;
  ASSERT_TRUE(ImgPageCount(h, count));
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(ImgGetPage(h, page));
  EXPECT_EQ(page, 1);
  ExpectSamePixels(h, colour_);
  ASSERT_TRUE(ImgSetPage(h, 3)) << ImgGetStatusText();
  ExpectSamePixels(h, fax_);
  ASSERT_TRUE(ImgSetPage(h, 2)) << ImgGetStatusText();
  ExpectSamePixels(h, indexed_);
  TImgInfo info;
  uint32_t flags = 0;
  ASSERT_TRUE(ImgGetInfoStruct(h, info, flags));
  EXPECT_EQ(ImgDepth(info), 8);
  EXPECT_TRUE(flags & kImgInfoMultiPage);
  EXPECT_FALSE(ImgSetPage(h, 4));
  EXPECT_EQ(ImgGetStatus(), kImgErrArgument);
}

// Each output pixel averages a 3x3 block. The left one covers columns 0-2, all index 0, and reads
// as red 0 through the grey palette; the right one covers the white columns and reads 255.
TEST_F(DcxTest, FaxPageReducesToGreyAtAThird) {
  const std::vector<uint8_t> dcx = MakeDcx(pages_);
  ImgHandle h = ImgOpenMem(dcx.data(), dcx.size(), "DCX");
  ASSERT_TRUE(h);
  ASSERT_TRUE(ImgSetPage(h, 3));
  ASSERT_EQ(ImgPixels(h).BitsPerPixel, 1);
  const TImgRect whole{0, 0, 5, 5};
  // The "16 shades" fax quality: both sides times 3333/10000, 6 -> 2.
  ImgHandle grey = ImgCopy(h, 2, 2, &whole, kImgCopyGrayAverage);
  ASSERT_TRUE(grey) << ImgGetStatusText();
  const PixelStore& p = ImgPixels(grey);
  ASSERT_EQ(p.BitsPerPixel, 8);
  ASSERT_EQ(p.Width, 2);
  EXPECT_EQ(p.Palette[p.Row(0)[0]].Red, 0);
  EXPECT_EQ(p.Palette[p.Row(0)[1]].Red, 255);
}

TEST_F(DcxTest, PageTableMeasuresPagesInAnyOrder) {
  // Table order differs from file order; every page ends where the next one in the file begins.
  const uint32_t first = 4100, second = first + static_cast<uint32_t>(pages_[0].size()),
                 third = second + static_cast<uint32_t>(pages_[1].size());
  const std::vector<uint8_t> dcx = MakeDcx(pages_, {third, first, second, first});
  const std::vector<TDcxPage> table = DcxPageTable(dcx);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].Offset, third);
  EXPECT_EQ(table[0].Length, pages_[2].size());
  EXPECT_EQ(table[1].Length, pages_[0].size());
  EXPECT_EQ(table[2].Length, pages_[1].size());
  EXPECT_EQ(table[3].Length, pages_[0].size());
  ImgHandle h = ImgOpenMem(dcx.data(), dcx.size(), "DCX");
  ASSERT_TRUE(h) << ImgGetStatusText();
  ExpectSamePixels(h, fax_);
  ASSERT_TRUE(ImgSetPage(h, 4));
  ExpectSamePixels(h, colour_);
}

TEST_F(DcxTest, BadTablesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = MakeDcx(pages_);
  const uint32_t size = static_cast<uint32_t>(good.size());
  std::vector<uint8_t> badMagic = good;
  badMagic[0] ^= 1;
  // A table that never ends: every entry points at the first page and the file stops early.
  std::vector<uint8_t> endless(4 + 4 * 40);
  PutLE32(endless.data(), kDcxMagic);
  for (size_t i = 1; i < endless.size() / 4; ++i) PutLE32(endless.data() + 4 * i, 8);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Text;
  };
  // The cases are a page starting exactly at the end of the file; one leaving 127 bytes, fewer
  // than a 128-byte PCX header; an offset near the 32-bit limit; a page inside the table; an empty
  // table; a table with no terminator; the mark alone; and a wrong mark. Each is refused as bad
  // data with its own message.
  const Case cases[] = {
      {"page past the end", MakeDcx(pages_, {4100, size}), "DCX page 2 lies past the end of the file"},
      {"page header cut off", MakeDcx(pages_, {4100, size - 127}), "DCX page 2 lies past the end of the file"},
      {"offset near 4 GiB", MakeDcx(pages_, {0xFFFFFFF0u}), "DCX page 1 lies past the end of the file"},
      {"page inside the table", MakeDcx(pages_, {4100, 8}), "DCX page 2 starts inside the page table"},
      {"no pages", MakeDcx(pages_, {0}), "The DCX file holds no pages"},
      {"table without end", endless, "DCX page table runs past the end of the file"},
      {"only the mark", {0xB1, 0x68, 0xDE, 0x3A}, "DCX page table runs past the end of the file"},
      {"wrong mark", badMagic, "Not a DCX file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ImgHandle h = ImgOpenMem(c.Bytes.data(), c.Bytes.size(), "DCX");
    EXPECT_FALSE(h);
    EXPECT_EQ(ImgGetStatus(), kImgErrBadData);
    EXPECT_EQ(ImgGetStatusText(), c.Text);
  }
  // 1023 pages fill the table; a 1024th entry is never read.
  std::vector<uint32_t> full(1024, 4100);
  const std::vector<uint8_t> crowded = MakeDcx(pages_, full);
  EXPECT_EQ(DcxPageTable(crowded).size(), 1023u);
}

TEST_F(DcxTest, ABrokenPageFailsAloneAndKeepsTheCurrentPage) {
  // Byte 1 of a PCX header is its version. The file still opens because page 1 is whole. Selecting
  // the broken page fails but leaves page 1 current with its pixels, and a later good page still
  // loads.
  std::vector<uint8_t> broken = pages_[1];
  broken[1] = 4;  // a PCX version the reader refuses
  const std::vector<uint8_t> dcx = MakeDcx({pages_[0], broken, pages_[2]});
  ImgHandle h = ImgOpenMem(dcx.data(), dcx.size(), "DCX");
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_FALSE(ImgSetPage(h, 2));
  EXPECT_EQ(ImgGetStatus(), kImgErrBadData);
  EXPECT_FALSE(ImgGetStatusText().empty());
  int32_t page = 0;
  ImgGetPage(h, page);
  EXPECT_EQ(page, 1);
  ExpectSamePixels(h, colour_);
  EXPECT_TRUE(ImgSetPage(h, 3));
}

}  // namespace
}  // namespace kelvra
