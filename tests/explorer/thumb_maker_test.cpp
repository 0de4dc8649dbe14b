/*
 * Tests how single thumbnails are drawn and decoded. A picture is fitted onto a 168 x 126 white
 * bitmap, icons are centred at 63 x 63, and ShrinkThumb samples the nearest source pixel.
 * SelectionOverlay whitens odd pixels and then draws a frame. The JPEG decode chooses a scale, may
 * use an embedded camera thumbnail, and can decline grey pictures on workers. MakePictureThumb
 * sorts other files into the kinds it reports. The helpers read pixels as three bytes in blue,
 * green, red order and measure the bounding box of the non-white pixels.
 */
#include "explorer/thumb_maker.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/formats/picture_formats.h"
#include "imaging/jpeg/jpeg_thumb_modes.h"
#include "platform/le_bytes.h"
#include "support/temp_home.h"
#include "thumb_test_support.h"

namespace fs = std::filesystem;
using namespace kelvra;
using kelvra::test::JpegBytes;
using kelvra::test::MakeTestDir;
using kelvra::test::PatternPicture;
using kelvra::test::ReadBytes;
using kelvra::test::WriteBytes;

namespace {

bool IsWhite(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// The bounding box of the pixels that are not white.
struct Box {
  // Starting values that can never hold mean a blank bitmap leaves left greater than right.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box Inked(const TBitmap& b) {
  Box r;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (!IsWhite(b, x, y)) {
        r.left = std::min(r.left, x), r.right = std::max(r.right, x);
        r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
      }
  return r;
}

TBitmap Solid(int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = blue, p[1] = green, p[2] = red;
    }
  return b;
}

// The camera's APP1 (EXIF with its thumbnail) put after the start of a larger picture.
std::vector<uint8_t> WithCameraExif(const std::vector<uint8_t>& jpeg) {
  const auto camera = ReadBytes(fs::path(KELVRA_FIXTURES) / "jpeg" / "exif-camera-le.jpg");
  size_t at = 2;
  while (!(camera[at] == 0xFF && camera[at + 1] == 0xE1)) at += 2 + (camera[at + 2] << 8 | camera[at + 3]);
  const size_t length = 2 + (camera[at + 2] << 8 | camera[at + 3]);
  // The camera's APP1 is placed directly after the target's SOI, ahead of all its other segments.
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), camera.begin() + at, camera.begin() + at + length);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace

TEST(ThumbDrawing, RenderPlacesFittedPictureOnWhite) {
  struct Case {
    int w, h;
    Box box;
  };
  // The drawable area is 166 x 124 from (1, 1). For 20 x 10 the scale is min(8.3, 12.4) = 8.3,
  // giving 166 x 83 with top = 1 + (124 - 83) / 2 = 21. For 10 x 20 the scale is 6.2, giving 62 x
  // 124 with left = 1 + 104 / 2 = 53. For 640 x 480 the result is 165 x 124 at left 1.
  const Case cases[] = {
      {20, 10, {1, 21, 166, 103}},   // enlarged to 166 x 83 at (1, 21)
      {10, 20, {53, 1, 114, 124}},   // 62 x 124 at (53, 1)
      {640, 480, {1, 1, 165, 124}},  // 165 x 124
  };
  for (const Case& c : cases) {
    TBitmap thumb;
    ASSERT_TRUE(RenderThumb(Solid(c.w, c.h, 10, 20, 30), thumb));
    ASSERT_EQ(thumb.Width(), 168);
    ASSERT_EQ(thumb.Height(), 126);
    const Box b = Inked(thumb);
    EXPECT_EQ(b.left, c.box.left) << c.w << "x" << c.h;
    EXPECT_EQ(b.top, c.box.top) << c.w << "x" << c.h;
    EXPECT_EQ(b.right, c.box.right) << c.w << "x" << c.h;
    EXPECT_EQ(b.bottom, c.box.bottom) << c.w << "x" << c.h;
  }
  TBitmap thumb;
  // An empty source gives false, but the thumbnail is still left white.
  EXPECT_FALSE(RenderThumb(TBitmap(), thumb));
  EXPECT_TRUE(IsWhite(thumb, 84, 63));
}

