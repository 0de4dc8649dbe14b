// Opening: packed DIBs (valid and hostile), BMP files, pages, the reader
// registry, status texts and the picture queries.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "imaging/imglib/imglib_fixtures.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::DibLayout;
using test::MakeDib;

TEST(ImgFromDIB, ReadsEveryDepthBottomUpAndTopDown) {
  struct Case {
    uint16_t bits;
    int32_t height;
    uint32_t table;
    int outBits;
  };
  // 32-bit input comes back as 24 bits. Negative heights are top-down and must still read as 3
  // rows.
  for (const Case c : {Case{1, 3, 2, 1}, Case{4, 3, 16, 4}, Case{8, 3, 256, 8}, Case{24, 3, 0, 24},
                       Case{32, 3, 0, 24}, Case{24, -3, 0, 24}, Case{8, -3, 256, 8}}) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " height " << c.height);
    // Width 5, one plane, no compression and ColorsUsed 0, so the reader expects a full table of
    // 2^bits entries.
    const std::vector<uint8_t> dib = MakeDib(DibLayout{5, c.height, 1, c.bits, 0, 0, c.table});
    ImgHandle h = ImgFromDIB(dib);
    ASSERT_TRUE(h) << ImgGetStatusText();
    EXPECT_EQ(ImgGetStatus(), kImgOk);
    const PixelStore& p = ImgPixels(h);
    EXPECT_EQ(p.Width, 5);
    EXPECT_EQ(p.Height, 3);
    EXPECT_EQ(p.BitsPerPixel, c.outBits);
    EXPECT_EQ(ImgFormatName(h), "DIB");
    // Pixel bytes of the file are k & 0xFF in stored order; check the top row.
    const uint32_t srcStride = (5u * c.bits + 31) / 32 * 4;
    // A bottom-up file stores the top row last, at index 2 of 3; a top-down file stores it first.
    const uint32_t storedTop = c.height > 0 ? 2 : 0;  // index of the stored top row
    const uint8_t* top = p.Row(0);
    // Each 4-byte source pixel keeps its first three bytes and drops the fourth. For x = 1,
    // channel 2, the expected value is byte 4 + 2 = 6 of the stored row.
    if (c.bits == 32) {
      for (int x = 0; x < 5; ++x)
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_EQ(top[3 * x + ch], static_cast<uint8_t>(storedTop * srcStride + 4 * x + ch));
    } else {
      // Other depths keep the row's bytes as stored, with packed indices left packed.
      for (uint32_t k = 0; k < srcStride; ++k) EXPECT_EQ(top[k], static_cast<uint8_t>(storedTop * srcStride + k));
    }
    if (c.bits <= 8) {
      ASSERT_EQ(p.Palette.size(), size_t{1} << c.bits);
      // Entry 1 comes from MakeDib's table as grey 40.
      EXPECT_EQ(p.Palette[1], (TRGBQuad{40, 40, 40, 0}));
    } else {
      EXPECT_TRUE(p.Palette.empty());
    }
  }
}

TEST(ImgFromDIB, ShortColourTableIsPaddedSoEveryIndexIsValid) {
  // 8 bits, 2 colours used: indices up to 255 must still have an entry.
  ImgHandle h = ImgFromDIB(MakeDib(DibLayout{4, 2, 1, 8, 0, 2, 2}));
  ASSERT_TRUE(h) << ImgGetStatusText();
  const std::vector<TRGBQuad> pal = ImgGetPalette(h);
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(pal[1], (TRGBQuad{40, 40, 40, 0}));
  EXPECT_EQ(pal[200], (TRGBQuad{}));
}

