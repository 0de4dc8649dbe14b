// Every format of the decoder table through the probe and the open, with the
// multi-page and Photo CD paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/pcd_dcx/pcd_dcx_fixtures.h"
#include "imaging/png/png_graphic.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"
#include "viewer/picture_loader.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// A picture of the format with a diagonal pattern (palette index or grey by x + y).
void Fill(TDibGraphic& pic, TDibFormat format, int w, int h) {
  // Pixels alternate between 0 and 1 by the parity of x + y, a checkerboard. In true colour this
  // means black or white bytes; otherwise palette indices 0 and 1.
  pic.NewImage(w, h, format, nullptr, 96, 96);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = (x + y) % 2;
      if (format == dfTrueColor) {
        uint8_t* row = pic.ScanLine(y);
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<uint8_t>(v * 255);
      } else {
        pic.SetPixelIndex(x, y, static_cast<uint8_t>(v));
      }
    }
}

// Saves the graphic in its own format to a memory stream and returns the bytes.
std::vector<uint8_t> Encode(TDibGraphic& pic) {
  TMemoryStream out;
  pic.SaveToStream(out);
  return out.TakeBytes();
}

class PictureFormats : public ::testing::Test {
 protected:
  void SetUp() override { dir = test::MakeTestDir("formats"); }
  // Writes the bytes atomically into the test directory and returns the full path, ready for
  // ProbePicture.
  std::string Put(const char* name, const std::vector<uint8_t>& bytes) {
    WriteFileAtomically(dir / name, bytes);
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(PictureFormats, EachFormatProbesAndOpensToItsSizeAndDepth) {
  TPngGraphic png;
  Fill(png, dfTrueColor, 30, 20);
  TPngGraphic grey;
  Fill(grey, dfGray16, 9, 7);
  TTiffGraphic tif;
  Fill(tif, dfColor256, 11, 5);
  const std::string fixtures = KELVRA_FIXTURES;
  struct Case {
    std::string path;
    int width, height, probeDepth, openBits;
  } cases[] = {
      {Put("rgb.png", Encode(png)), 30, 20, 24, 24},
      {Put("grey.PNG", Encode(grey)), 9, 7, 4, 4},
      {Put("pal.tif", Encode(tif)), 11, 5, 8, 8},
      {fixtures + "/gif/formula-80x80.gif", 80, 80, 8, 8},
      {fixtures + "/gif/formula-80x80-interlaced.gif", 80, 80, 8, 8},
      {fixtures + "/psd/formula-12x9-rgb.psd", 12, 9, 24, 24},
      {fixtures + "/psd/formula-12x9-rgb16.psd", 12, 9, 24, 24},
  };
  // Each case checks the probe's size and depth and the opened bitmap's size and bit depth. None
  // of these formats goes to the imaging library. The 16-shade grey PNG, named with an uppercase
  // extension, probes and opens at 4 bits. The 16-bit-per-channel PSD opens at 24.
  for (const Case& c : cases) {
    const TProbeResult probe = ProbePicture(c.path);
    ASSERT_EQ(probe.Code, kProbePicture) << c.path;
    EXPECT_EQ(probe.Width, c.width) << c.path;
    EXPECT_EQ(probe.Height, c.height) << c.path;
    EXPECT_EQ(probe.Depth, c.probeDepth) << c.path;
    EXPECT_FALSE(probe.UseImagingLibrary) << c.path;
    TOpenedPicture p;
    OpenPicture(c.path, probe, {}, p);
    EXPECT_EQ(p.Bitmap.Width(), c.width) << c.path;
    EXPECT_EQ(p.Bitmap.Height(), c.height) << c.path;
    EXPECT_EQ(p.Bitmap.Store().BitsPerPixel, c.openBits) << c.path;
  }
}

TEST_F(PictureFormats, CorruptFilesOfEachFormatFailTheProbe) {
  for (const char* name : {"bad.png", "bad.tif", "bad.gif", "bad.psd", "bad.dcx", "img0001.pcd"}) {
    // Each file is 300 bytes of 0x5A under one format's extension. img0001.pcd has the disc's
    // naming, so the Photo CD probe does try it, and it fails.
    const std::string path = Put(name, std::vector<uint8_t>(300, 0x5A));
    EXPECT_EQ(ProbePicture(path).Code, kProbeFailed) << name;
  }
}

// Fax pages: 1-bit TIFF goes to the imaging library with its pages, and is shown
// shrunk with grey levels unless the fax quality is "b/w".
TEST_F(PictureFormats, FaxTiffPagesShrinkToGreyByTheFaxQuality) {
  TMemoryStream file;
  for (int page = 0; page < 3; ++page) {
    TTiffGraphic fax;
    // Three 1-bit pages, 300, 301 and 302 wide by 90 high, are appended to one stream.
    Fill(fax, dfBlackWhite, 300 + page, 90);
    fax.AppendToStream(file);
  }
  const std::string path = Put("fax.tif", file.TakeBytes());
  const TProbeResult probe = ProbePicture(path);
  ASSERT_EQ(probe.Code, kProbePicture);
  EXPECT_TRUE(probe.UseImagingLibrary);
  EXPECT_EQ(probe.PageCount, 3);
  struct Case {
    int quality, width, height, bits;
  } cases[] = {{0, 300, 90, 1}, {1, 150, 45, 8}, {2, 99, 29, 8}, {3, 75, 22, 8}};
  for (const Case& c : cases) {
    TOpenOptions o;
    o.FaxQuality = c.quality;
    TOpenedPicture p;
    OpenPicture(path, probe, o, p);
    EXPECT_EQ(p.PageCount, 3);
    EXPECT_EQ(p.Bitmap.Width(), c.width) << c.quality;
    EXPECT_EQ(p.Bitmap.Height(), c.height) << c.quality;
    EXPECT_EQ(p.Bitmap.Store().BitsPerPixel, c.bits) << c.quality;
    if (c.quality == 2) {
      // 16 shades: a checkerboard averages to mid grey.
      const uint8_t mid = p.Bitmap.ScanLine(10)[10];
      EXPECT_GT(mid, 100);
      EXPECT_LT(mid, 155);
    }
  }
  TOpenedPicture p;
  TOpenOptions bw;
  bw.FaxQuality = 0;
  OpenPicture(path, probe, bw, p);
  // Opened in b/w, loading page 2 gives that page's own width, 302, and sets CurrentPage.
  LoadPicturePage(p, 2, bw);
  EXPECT_EQ(p.Bitmap.Width(), 302);
  EXPECT_EQ(p.CurrentPage, 2);
}

TEST_F(PictureFormats, DcxPagesOpenThroughTheImagingLibrary) {
  std::vector<std::vector<uint8_t>> pages;
  for (int i = 0; i < 3; ++i) {
    TDibGraphic page;
    Fill(page, dfColor256, 20 + i, 10);
    // Three PCX pages, 20, 21 and 22 wide, are packed into one DCX. The probe reports the first
    // page's width, page 1 loads at 21, and page 3 is past the end and throws.
    pages.push_back(test::PcxBytes(page));
  }
  const std::string path = Put("pages.dcx", test::MakeDcx(pages));
  const TProbeResult probe = ProbePicture(path);
  ASSERT_EQ(probe.Code, kProbePicture);
  EXPECT_EQ(probe.PageCount, 3);
  EXPECT_EQ(probe.Width, 20);
  TOpenedPicture p;
  OpenPicture(path, probe, {}, p);
  EXPECT_EQ(p.PageCount, 3);
  LoadPicturePage(p, 1, {});
  EXPECT_EQ(p.Bitmap.Width(), 21);
  EXPECT_THROW(LoadPicturePage(p, 3, {}), std::exception);
}

TEST_F(PictureFormats, PhotoCdOpensAtTheStepOptionWithItsInformation) {
  test::PcdLayout layout;
  layout.Scanner = "Scanner X";
  const std::vector<uint8_t> bytes = test::MakePcd(layout);
  const std::string path = Put("IMG0001.PCD", bytes);
  struct Case {
    int option, width, height;
  } cases[] = {{0, 192, 128}, {1, 384, 256}, {2, 768, 512}, {3, 768, 512}, {6, 768, 512}};
  for (const Case& c : cases) {
    TOpenOptions o;
    o.PcdStep = c.option;
    const TProbeResult probe = ProbePicture(path, o);
    ASSERT_EQ(probe.Code, kProbePicture) << c.option;
    EXPECT_EQ(probe.Width, c.width) << c.option;
    EXPECT_EQ(probe.Depth, 24);
    TOpenedPicture p;
    OpenPicture(path, probe, o, p);
    EXPECT_EQ(p.Bitmap.Width(), c.width) << c.option;
    EXPECT_EQ(p.Bitmap.Height(), c.height) << c.option;
    EXPECT_EQ(p.PcdInfo.rfind("Orientation: Landscape\n\n", 0), 0u) << p.PcdInfo;
    EXPECT_TRUE(p.PcdRightsFile.empty());
  }
  // Copied off the disc under another name, the pack is still taken by its mark; a file
  // without the mark and without the disc's name is not tried.
  EXPECT_EQ(ProbePicture(Put("holiday.pcd", bytes)).Code, kProbePicture);
  auto unmarked = bytes;
  unmarked[0x800] = 'X';
  EXPECT_EQ(ProbePicture(Put("holiday.pcd", unmarked)).Code, kProbeFailed);
}

}  // namespace
}  // namespace kelvra
