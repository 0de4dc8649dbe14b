// The Photo CD reader on synthetic image packs: colours at every step, rotation,
// the header's record, and packs that are cut short or are not packs at all.
#include <gtest/gtest.h>

#include "imaging/imglib/imglib.h"
#include "imaging/pcd/pcd_image.h"
#include "imaging/pcd/pcd_reader.h"
#include "pcd_dcx_fixtures.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::MakePcd;
using test::PcdLayout;
using test::Ycc;

// Compared as a whole so that mismatches print as (R, G, B).
struct Rgb {
  int R, G, B;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

// 24-bit scanlines hold blue, green, red for each pixel, so the bytes are read in reverse.
Rgb At(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

// Four colours worked out by hand from the PhotoYCC conversion, one per quadrant:
// a blue cast, a red above white (clipped), blue below black (clipped), a light grey.
PcdLayout FourColours() {
  PcdLayout layout;
  layout.Quadrants[0] = Ycc{100, 200, 137};
  layout.Quadrants[1] = Ycc{120, 156, 200};
  layout.Quadrants[2] = Ycc{20, 60, 137};
  layout.Quadrants[3] = Ycc{180, 156, 137};
  return layout;
}
// The RGB that the four YCC quadrants above decode to; the 255 and 0 channels are where the
// conversion clips.
constexpr Rgb kTopLeft{136, 117, 233}, kTopRight{255, 105, 163}, kBottomLeft{27, 68, 0}, kBottomRight{245, 245, 245};

// Chroma is stored once per two columns and two rows. W/2 and H/2 are even at every step, so each
// chroma sample lies wholly in one quadrant. The four pixels around the centre check that no
// quadrant takes its neighbour's chroma.
TEST(PcdImage, EveryStepDecodesTheKnownColoursInPlace) {
  const std::vector<uint8_t> bytes = MakePcd(FourColours());
  TPcdHandle h = PCDopenMem(bytes);
  struct Case {
    int Step, W, H;
  };
  for (const Case c : {Case{kPcdStepBase16, 192, 128}, Case{kPcdStepBase4, 384, 256}, Case{kPcdStepBase, 768, 512}}) {
    SCOPED_TRACE(c.Step);
    PCDsetResolution(h, c.Step);
    EXPECT_EQ(PCDgetResolution(h), c.Step);
    const TPcdSize size = PCDgetSize(h);
    EXPECT_EQ(size.Width, c.W);
    EXPECT_EQ(size.Height, c.H);
    TBitmap b;
    PCDloadImage(h, b);
    ASSERT_EQ(b.PixelFormat(), pf24bit);
    ASSERT_EQ(b.Width(), c.W);
    ASSERT_EQ(b.Height(), c.H);
    // Corners, and the four pixels around the centre where chroma samples change.
    EXPECT_EQ(At(b, 0, 0), kTopLeft);
    EXPECT_EQ(At(b, c.W - 1, 0), kTopRight);
    EXPECT_EQ(At(b, 0, c.H - 1), kBottomLeft);
    EXPECT_EQ(At(b, c.W - 1, c.H - 1), kBottomRight);
    EXPECT_EQ(At(b, c.W / 2 - 1, c.H / 2 - 1), kTopLeft);
    EXPECT_EQ(At(b, c.W / 2, c.H / 2 - 1), kTopRight);
    EXPECT_EQ(At(b, c.W / 2 - 1, c.H / 2), kBottomLeft);
    EXPECT_EQ(At(b, c.W / 2, c.H / 2), kBottomRight);
  }
}

// Rotation 1 swaps width and height, and the stored top-right becomes the new top-left. 0x63 keeps
// only its low two bits, 3.
TEST(PcdImage, RotationFromTheHeaderTurnsThePictureUpright) {
  struct Case {
    uint8_t Attributes;
    int Rotation, W, H;
    Rgb TopLeft, TopRight, BottomLeft;
  };
  // The rotation counts quarter turns counter-clockwise; higher bits are other attributes.
  const Case cases[] = {
      {0x00, 0, 768, 512, kTopLeft, kTopRight, kBottomLeft},
      {0x01, 1, 512, 768, kTopRight, kBottomRight, kTopLeft},
      {0x02, 2, 768, 512, kBottomRight, kBottomLeft, kTopRight},
      {0x63, 3, 512, 768, kBottomLeft, kTopLeft, kBottomRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rotation);
    PcdLayout layout = FourColours();
    layout.Attributes = c.Attributes;
    TPcdHandle h = PCDopenMem(MakePcd(layout));
    EXPECT_EQ(PCDgetRotation(h), c.Rotation);
    PCDsetResolution(h, kPcdStepBase);
    EXPECT_EQ(PCDgetSize(h).Width, c.W);
    EXPECT_EQ(PCDgetSize(h).Height, c.H);
    TBitmap b;
    PCDloadImage(h, b);
    ASSERT_EQ(b.Width(), c.W);
    ASSERT_EQ(b.Height(), c.H);
    EXPECT_EQ(At(b, 0, 0), c.TopLeft);
    EXPECT_EQ(At(b, c.W - 1, 0), c.TopRight);
    EXPECT_EQ(At(b, 0, c.H - 1), c.BottomLeft);
  }
}

TEST(PcdImage, CountsAttributesAndChoices) {
  TPcdHandle h = PCDopenMem(MakePcd(FourColours()));
  uint32_t mask = 0;
  int16_t count = 0;
  // Mask 7 has one bit for each of the three readable steps.
  PCDgetCount(h, mask, count);
  EXPECT_EQ(mask, 7u);
  EXPECT_EQ(count, 3);
  const TPcdAttributes a = PCDgetAttributes(h);
  EXPECT_EQ(a.Encrypted, 0);
  EXPECT_EQ(a.Watermark, 0);
  // Steps outside 0..2 and unknown formats throw EPcdError. After PCDclose the handle is empty and
  // further calls throw.
  for (const int step : {-1, 3, 9999}) EXPECT_THROW(PCDsetResolution(h, step), EPcdError) << step;
  PCDsetFormat(h, kPcdFormatRgb24);
  EXPECT_THROW(PCDsetFormat(h, 8), EPcdError);
  PCDclose(h);
  EXPECT_FALSE(h);
  EXPECT_THROW(PCDgetSize(h), EPcdError);
}

TEST(PcdImage, InfoRecordComesFromTheHeaderFields) {
  PcdLayout layout = FourColours();
  layout.Version = 2;
  layout.Medium = 1;
  layout.ProductType = "080/11 SPD 0100";
  layout.Scanner = "FilmScanner 2000";  // fills all 16 characters, no NUL
  layout.Photofinisher = "Corner Lab";
  layout.CopyrightStatus = 1;
  layout.RightsFile = "RIGHTS.TXT;1";
  // The scanner field is exactly 16 characters with no terminator, so it is compared by length
  // rather than as a C string.
  TPcdImageInfo info = PCDreadImageInfo(PCDopenMem(MakePcd(layout)));
  EXPECT_EQ(info.Version, 2);
  EXPECT_STREQ(info.MediaType.data(), "Color reversal");
  EXPECT_STREQ(info.ProductType.data(), "080/11 SPD 0100");
  EXPECT_EQ(std::string(info.Scanner.data(), 16), "FilmScanner 2000");
  EXPECT_STREQ(info.Photofinisher.data(), "Corner Lab");
  EXPECT_STREQ(info.RightsFile.data(), "RIGHTS.TXT;1");

  // Without restrictions the rights name stays blank whatever the field holds; an
  // unknown medium gives a blank media type.
  layout.CopyrightStatus = 0xFF;
  layout.Medium = 200;
  info = PCDreadImageInfo(PCDopenMem(MakePcd(layout)));
  EXPECT_EQ(info.RightsFile, (std::array<char, 30>{}));
  EXPECT_EQ(info.MediaType, (std::array<char, 20>{}));
}

TEST(PcdImage, ShortOrForeignBytesAreClearErrors) {
  // The header is sector 1, bytes 0x800 to 0xFFF, starting with the 7-character mark PCD_IPI.
  // Cutting at 0x806 ends inside the mark, 0xFFF is one byte short of the sector, and wrongMark
  // changes the mark's last character. All fail at open with the same message.
  const std::vector<uint8_t> full = MakePcd(FourColours());
  auto cut = [&](size_t n) { return std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)); };
  std::vector<uint8_t> wrongMark = full;
  wrongMark[0x800 + 6] = 'X';
  // Refused at open.
  for (const auto& bytes : {cut(0), cut(0x806), cut(0xFFF), wrongMark}) {
    SCOPED_TRACE(bytes.size());
    try {
      PCDopenMem(bytes);
      ADD_FAILURE() << "opened";
    } catch (const EPcdError& e) {
      EXPECT_STREQ(e.what(), "Not a Photo CD image pack");
    }
  }
  // Open, but only the steps the bytes hold can be loaded.
  struct Case {
    size_t Size;
    int Loadable;  // steps below this load
  };
  // A pack opens once its header sector is whole, but each step loads only if the bytes reach its
  // end. PcdStepEnd(0) is sector 4 at 8192 plus 192*128*3/2 = 36864, so 45056. One byte short
  // refuses that step and leaves the bitmap empty.
  for (const Case c : {Case{0x1000, 0}, Case{test::PcdStepEnd(0) - 1, 0}, Case{test::PcdStepEnd(0), 1},
                       Case{test::PcdStepEnd(1), 2}, Case{test::PcdStepEnd(2) - 1, 2}}) {
    SCOPED_TRACE(c.Size);
    TPcdHandle h = PCDopenMem(cut(c.Size));
    for (int step = 0; step < kPcdStepCount; ++step) {
      PCDsetResolution(h, step);
      TBitmap b;
      if (step < c.Loadable) {
        EXPECT_NO_THROW(PCDloadImage(h, b)) << step;
      } else {
        EXPECT_THROW(PCDloadImage(h, b), EPcdError) << step;
        EXPECT_TRUE(b.Empty());
      }
    }
  }
  // Decoding the base step from header-only bytes names the picture size that was cut off.
  try {
    DecodePcdStep(cut(0x1000), kPcdStepBase);
    ADD_FAILURE() << "decoded";
  } catch (const EPcdError& e) {
    EXPECT_STREQ(e.what(), "Photo CD file is truncated: it ends before the 768 x 512 picture");
  }
}