TEST(ThumbDrawing, StretchIsNearestNeighbour) {
  // Two columns, black and red: an enlargement keeps only those two colours.
  TBitmap two = Solid(2, 1, 0, 0, 0);
  // Byte 5 is the red of column 1. The 2 x 1 picture grows to 166 x 83 at rows 21 to 103, so row
  // 63 shows column 0 up to x 83 and column 1 after it.
  two.ScanLine(0)[5] = 255;
  TBitmap thumb;
  RenderThumb(two, thumb);
  for (int x = 1; x <= 166; ++x) {
    const uint8_t* p = thumb.ScanLine(63) + 3 * x;
    EXPECT_TRUE((p[2] == 0 && x <= 83) || (p[2] == 255 && x > 83)) << x;
    EXPECT_EQ(p[0], 0) << x;
  }
}

TEST(ThumbDrawing, IconThumbIs63SquareAt52And31) {
  TBitmap thumb;
  // The 32 x 32 icon grows to 63 x 63 and is centred at ((168 - 63) / 2, (126 - 63) / 2) = (52,
  // 31).
  MakeIconThumb(Solid(32, 32, 0, 0, 200), thumb);
  const Box b = Inked(thumb);
  EXPECT_EQ(b.left, 52);
  EXPECT_EQ(b.top, 31);
  EXPECT_EQ(b.right, 52 + 62);
  EXPECT_EQ(b.bottom, 31 + 62);
}

TEST(ThumbDrawing, ShrinkSamplesRowsAndColumnsByTheDisplaySize) {
  // Blue holds the column, green the row of each source pixel.
  TBitmap b;
  b.SetSize(168, 126);
  for (int y = 0; y < 126; ++y)
    for (int x = 0; x < 168; ++x) b.ScanLine(y)[3 * x] = static_cast<uint8_t>(x), b.ScanLine(y)[3 * x + 1] = static_cast<uint8_t>(y);
  ShrinkThumb(b, 64, 48);
  ASSERT_EQ(b.Width(), 64);
  ASSERT_EQ(b.Height(), 48);
  struct Case {
    int x, y, sourceX, sourceY;
  };
  // rows 125 * y / 48, columns 167 * x / 63
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 2, 2}, Case{63, 47, 167, 122}, Case{32, 24, 84, 62},
                        Case{10, 40, 26, 104}}) {
    EXPECT_EQ(b.ScanLine(c.y)[3 * c.x], c.sourceX) << c.x << "," << c.y;
    EXPECT_EQ(b.ScanLine(c.y)[3 * c.x + 1], c.sourceY) << c.x << "," << c.y;
  }
  TBitmap same = PatternPicture(168, 126);
  ShrinkThumb(same, 168, 126);
  EXPECT_EQ(same.Width(), 168);
}

TEST(ThumbDrawing, SelectionWhitensOddPixelsThenFrames) {
  TBitmap b = Solid(10, 8, 50, 50, 50);
  SelectionOverlay(b, 200, 100, 0);
  struct Case {
    int x, y;
    int blue;  // 255 white, 50 untouched, 200 frame
  };
  // The frame colour is blue 200, green 100, red 0. Odd x with odd y turns white. A two-pixel
  // frame over columns 0, 1, 8, 9 and rows 0, 1, 6, 7 is drawn afterwards, so (1, 1) ends up as
  // frame.
  for (const Case& c : {Case{3, 3, 255}, Case{5, 5, 255}, Case{2, 3, 50}, Case{3, 2, 50}, Case{4, 4, 50},
                        Case{0, 0, 200}, Case{1, 1, 200}, Case{9, 7, 200}, Case{8, 5, 200}, Case{7, 5, 255},
                        Case{1, 5, 200}, Case{5, 6, 200}}) {
    EXPECT_EQ(b.ScanLine(c.y)[3 * c.x], c.blue) << c.x << "," << c.y;
  }
  EXPECT_EQ(b.ScanLine(0)[1], 100);  // the frame's green
}