TEST(ImgFromDIB, HostileHeadersGiveAnEmptyHandleWithAReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    int code;
    const char* text;
  };
  // Patches only the header-size field of an otherwise valid 2x2 DIB.
  auto withHeaderSize = [](uint32_t size) {
    auto v = MakeDib(DibLayout{});
    test::Le32(v, 0, size);
    return v;
  };
  auto truncated = [] {
    // 4x4 at 24 bits needs 12-byte rows, 48 bytes in all. Dropping one byte leaves the 47 that the
    // message names.
    auto v = MakeDib(DibLayout{4, 4, 1, 24});
    v.resize(v.size() - 1);
    return v;
  };
  // The size cases with WritePixels false carry no pixel bytes, so the header checks alone must
  // reject them. A width of 2^20 + 1 must count as too large even with one row.
  const std::vector<Case> cases = {
      {"empty", {}, kImgErrBadData, "Bitmap header truncated"},
      {"three bytes", {40, 0, 0}, kImgErrBadData, "Bitmap header truncated"},
      {"core header", withHeaderSize(12), kImgErrBadData, "Unsupported bitmap header size 12"},
      {"header longer than data", withHeaderSize(4000), kImgErrBadData, "Bitmap header truncated"},
      {"zero width", MakeDib(DibLayout{0, 2}), kImgErrBadData, "Invalid bitmap width 0"},
      {"negative width", MakeDib(DibLayout{-5, 2}), kImgErrBadData, "Invalid bitmap width -5"},
      {"zero height", MakeDib(DibLayout{2, 0}), kImgErrBadData, "Invalid bitmap height 0"},
      {"most negative height", MakeDib(DibLayout{2, INT32_MIN, 1, 24, 0, 0, 0, false}), kImgErrBadData, "Invalid bitmap height"},
      {"planes 2", MakeDib(DibLayout{2, 2, 2}), kImgErrBadData, "Invalid bitmap planes 2"},
      {"16 bits", MakeDib(DibLayout{2, 2, 1, 16}), kImgErrBadData, "Unsupported bit count 16"},
      {"RLE8", MakeDib(DibLayout{2, 2, 1, 8, 1, 0, 256}), kImgErrBadData, "Unsupported bitmap compression 1"},
      {"257 colours", MakeDib(DibLayout{2, 2, 1, 8, 0, 257, 257}), kImgErrBadData, "Invalid colour count 257"},
      {"huge colour count", MakeDib(DibLayout{2, 2, 1, 8, 0, 0xFFFFFFFF, 0}), kImgErrBadData,
       "Invalid colour count 4294967295"},
      {"colour table cut", MakeDib(DibLayout{2, 2, 1, 8, 0, 0, 10}), kImgErrBadData, "Bitmap colour table truncated"},
      {"pixels cut", truncated(), kImgErrBadData, "Bitmap data truncated: 48 bytes of pixels expected, 47 present"},
      {"huge width", MakeDib(DibLayout{INT32_MAX, 1, 1, 24, 0, 0, 0, false}), kImgErrTooLarge, "Picture too large"},
      {"huge height", MakeDib(DibLayout{64, -INT32_MAX, 1, 24, 0, 0, 0, false}), kImgErrTooLarge,
       "Picture too large"},
      {"side beyond 2^20", MakeDib(DibLayout{(1 << 20) + 1, 1, 1, 8, 0, 0, 256, false}), kImgErrTooLarge,
       "Picture too large"},
      // 16385 1-bit rows of 128 KiB each pass 2 GiB.
      {"many long 1-bit rows", MakeDib(DibLayout{1 << 20, 16385, 1, 1, 0, 0, 2, false}), kImgErrTooLarge,
       "Picture too large"},
      // Within the cap but far more pixels than bytes present.
      {"large claim", MakeDib(DibLayout{10000, 10000, 1, 8, 0, 0, 256, false}), kImgErrBadData,
       "Bitmap data truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t>& dib = c.dib;
    ImgHandle h = ImgFromDIB(dib);
    EXPECT_FALSE(h);
    EXPECT_EQ(ImgGetStatus(), c.code);
    // Only part of the text is matched, so any trailing details may vary.
    EXPECT_NE(ImgGetStatusText().find(c.text), std::string::npos) << ImgGetStatusText();
    // The same bytes through the reader registry fail the same way.
    ImgHandle viaMem = ImgOpenMem(dib.data(), dib.size(), "DIB");
    EXPECT_FALSE(viaMem);
  }
}

class ImgOpenFile : public testing::Test {
 protected:
  // Writes the bytes into this test's directory and returns the full path for ImgOpenSolo.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::filesystem::path dir_ = test::MakeTestDir("imglib_open");
};