// PCDopen keeps bytes only up to the end of the base step: 96*2048 + 768*512*3/2 = 786432. The
// three extra sectors are therefore dropped and the decoded corner is unchanged. A missing path
// and a directory both throw.
TEST(PcdImage, OpensFilesAndKeepsOnlyWhatItReads) {
  const auto dir = test::MakeTestDir("pcd_open");
  std::vector<uint8_t> bytes = MakePcd(FourColours());
  // Higher resolutions follow on real discs; they are not read.
  bytes.resize(bytes.size() + 3 * test::kPcdSector, 0xEE);
  WriteFileAtomically(dir / "IMG0001.PCD", bytes);
  TPcdHandle h = PCDopen(dir / "IMG0001.PCD");
  EXPECT_EQ(h->Bytes.size(), test::PcdStepEnd(2));
  TBitmap b;
  PCDloadImage(h, b);
  EXPECT_EQ(At(b, 767, 511), kBottomRight);
  try {
    PCDopen(dir / "missing.pcd");
    ADD_FAILURE() << "opened";
  } catch (const EPcdError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + (dir / "missing.pcd").string() + "\"");
  }
  EXPECT_THROW(PCDopen(dir), EPcdError);
}

// imglib loads the base step with the header's rotation applied: attribute 1 gives 512x768 with
// the stored top-right colour at the top-left. Bytes reaching only the end of Base/4 are refused
// as bad data with the base-step message.
TEST(PcdReader, ImglibOpensTheBaseStepAndReportsBadPacks) {
  ImgInit();
  ASSERT_NE(RegisterPcdReader(), 0);
  const auto dir = test::MakeTestDir("pcd_imglib");
  PcdLayout layout = FourColours();
  layout.Attributes = 1;
  WriteFileAtomically(dir / "img0001.pcd", MakePcd(layout));
  ImgHandle h = ImgOpenSolo((dir / "img0001.pcd").string(), 0);
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(h), "PCD");
  const PixelStore& p = ImgPixels(h);
  EXPECT_EQ(p.Width, 512);
  EXPECT_EQ(p.Height, 768);
  EXPECT_EQ(p.BitsPerPixel, 24);
  const uint8_t* topLeft = p.Row(0);
  EXPECT_EQ((Rgb{topLeft[2], topLeft[1], topLeft[0]}), kTopRight);

  // Found by its contents without a type hint.
  const std::vector<uint8_t> bytes = MakePcd(FourColours());
  ImgHandle probed = ImgOpenMem(bytes.data(), bytes.size(), nullptr);
  ASSERT_TRUE(probed) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(probed), "PCD");

  ImgHandle shortPack = ImgOpenMem(bytes.data(), test::PcdStepEnd(1), "PCD");
  EXPECT_FALSE(shortPack);
  EXPECT_EQ(ImgGetStatus(), kImgErrBadData);
  EXPECT_EQ(ImgGetStatusText(), "Photo CD file is truncated: it ends before the 768 x 512 picture");
  ImgShutdown();
}

}  // namespace
}  // namespace kelvra
