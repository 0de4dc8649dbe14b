// The imglib readers of PNG and TIFF, and the save calls front ends use.
#include <gtest/gtest.h>

#include "imaging/imglib/imglib.h"
#include "imaging/png/png_graphic.h"
#include "imaging/png/png_reader.h"
#include "imaging/tiff/tiff_graphic.h"
#include "imaging/tiff/tiff_reader.h"
#include "platform/atomic_file.h"
#include "png_tiff_fixtures.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::Bytes;

// Each test runs between ImgInit and ImgShutdown. The PNG and TIFF readers are registered after
// init, so ImgOpenMem can pick them by hint or by probing the bytes.
class Readers : public ::testing::Test {
 protected:
  void SetUp() override {
    ImgInit();
    RegisterPngReader();
    RegisterTiffReader();
  }
  void TearDown() override { ImgShutdown(); }
};

TEST_F(Readers, OpenByExtensionOrContentsWithTiffPages) {
  test::PngLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  layout.pixels = Bytes(24, 0);  // all transparent: flattened onto white
  const Bytes png = test::MakePng(layout);
  test::TiffPage a, b;
  a.width = 5, a.height = 4, a.pixels = Bytes(20, 9);
  // Page b is 2 x 2 at 1 bit and min-is-white. 0x80 sets the first pixel of row 0, the black pixel
  // checked at the end.
  b.width = 2, b.height = 2, b.bits = 1, b.photometric = PHOTOMETRIC_MINISWHITE, b.pixels = {0x80, 0x40};
  const Bytes tiff = test::MakeTiff({a, b});

  struct Case {
    const Bytes* bytes;
    const char* hint;
    const char* format;
    int32_t pages, width, bits;
  };
  // The hint may be a format name, an extension such as ".tif", or null, which makes the library
  // probe the bytes. The RGBA PNG reports 24 bits because its alpha is flattened. The TIFF reports
  // its first page, 5 pixels wide at 8 bits, while counting both pages.
  for (const Case& c : {Case{&png, "PNG", "PNG", 1, 3, 24}, Case{&png, nullptr, "PNG", 1, 3, 24},
                        Case{&tiff, ".tif", "TIFF", 2, 5, 8}, Case{&tiff, nullptr, "TIFF", 2, 5, 8},
                        Case{&tiff, "TIFF", "TIFF", 2, 5, 8}}) {
    SCOPED_TRACE(std::string(c.format) + " " + (c.hint ? c.hint : "probed"));
    ImgHandle h = ImgOpenMem(c.bytes->data(), c.bytes->size(), c.hint);
    ASSERT_TRUE(h) << ImgGetStatusText();
    TImgInfo info;
    uint32_t flags = 0;
    int32_t pages = 0;
    ASSERT_TRUE(ImgGetInfoStruct(h, info, flags));
    ASSERT_TRUE(ImgPageCount(h, pages));
    EXPECT_EQ(ImgFormatName(h), c.format);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(ImgDepth(info), c.bits);
  }
  // Row 0 of the flattened PNG: 3 pixels of 3 bytes each, all 255 because the transparent pixels
  // land on white.
  ImgHandle h = ImgOpenMem(png.data(), png.size(), "PNG");
  const PixelStore& pixels = ImgPixels(h);
  EXPECT_EQ((std::vector<uint8_t>(pixels.Data.begin(), pixels.Data.begin() + 9)), Bytes(9, 255));

  h = ImgOpenMem(tiff.data(), tiff.size(), "TIF");
  // Pages count from 1, so page 2 is the 1-bit min-is-white page b.
  ASSERT_TRUE(ImgSetPage(h, 2)) << ImgGetStatusText();
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(h, info, flags);
  EXPECT_EQ(info.Width, 2);
  EXPECT_EQ(ImgDepth(info), 1);
  // The black pixel at the top left reads as palette entry 0, black.
  EXPECT_EQ(ImgPixels(h).Row(0)[0] >> 7, 0);
  EXPECT_EQ(ImgPixels(h).Palette[0], (TRGBQuad{0, 0, 0, 0}));
}

TEST_F(Readers, BrokenFilesFailWithTheCodecsText) {
  // Both inputs start with a proper signature but stop before anything readable. So the codecs
  // themselves fail, and ImgGetStatusText carries their own text.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  const Bytes tiff = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(ImgOpenMem(png.data(), png.size(), "PNG"));
  EXPECT_EQ(ImgGetStatusText(), "The PNG file is cut short: it ends before its last chunk");
  EXPECT_FALSE(ImgOpenMem(tiff.data(), tiff.size(), "TIF"));
  EXPECT_EQ(ImgGetStatusText(), "ETiffError TIFFOpen");
}

TEST_F(Readers, SaveCallsWriteTheFileAndLeaveItAloneOnFailure) {
  const auto dir = test::MakeTestDir("png-tiff-save");
  TDibGraphic picture;
  // A 7 x 3 true-colour picture at 72 dpi. The one set pixel, (6, 2), is the bottom-right corner,
  // so mixing up rows and columns would miss it.
  picture.NewImage(7, 3, dfTrueColor, nullptr, 72, 72);
  picture.SetPixel(6, 2, 0x123456);
  SavePngFile(dir / "a.png", picture, false);
  // tcZLib is written as compression tag COMPRESSION_DEFLATE, as the header check below shows.
  SaveTiffFile(dir / "a.tif", picture, tcZLib);
  TPngGraphic png;
  png.LoadPngFile(dir / "a.png", false);
  EXPECT_EQ(png.GetPixel(6, 2), 0x123456u);
  EXPECT_EQ(png.Header().InterlaceType, 0);
  TTiffGraphic tiff;
  tiff.LoadTiffFile(dir / "a.tif", 1);
  EXPECT_EQ(tiff.GetPixel(6, 2), 0x123456u);
  EXPECT_EQ(tiff.Header().CompressionTag, COMPRESSION_DEFLATE);

  // A file already in place; the refused save must leave its four bytes untouched.
  WriteFileAtomically(dir / "keep.tif", std::string_view("keep"));
  // Fax Group 4 is refused for a true-colour picture, so the save throws and the existing file
  // stays.
  EXPECT_THROW(SaveTiffFile(dir / "keep.tif", picture, tcFaxGroup4), ECorvaneError);
  EXPECT_EQ(ReadWholeFile(dir / "keep.tif"), (Bytes{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace kelvra