TEST_F(ImgOpenFile, OpensBmpByExtensionAnyCaseAndReportsInfo) {
  const auto bmp = test::MakeBmpFile(MakeDib(DibLayout{7, 5, 1, 8, 0, 0, 256}), 256);
  // Lower, upper and mixed-case extensions must all open, and the format name is BMP even for
  // .Dib.
  for (const char* name : {"a.bmp", "b.BMP", "c.Dib"}) {
    SCOPED_TRACE(name);
    ImgHandle h = ImgOpenSolo(Write(name, bmp), 0);
    ASSERT_TRUE(h) << ImgGetStatusText();
    EXPECT_EQ(ImgFormatName(h), "BMP");
    TImgInfo info;
    // Preset to 99 so that a call leaving flags untouched would fail the check.
    uint32_t flags = 99;
    ASSERT_EQ(ImgGetInfoStruct(h, info, flags), 1);
    EXPECT_EQ(info.Size, 40u);
    EXPECT_EQ(info.Width, 7);
    EXPECT_EQ(info.Height, 5);
    EXPECT_EQ(info.Planes, 1);
    EXPECT_EQ(info.BitCount, 8);
    EXPECT_EQ(info.ClrUsed, 256u);
    EXPECT_EQ(info.XPelsPerMeter, 2835);
    // 7 pixels at 8 bits round up to an 8-byte row, times 5 rows.
    EXPECT_EQ(info.SizeImage, 8u * 5);
    // The table holds only greys (i*40 in all three channels), so the palette counts as grey.
    EXPECT_EQ(flags, kImgInfoPalette | kImgInfoGray);
    EXPECT_EQ(ImgDepth(info), 8);
    // The stored top row is the last one of the file.
    EXPECT_EQ(ImgPixels(h).Row(0)[0], static_cast<uint8_t>(4 * 8));
  }
}

TEST_F(ImgOpenFile, FindsBmpByProbingUnderAnyName) {
  // The .xyz extension matches no reader, so the content has to be recognised by probing.
  ImgHandle h = ImgOpenSolo(Write("picture.xyz", test::MakeBmpFile(MakeDib(DibLayout{3, 3}), 0)), 0);
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(h), "BMP");
}

TEST_F(ImgOpenFile, FailuresSayWhy) {
  ImgHandle missing = ImgOpenSolo((dir_ / "nothing.bmp").string(), 0);
  EXPECT_FALSE(missing);
  EXPECT_EQ(ImgGetStatus(), kImgErrRead);
  // The read error's text names the missing file.
  EXPECT_NE(ImgGetStatusText().find("nothing.bmp"), std::string::npos);

  ImgHandle text = ImgOpenSolo(Write("notes.txt", {'h', 'e', 'l', 'l', 'o'}), 0);
  EXPECT_FALSE(text);
  EXPECT_EQ(ImgGetStatus(), kImgErrUnknownFormat);
  EXPECT_EQ(ImgGetStatusText(), "Unknown file format");

  // A .bmp that is not one: the BMP reader's own reason is reported.
  ImgHandle fake = ImgOpenSolo(Write("fake.bmp", {'h', 'e', 'l', 'l', 'o'}), 0);
  // The extension selected the BMP reader, so its error is reported instead of Unknown file
  // format.
  EXPECT_FALSE(fake);
  EXPECT_EQ(ImgGetStatus(), kImgErrBadData);
  EXPECT_EQ(ImgGetStatusText(), "Bitmap header truncated");

  // bfOffBits beyond the end of the file.
  auto bmp = test::MakeBmpFile(MakeDib(DibLayout{3, 3}), 0);
  // Offset 1 << 30 lies past the end of the file, and offset 5 falls inside the 14-byte file
  // header; both are refused.
  test::Le32(bmp, 10, 1u << 30);
  EXPECT_FALSE(ImgOpenSolo(Write("offset.bmp", bmp), 0));
  EXPECT_NE(ImgGetStatusText().find("Invalid pixel data offset"), std::string::npos);
  test::Le32(bmp, 10, 5);
  EXPECT_FALSE(ImgOpenSolo(Write("offset2.bmp", bmp), 0));
  EXPECT_NE(ImgGetStatusText().find("Invalid pixel data offset"), std::string::npos);

  // A later success clears the status.
  EXPECT_TRUE(ImgOpenSolo(Write("ok.bmp", test::MakeBmpFile(MakeDib(DibLayout{3, 3}), 0)), 0));
  // Both the status and its text return to kImgOk and empty.
  EXPECT_EQ(ImgGetStatus(), kImgOk);
  EXPECT_EQ(ImgGetStatusText(), "");
}