TEST(JpegThumbModes, SizeRequestScaleBoundary) {
  struct Case {
    int w, h, scale;
  };
  // The scale rises by one each time the width passes 252 * 2^k or the height passes 189 * 2^k,
  // and stops at 3. So 504 x 378 stays at 1, 1008 x 757 reaches 3 on its height alone, and 100 x
  // 2000 also reaches 3.
  for (const Case& c : {Case{252, 189, 0}, Case{253, 189, 1}, Case{504, 378, 1}, Case{505, 378, 2},
                        Case{1008, 756, 2}, Case{1009, 757, 3}, Case{1008, 757, 3}, Case{4000, 3000, 3},
                        Case{20000, 15000, 3}, Case{100, 2000, 3}}) {
    EXPECT_EQ(SizeRequestScale(c.w, c.h, 336, 252), c.scale) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(SizeRequestAllowed(4000, 3000, 3, 32000, 32000));
  EXPECT_FALSE(SizeRequestAllowed(300000, 300000, 3, 32000, 32000));
}

TEST(JpegThumbModes, DecodeUsesTheScaleOfTheRequest) {
  struct Case {
    int w, h, outW, outH;
  };
  // Scale k divides each side by 2^k, rounding up. 1008 / 4 = 252, and at scale 3, 1009 / 8 rounds
  // up to 127 and 757 / 8 to 95.
  for (const Case& c : {Case{1008, 756, 252, 189}, Case{1009, 757, 127, 95}, Case{200, 100, 200, 100}}) {
    TBitmap decoded;
    const TJpegThumbResult r = DecodeJpegThumb(JpegBytes(c.w, c.h), false, true, decoded);
    ASSERT_TRUE(r.Ok) << c.w;
    EXPECT_EQ(r.Width, c.w);
    EXPECT_EQ(r.Height, c.h);
    EXPECT_EQ(r.Bits, 24);
    EXPECT_EQ(decoded.Width(), c.outW) << c.w;
    EXPECT_EQ(decoded.Height(), c.outH) << c.w;
  }
}

TEST(JpegThumbModes, EmbeddedThumbnailOnlyFromLargeCameraFiles) {
  const auto plain = JpegBytes(1600, 1200, false, 1);
  ASSERT_GT(plain.size(), 112000u);
  const auto camera = WithCameraExif(plain);
  const auto embedded = EmbeddedThumbnailData(camera);
  ASSERT_TRUE(embedded);
  const TJpegHeader small = ReadJpegHeaderBytes(*embedded);
  EXPECT_LT(small.Width, 1600);

  TBitmap decoded;
  // The second argument allows the embedded thumbnail. Without it, 1600 wide is decoded at scale
  // 3, giving 1600 / 8 = 200.
  TJpegThumbResult r = DecodeJpegThumb(camera, true, true, decoded);
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.UsedEmbedded);
  EXPECT_EQ(r.Width, 1600);  // the size recorded is the picture's
  EXPECT_EQ(decoded.Width(), small.Width);

  r = DecodeJpegThumb(camera, false, true, decoded);
  EXPECT_FALSE(r.UsedEmbedded);
  EXPECT_EQ(decoded.Width(), 200);

  EXPECT_FALSE(EmbeddedThumbnailData(plain));
  r = DecodeJpegThumb(plain, true, true, decoded);
  EXPECT_TRUE(r.Ok);
  EXPECT_FALSE(r.UsedEmbedded);

  // Below 112000 bytes the file itself is decoded even with a camera thumbnail.
  const auto smallCamera = WithCameraExif(JpegBytes(64, 48));
  EXPECT_FALSE(EmbeddedThumbnailData(smallCamera));
}

TEST(JpegThumbModes, JfifSearchDropsLeadingJunk) {
  const auto jpeg = JpegBytes(64, 48);
  // 'J' at index 6 shows the JFIF APP0 right after SOI, which is what the search looks for past
  // the junk. When nothing is found, the bytes come back unchanged.
  ASSERT_EQ(jpeg[6], 'J');
  std::vector<uint8_t> junk(100, 0x55);
  junk.insert(junk.end(), jpeg.begin(), jpeg.end());
  const auto moved = JfifSearch(junk);
  ASSERT_EQ(moved.size(), jpeg.size());
  EXPECT_EQ(std::memcmp(moved.data(), jpeg.data(), jpeg.size()), 0);
  EXPECT_EQ(JfifSearch(jpeg).size(), jpeg.size());
  const std::vector<uint8_t> none(300, 0x11);
  EXPECT_EQ(JfifSearch(none).size(), none.size());
}

