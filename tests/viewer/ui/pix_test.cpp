#include "viewer/ui/pix.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "platform/numeric.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

constexpr QRgb kSentinel = 0xFF123456;
constexpr QRgb kWindow = 0xFF00FF00;

class PixTest : public testing::Test {
 protected:
  void SetUp() override {
    QPalette pal = pix.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kWindow));
    pix.setPalette(pal);
  }

  // A 24-bit picture whose pixel (x, y) is red = y, blue = x (both below 256).
  void FillCoordinates(int w, int h) {
    TBitmap& b = pix.OwnBitmap();
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        row[3 * x] = static_cast<uint8_t>(x);
        row[3 * x + 1] = 0;
        row[3 * x + 2] = static_cast<uint8_t>(y);
      }
    }
    pix.BitmapChanged();
  }

  // Paints region through the widget's own paint event into a sentinel image of the
  // control's size; nothing outside region is painted.
  QImage Render(const QRect& region) {
    QImage image(pix.size(), QImage::Format_RGB32);
    image.fill(kSentinel);
    pix.render(&image, region.topLeft(), QRegion(region), QWidget::RenderFlags());
    return image;
  }
  QImage Render() { return Render(pix.rect()); }

  QApplication& app = test::QtApp();  // before the widget
  TPix pix;
};

TEST_F(PixTest, NewControlKeepsTheOldDefaults) {
  EXPECT_EQ(pix.size(), QSize(105, 105));
  EXPECT_FALSE(pix.FastPaint());
  EXPECT_FALSE(pix.Stretch());
  EXPECT_TRUE(pix.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(PixTest, ReductionTakesWholeRowsByMulDiv) {
  FillCoordinates(250, 250);
  pix.SetStretch(true);
  pix.SetFastPaint(true);
  pix.resize(100, 100);
  const QImage shot = Render();
  int mismatches = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // 2.5 x y rounds halves away from zero: row 1 takes source row 3.
      const QRgb want = qRgb(MulDiv(y, 250, 100), 0, MulDiv(x, 250, 100));
      if (shot.pixel(x, y) != want && ++mismatches < 5)
        ADD_FAILURE() << "at " << x << "," << y << std::hex << " got " << shot.pixel(x, y) << " want " << want;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(shot.pixel(0, 1), qRgb(3, 0, 0));
}

TEST_F(PixTest, ReductionKeepsThinLines) {
  // White picture with one-pixel black lines on every fourth row, reduced by 4: every
  // shown row is such a line, where averaging would give grey.
  TBitmap& b = pix.OwnBitmap();
  b.SetPixelFormat(pf24bit);
  b.SetSize(40, 400);
  for (int y = 0; y < 400; ++y) std::memset(b.ScanLine(y), y % 4 == 0 ? 0 : 255, 3 * 40);
  pix.BitmapChanged();
  pix.SetStretch(true);
  pix.SetFastPaint(true);
  pix.resize(10, 100);
  const QImage shot = Render();
  for (int y = 0; y < 100; ++y) EXPECT_EQ(shot.pixel(5, y), qRgb(0, 0, 0)) << y;
}

TEST_F(PixTest, EnlargementRepeatsPixelsOnTheGrid) {
  FillCoordinates(10, 10);
  pix.SetStretch(true);
  pix.SetFastPaint(true);
  pix.resize(30, 25);  // 3 across, 2.5 down
  const QImage shot = Render();
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(shot.pixel(x, y), qRgb(y * 10 / 25, 0, x / 3)) << x << "," << y;

  // A rectangle painted on its own shows the same pixels as the whole control.
  const QRect part(7, 4, 11, 13);
  const QImage piece = Render(part);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(piece.pixel(x, y), part.contains(x, y) ? shot.pixel(x, y) : kSentinel) << x << "," << y;
}

TEST_F(PixTest, OneBitPicturesAreBlackOnWhite) {
  // 64 x 64, white with a black column 5 and a black row 9.
  TBitmap& b = pix.OwnBitmap();
  b.SetPixelFormat(pf1bit);
  b.SetSize(64, 64);
  b.SetPalette({TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}});
  for (int y = 0; y < 64; ++y) {
    uint8_t* row = b.ScanLine(y);
    std::memset(row, y == 9 ? 0x00 : 0xFF, 8);
    row[0] &= static_cast<uint8_t>(~(0x80 >> 5));
  }
  pix.BitmapChanged();
  pix.SetStretch(true);
  pix.SetFastPaint(true);
  pix.resize(16, 16);
  const QImage shot = Render();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool black = x == 1 || y == 2;  // the blocks holding column 5 and row 9
      ASSERT_EQ(shot.pixel(x, y), black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }

  // Enlarged, each picture pixel becomes a 2 x 2 block.
  pix.resize(128, 128);
  const QImage big = Render();
  EXPECT_EQ(big.pixel(10, 0), qRgb(0, 0, 0));
  EXPECT_EQ(big.pixel(11, 0), qRgb(0, 0, 0));
  EXPECT_EQ(big.pixel(12, 0), qRgb(255, 255, 255));
  EXPECT_EQ(big.pixel(40, 19), qRgb(0, 0, 0));
  EXPECT_EQ(big.pixel(40, 20), qRgb(255, 255, 255));
}

TEST_F(PixTest, EightBitPicturesGoThroughThePalette) {
  TBitmap& b = pix.OwnBitmap();
  b.SetPixelFormat(pf8bit);
  b.SetSize(8, 8);
  std::vector<TRGBQuad> palette(256);
  palette[7] = TRGBQuad{30, 20, 10, 0};
  b.SetPalette(palette);
  for (int y = 0; y < 8; ++y) std::memset(b.ScanLine(y), y < 4 ? 7 : 0, 8);
  pix.BitmapChanged();
  pix.SetStretch(true);
  pix.SetFastPaint(true);
  pix.resize(4, 4);
  const QImage shot = Render();
  EXPECT_EQ(shot.pixel(1, 1), qRgb(10, 20, 30));
  EXPECT_EQ(shot.pixel(1, 3), qRgb(0, 0, 0));
}

TEST_F(PixTest, OnlyTheClipIsPainted) {
  FillCoordinates(200, 200);
  pix.SetStretch(true);
  pix.resize(100, 100);
  for (bool fast : {true, false}) {
    pix.SetFastPaint(fast);
    // The painter has no clip of its own here, so anything drawn outside would show.
    QImage image(pix.size(), QImage::Format_RGB32);
    image.fill(kSentinel);
    QPainter painter(&image);
    const QRect clip(20, 30, 25, 10);
    pix.PaintRect(painter, clip);
    painter.end();
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        ASSERT_EQ(image.pixel(x, y) == kSentinel, !clip.contains(x, y)) << fast << " " << x << "," << y;
  }
}

TEST_F(PixTest, DisplayImageIsMadeOncePerSize) {
  FillCoordinates(200, 200);
  pix.SetStretch(true);
  pix.SetFastPaint(true);
  pix.resize(100, 100);
  EXPECT_EQ(Render().pixel(10, 10), qRgb(20, 0, 20));

  // Pixels changed behind the control's back: a second paint still copies from the
  // display image made by the first.
  pix.OwnBitmap().ScanLine(20)[3 * 20 + 1] = 0xAA;
  EXPECT_EQ(Render().pixel(10, 10), qRgb(20, 0, 20));

  // A new size makes a new display image from the current pixels.
  pix.resize(50, 50);
  EXPECT_EQ(Render().pixel(5, 5), qRgb(20, 0xAA, 20));

  // So does BitmapChanged.
  pix.OwnBitmap().ScanLine(20)[3 * 20 + 1] = 0x55;
  pix.BitmapChanged();
  EXPECT_EQ(Render().pixel(5, 5), qRgb(20, 0x55, 20));
}

TEST_F(PixTest, CenterAndBackground) {
  FillCoordinates(10, 10);
  pix.resize(30, 20);
  for (bool fast : {true, false}) {
    pix.SetFastPaint(fast);
    pix.SetCenter(true);
    QImage shot = Render();
    EXPECT_EQ(shot.pixel(10, 5), qRgb(0, 0, 0)) << fast;
    EXPECT_EQ(shot.pixel(19, 14), qRgb(9, 0, 9)) << fast;
    EXPECT_EQ(shot.pixel(9, 5), kWindow) << fast;
    EXPECT_EQ(shot.pixel(20, 14), kWindow) << fast;
    pix.SetCenter(false);
    shot = Render();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0)) << fast;
    EXPECT_EQ(shot.pixel(10, 0), kWindow) << fast;
  }
}