TEST(ImgPages, SinglePageBmpHasOnePage) {
  const auto bmp = test::MakeBmpFile(MakeDib(DibLayout{3, 3}), 0);
  ImgHandle h = ImgOpenMem(bmp.data(), bmp.size(), "BMP");
  ASSERT_TRUE(h) << ImgGetStatusText();
  int32_t count = 0, page = 0;
  // Pages count from 1. A single page reports count 1 and current page 1, and only page 1 can be
  // set; 2 and 0 fail with an argument error.
  ASSERT_EQ(ImgPageCount(h, count), 1);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(ImgGetPage(h, page), 1);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(ImgSetPage(h, 1), 1);
  EXPECT_EQ(ImgSetPage(h, 2), 0);
  EXPECT_EQ(ImgGetStatus(), kImgErrArgument);
  EXPECT_EQ(ImgSetPage(h, 0), 0);

  // A default handle is empty. Each query on it returns 0 or an empty result, and the page count
  // sets kImgErrNoImage.
  ImgHandle none;
  EXPECT_EQ(ImgPageCount(none, count), 0);
  EXPECT_EQ(ImgGetStatus(), kImgErrNoImage);
  TImgInfo info;
  uint32_t flags;
  EXPECT_EQ(ImgGetInfoStruct(none, info, flags), 0);
  EXPECT_TRUE(ImgPixels(none).Empty());
  EXPECT_TRUE(ImgGetPalette(none).empty());
}

// A made-up three-page format: "PG" then one grey byte per page, each page 1x1.
ImgReader PagedReader(const std::string& name, std::vector<std::string> extensions) {
  ImgReader r;
  r.name = name;
  r.extensions = std::move(extensions);
  // The pages are the bytes after the magic, so five bytes give three pages.
  r.probe = [](const uint8_t* d, size_t n) { return n >= 2 && d[0] == 'P' && d[1] == 'G'; };
  r.pageCount = [](const uint8_t*, size_t n) { return static_cast<int>(n) - 2; };
  r.decode = [](const uint8_t* d, size_t n, int page) {
    // Page numbers start at 1 and read byte 1 + page: page 1 is d[2], and page 3 of a 5-byte input
    // is d[4]. A page beyond n - 2 throws.
    if (static_cast<size_t>(page) + 2 > n) throw std::runtime_error("No such page");
    PixelStore p;
    p.Allocate(1, 1, 24);
    p.Row(0)[0] = p.Row(0)[1] = p.Row(0)[2] = d[1 + page];
    return p;
  };
  return r;
}