TEST(JpegThumb, GreyIsDeclinedByWorkersAndMadeOnTheOwner) {
  const auto grey = JpegBytes(320, 240, true);
  TBitmap decoded;
  // The third argument selects worker mode, which declines 8-bit grey and reports Bits 8. With it
  // off, the same bytes decode on the owner.
  TJpegThumbResult r = DecodeJpegThumb(grey, true, true, decoded);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Declined);
  EXPECT_EQ(r.Bits, 8);
  r = DecodeJpegThumb(grey, true, false, decoded);
  EXPECT_TRUE(r.Ok);
  EXPECT_FALSE(decoded.Empty());
}

TEST(JpegThumb, FailuresGiveTheirCodes) {
  const fs::path dir = MakeTestDir("jpeg-fail");
  TBitmap decoded, thumb;
  const std::vector<uint8_t> garbage(5000, 0x42);
  // 666 is the error code that these undecodable bytes report, both from the decode and through
  // MakeJpegThumb.
  EXPECT_EQ(DecodeJpegThumb(garbage, true, true, decoded).Error, 666);
  WriteBytes(dir / "garbage.jpg", garbage);
  TJpegThumbResult r = MakeJpegThumb(dir / "garbage.jpg", true, thumb);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, 666);
  r = MakeJpegThumb(dir / "missing.jpg", true, thumb);
  EXPECT_FALSE(r.Ok);

  // A file cut short after its header still gives a thumbnail (the missing rows grey).
  auto cut = JpegBytes(320, 240);
  cut.resize(cut.size() / 3);
  WriteBytes(dir / "cut.jpg", cut);
  r = MakeJpegThumb(dir / "cut.jpg", true, thumb);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Width, 320);
  // 320 x 240 has the same shape as 640 x 480, so it fills 165 x 124 from x 1, even with its rows
  // cut short.
  EXPECT_EQ(Inked(thumb).left, 1);
}

TEST(PictureThumb, KindsOfFiles) {
  RegisterPictureReaders();
  const fs::path dir = MakeTestDir("pictures");
  SavePicture(*FindPictureWriter("png"), dir / "a.png", PatternPicture(40, 20));
  WriteBytes(dir / "bad.png", std::vector<uint8_t>(100, 7));
  // A BMP header of 12000 x 10000 x 24 without its pixels: decided by the header.
  std::vector<uint8_t> huge(54, 0);
  huge[0] = 'B', huge[1] = 'M';
  // The BMP header declares 54 + 12000 * 10000 * 3 bytes, pixels at offset 54, a 40-byte info
  // header, one plane and 24 bits per pixel. The size alone makes it TooLarge.
  PutU32(huge, 2, 54 + 360000000u);
  PutU32(huge, 10, 54);
  PutU32(huge, 14, 40);
  PutI32(huge, 18, 12000);
  PutI32(huge, 22, 10000);
  PutU16(huge, 26, 1);
  PutU16(huge, 28, 24);
  WriteBytes(dir / "huge.bmp", huge);
  WriteBytes(dir / "notes.txt", std::vector<uint8_t>{'h', 'i'});

  struct Case {
    const char* name;
    const char* ext;
    TPictureThumb kind;
  };
  for (const Case& c : {Case{"a.png", ".PNG", TPictureThumb::Made}, Case{"bad.png", ".PNG", TPictureThumb::Failed},
                        Case{"huge.bmp", ".BMP", TPictureThumb::TooLarge},
                        Case{"notes.txt", ".TXT", TPictureThumb::NotAPicture}}) {
    TBitmap thumb;
    const TPictureThumbResult r = MakePictureThumb(dir / c.name, c.ext, thumb);
    EXPECT_EQ(r.Kind, c.kind) << c.name;
    // Every kind, including failures and non-pictures, leaves a 168-wide thumbnail.
    EXPECT_EQ(thumb.Width(), 168) << c.name;
  }
  TBitmap thumb;
  const TPictureThumbResult r = MakePictureThumb(dir / "a.png", ".PNG", thumb);
  EXPECT_EQ(r.Width, 40);
  EXPECT_EQ(r.Height, 20);
  // 40 x 20 scales by min(4.15, 6.2) to 166 x 83, so it sits at (1, 21) like the 20 x 10 case.
  const Box b = Inked(thumb);
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.top, 21);
}
