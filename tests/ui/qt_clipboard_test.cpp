/*
 * Moves packed DIBs through the system clipboard with TQtClipboard and converts packed DIBs to and
 * from QImage. The 24-bit and 8-bit test DIBs give every pixel a value that can be checked.
 * Pictures placed by other programs are expected to arrive as DIBs of 24, 8 or 1 bits. Invalid
 * DIBs, text and clearing must all leave no picture. The fixture clears the clipboard after each
 * test, so no test sees another's picture.
 */
#include "platform/qt/qt_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <string>

#include "support/qt_app.h"

namespace kelvra {
namespace {

class QtClipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

// Pixel (x, y), counted from the top, of a 24-bit packed DIB as 0xRRGGBB.
uint32_t DibColor(const std::vector<uint8_t>& dib, int x, int y) {
  // Dereferences the layout without checking it, so the DIB must be valid.
  const TPackedDibLayout l = *ReadPackedDibLayout(dib);
  const uint8_t* p = dib.data() + l.RowOffset(y) + 3 * x;
  // Packed DIB pixels are stored blue, green, red.
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

uint8_t DibIndex(const std::vector<uint8_t>& dib, int x, int y) {
  return dib[ReadPackedDibLayout(dib)->RowOffset(y) + x];
}

// 3 x 2 at 24 bits, every pixel its own colour; row 0 is the top row.
std::vector<uint8_t> Dib24() {
  // Arguments are width, height, bits per pixel and palette size.
  std::vector<uint8_t> dib = NewPackedDib(3, 2, 24, 0);
  const TPackedDibLayout l = *ReadPackedDibLayout(dib);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = dib.data() + l.RowOffset(y) + 3 * x;
      p[0] = static_cast<uint8_t>(10 + x);      // blue
      p[1] = static_cast<uint8_t>(20 + y);      // green
      // Pixel (2, 1) gets red 200 + 2 + 3 = 205, green 21 and blue 12, which is qRgb(205, 21, 12)
      // as checked below.
      p[2] = static_cast<uint8_t>(200 + x + 3 * y);  // red
    }
  return dib;
}

// 5 x 2 at 8 bits with a three-colour table.
std::vector<uint8_t> Dib8() {
  std::vector<uint8_t> dib = NewPackedDib(5, 2, 8, 3);
  // Each entry is blue, green, red, reserved, so entry 2 is qRgb(7, 128, 255).
  const uint8_t table[] = {1, 2, 3, 0, 40, 50, 60, 0, 255, 128, 7, 0};
  // The colour table begins right after the info header.
  std::copy(std::begin(table), std::end(table), dib.begin() + kDibInfoHeaderSize);
  const TPackedDibLayout l = *ReadPackedDibLayout(dib);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) dib[l.RowOffset(y) + x] = static_cast<uint8_t>((x + y) % 3);
  return dib;
}

TEST_F(QtClipboard, PackedDibsRoundTripExactly) {
  TQtClipboard clipboard;
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    QImage::Format format;
  };
  // These are the formats other programs are expected to see for each depth.
  const Case cases[] = {{"24 bits", Dib24(), QImage::Format_BGR888}, {"8 bits", Dib8(), QImage::Format_Indexed8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(clipboard.SetPicture(c.dib));
    EXPECT_TRUE(clipboard.HasPicture());
    // What other programs see: upright, with the same colours.
    const QImage seen = QGuiApplication::clipboard()->image();
    EXPECT_EQ(seen.format(), c.format);
    EXPECT_EQ(seen.size(), QSize(ReadPackedDibLayout(c.dib)->Width, 2));
    const auto back = clipboard.GetPicture();
    ASSERT_TRUE(back);
    // Reading the clipboard back must give the same bytes that were put on it.
    EXPECT_EQ(*back, c.dib);
  }
  ASSERT_TRUE(clipboard.SetPicture(Dib24()));
  const QImage seen24 = QGuiApplication::clipboard()->image();
  EXPECT_EQ(seen24.pixel(0, 0), qRgb(200, 20, 10));
  EXPECT_EQ(seen24.pixel(2, 1), qRgb(205, 21, 12));
  ASSERT_TRUE(clipboard.SetPicture(Dib8()));
  const QImage seen8 = QGuiApplication::clipboard()->image();
  EXPECT_EQ(seen8.pixelIndex(1, 1), 2);
  EXPECT_EQ(seen8.pixel(1, 1), qRgb(7, 128, 255));
  EXPECT_EQ(seen8.colorCount(), 3);
}

TEST_F(QtClipboard, PicturesOfOtherProgramsArriveAsPackedDibs) {
  TQtClipboard clipboard;

  QImage argb(2, 2, QImage::Format_ARGB32);
  // All four pixels are opaque and distinct, and each is expected back in a 24-bit DIB.
  argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
  argb.setPixel(1, 0, qRgba(0, 255, 0, 255));
  argb.setPixel(0, 1, qRgba(0, 0, 255, 255));
  argb.setPixel(1, 1, qRgba(9, 8, 7, 255));
  QGuiApplication::clipboard()->setImage(argb);
  auto dib = clipboard.GetPicture();
  ASSERT_TRUE(dib);
  ASSERT_TRUE(ReadPackedDibLayout(*dib));
  EXPECT_EQ(ReadPackedDibLayout(*dib)->Bits, 24);
  EXPECT_EQ(DibColor(*dib, 0, 0), 0xFF0000u);
  EXPECT_EQ(DibColor(*dib, 1, 0), 0x00FF00u);
  EXPECT_EQ(DibColor(*dib, 0, 1), 0x0000FFu);
  EXPECT_EQ(DibColor(*dib, 1, 1), 0x090807u);

  // A grayscale image is expected to arrive at 8 bits, with each grey level as its own index.
  QImage grey(3, 1, QImage::Format_Grayscale8);
  grey.scanLine(0)[0] = 0;
  grey.scanLine(0)[1] = 77;
  grey.scanLine(0)[2] = 255;
  QGuiApplication::clipboard()->setImage(grey);
  dib = clipboard.GetPicture();
  ASSERT_TRUE(dib);
  EXPECT_EQ(ReadPackedDibLayout(*dib)->Bits, 8);
  EXPECT_EQ(DibIndex(*dib, 1, 0), 77);
  const QImage back = QImageFromPackedDib(*dib);
  EXPECT_EQ(back.pixel(1, 0), qRgb(77, 77, 77));

  // At 10 pixels wide, pixel 9 lies in the second byte of its row.
  QImage mono(10, 2, QImage::Format_MonoLSB);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(0);
  mono.setPixel(9, 1, 1);
  QGuiApplication::clipboard()->setImage(mono);
  dib = clipboard.GetPicture();
  ASSERT_TRUE(dib);
  EXPECT_EQ(ReadPackedDibLayout(*dib)->Bits, 1);
  const QImage monoBack = QImageFromPackedDib(*dib);
  EXPECT_EQ(monoBack.pixel(9, 1), qRgb(255, 255, 255));
  EXPECT_EQ(monoBack.pixel(8, 1), qRgb(0, 0, 0));
  EXPECT_EQ(monoBack.pixel(9, 0), qRgb(0, 0, 0));
}

TEST_F(QtClipboard, FourBitsUnpackAndShortTablesGrow) {
  std::vector<uint8_t> dib = NewPackedDib(3, 1, 4, 2);
  // The table starts after the header; entry 1 begins 4 bytes in, and its third byte is red.
  dib[kDibInfoHeaderSize + 4 + 2] = 0xFF;  // entry 1 is red
  const size_t row = ReadPackedDibLayout(dib)->RowOffset(0);
  // The high nibble is the left pixel, so x = 0 gets index 1 and x = 1 gets index 5. The table is
  // expected to grow to 16 entries, with the added ones black.
  dib[row] = 0x15;  // pixels 1 and 5: 5 lies beyond the table
  dib[row + 1] = 0x00;
  const QImage image = QImageFromPackedDib(dib);
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(image.pixelIndex(0, 0), 1);
  EXPECT_EQ(image.pixelIndex(1, 0), 5);
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.colorCount(), 16);
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

TEST_F(QtClipboard, RefusalsAndClearing) {
  TQtClipboard clipboard;
  ASSERT_TRUE(clipboard.SetPicture(Dib24()));
  // A three-byte buffer is not a DIB, so it is refused, and the picture set before is expected to
  // be gone as well.
  EXPECT_FALSE(clipboard.SetPicture({0, 1, 2}));
  EXPECT_FALSE(clipboard.HasPicture());
  EXPECT_FALSE(clipboard.GetPicture());

  ASSERT_TRUE(clipboard.SetPicture(Dib24()));
  clipboard.Clear();
  EXPECT_FALSE(clipboard.HasPicture());
  // Text on the clipboard does not count as a picture.
  QGuiApplication::clipboard()->setText("not a picture");
  EXPECT_FALSE(clipboard.HasPicture());
  EXPECT_FALSE(clipboard.GetPicture());
  EXPECT_TRUE(QImageFromPackedDib({}).isNull());
  EXPECT_TRUE(PackedDibFromQImage(QImage()).empty());
}

}  // namespace
}  // namespace kelvra