TEST(ImgRegistry, ReadersPlugInByExtensionAndByProbing) {
  ASSERT_EQ(ImgRegisterReader(PagedReader("PAGES", {"pgs", "PGX"})), 1);
  const std::vector<uint8_t> data = {'P', 'G', 10, 20, 30};

  // The hint must match the registered pgs despite the leading dot and the upper case.
  ImgHandle h = ImgOpenMem(data.data(), data.size(), ".PGS");
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(h), "PAGES");
  int32_t count = 0, page = 0;
  ImgPageCount(h, count);
  EXPECT_EQ(count, 3);
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(h, info, flags);
  EXPECT_EQ(flags & kImgInfoMultiPage, kImgInfoMultiPage);
  // Opening decodes page 1, grey 10.
  EXPECT_EQ(ImgPixels(h).Row(0)[0], 10);
  ASSERT_EQ(ImgSetPage(h, 3), 1);
  ImgGetPage(h, page);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(ImgPixels(h).Row(0)[0], 30);

  // Other pages decode after the caller's buffer is gone.
  {
    // The copy is zeroed and freed before the page change, so the handle must decode page 2,
    // giving 20, from bytes it keeps itself.
    std::vector<uint8_t> temporary = data;
    ImgHandle fromTemporary = ImgOpenMem(temporary.data(), temporary.size(), "PGS");
    std::fill(temporary.begin(), temporary.end(), 0);
    temporary.clear();
    temporary.shrink_to_fit();
    ASSERT_EQ(ImgSetPage(fromTemporary, 2), 1) << ImgGetStatusText();
    EXPECT_EQ(ImgPixels(fromTemporary).Row(0)[0], 20);
  }
  // ... and after the file is gone.
  {
    const auto dir = test::MakeTestDir("imglib_pages");
    const auto path = dir / "three.pgx";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 5);
    ImgHandle fromFile = ImgOpenSolo(path.string(), 0);
    ASSERT_TRUE(fromFile) << ImgGetStatusText();
    // The file is removed before ImgSetPage, so page 3 must come from data read at open.
    std::filesystem::remove(path);
    ASSERT_EQ(ImgSetPage(fromFile, 3), 1) << ImgGetStatusText();
    EXPECT_EQ(ImgPixels(fromFile).Row(0)[0], 30);
  }

  // No hint, or a wrong one: probing finds it; BMP data with the hint still opens as BMP.
  EXPECT_EQ(ImgFormatName(ImgOpenMem(data.data(), data.size(), nullptr)), "PAGES");
  // A BMP hint on PG data and a PGX hint on BMP data both lose to probing.
  EXPECT_EQ(ImgFormatName(ImgOpenMem(data.data(), data.size(), "BMP")), "PAGES");
  const auto bmp = test::MakeBmpFile(MakeDib(DibLayout{3, 3}), 0);
  EXPECT_EQ(ImgFormatName(ImgOpenMem(bmp.data(), bmp.size(), "PGX")), "BMP");

  // A decoder's exception becomes the status.
  const std::vector<uint8_t> broken = {'P', 'G', 1, 2};
  // The test expects a second registration under PAGES to take over from the first, so this
  // throwing decoder is the one that runs.
  ImgReader failing = PagedReader("PAGES", {"PGS"});
  failing.decode = [](const uint8_t*, size_t, int) -> PixelStore { throw std::runtime_error("Bad pages"); };
  ASSERT_EQ(ImgRegisterReader(failing), 1);
  EXPECT_FALSE(ImgOpenMem(broken.data(), broken.size(), "PGS"));
  EXPECT_EQ(ImgGetStatus(), kImgErrBadData);
  // The exception's message becomes the status text unchanged, with kImgErrBadData as the code.
  EXPECT_EQ(ImgGetStatusText(), "Bad pages");

  // A reader with no name and no callbacks is refused.
  EXPECT_EQ(ImgRegisterReader(ImgReader{}), 0);
  EXPECT_EQ(ImgGetStatus(), kImgErrArgument);

  // Shutdown forgets registered readers and keeps the built-in ones after Init.
  ImgShutdown();
  ImgInit();
  // Calling Init a second time must do no harm.
  ImgInit();
  // The PAGES reader is gone after shutdown, while BMP still opens.
  EXPECT_FALSE(ImgOpenMem(data.data(), data.size(), "PGS"));
  EXPECT_EQ(ImgGetStatus(), kImgErrUnknownFormat);
  EXPECT_TRUE(ImgOpenMem(bmp.data(), bmp.size(), "BMP"));
}

TEST(ImgFromPixels, ChecksTheStoreAndHandsItBack) {
  // One palette entry is given and padded to 16 entries; its fourth byte is 9.
  PixelStore p = test::MakeIndexed(3, 2, 4, {TRGBQuad{1, 2, 3, 9}});
  test::PutIndex(p, 2, 1, 15);
  ImgHandle h = ImgFromPixels(p);
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(h), "");
  // The handle's pixel bytes must equal those of the store passed in.
  EXPECT_EQ(ImgPixels(h).Data, p.Data);
  EXPECT_EQ(ImgGetPalette(h).size(), 16u);
  // The fourth palette byte comes back as 0, not 9.
  EXPECT_EQ(ImgGetPalette(h)[0], (TRGBQuad{1, 2, 3, 0}));

  PixelStore wrongStride = p;
  // A Stride that no longer matches the width and depth, a Data vector one byte short and an empty
  // store are all refused.
  wrongStride.Stride = 2;
  EXPECT_FALSE(ImgFromPixels(wrongStride));
  EXPECT_EQ(ImgGetStatus(), kImgErrArgument);
  PixelStore shortData = p;
  shortData.Data.pop_back();
  EXPECT_FALSE(ImgFromPixels(shortData));
  EXPECT_FALSE(ImgFromPixels(PixelStore{}));

  // ImgClose takes the handle by reference and leaves it empty.
  ImgClose(h);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace kelvra