TEST_F(PixTest, EmptyBitmapShowsTheControlColour) {
  for (bool stretch : {false, true}) {
    pix.SetStretch(stretch);
    pix.SetFastPaint(stretch);
    const QImage shot = Render();
    EXPECT_EQ(shot.pixel(0, 0), kWindow) << stretch;
    EXPECT_EQ(shot.pixel(104, 104), kWindow) << stretch;
  }
}

TEST_F(PixTest, SuspendedPaintDrawsNothingUntilResumed) {
  FillCoordinates(10, 10);
  pix.SuspendPaint();
  pix.SuspendPaint();
  EXPECT_EQ(Render().pixel(3, 3), kSentinel);
  pix.ResumePaint();
  EXPECT_TRUE(pix.PaintSuspended());
  EXPECT_EQ(Render().pixel(3, 3), kSentinel);
  pix.ResumePaint();
  EXPECT_FALSE(pix.PaintSuspended());
  EXPECT_EQ(Render().pixel(3, 3), qRgb(3, 0, 3));
}

TEST_F(PixTest, SetBitmapCopiesThePixels) {
  TBitmap source;
  source.SetSize(4, 3);
  source.ScanLine(1)[2] = 0x77;
  pix.SetBitmap(source);
  source.ScanLine(1)[2] = 0x11;
  EXPECT_EQ(pix.size(), QSize(4, 3));
  EXPECT_EQ(pix.OwnBitmap().ScanLine(1)[2], 0x77);
  EXPECT_EQ(Render().pixel(0, 1), qRgb(0x77, 0, 0));
}

}  // namespace
}  // namespace kelvra
