/*
 * Draws, views and converts small pictures of every DIB depth through Qt and checks each pixel.
 * Every picture is 3 x 2, and each pixel has its own colour where the format has enough colours.
 * Drawing goes onto a magenta canvas, so a pixel landing outside its target, or a missing pixel,
 * shows up. Conversion runs both ways: from the pixel store to QImage, and from QImage into
 * TBitmap and PixelStore.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include "imaging/dib_graphic.h"
#include "imaging/ui/qimage_view.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

class QtView : public ::testing::Test {
 protected:
  // The QApplication must exist before any QImage or QPainter work in the suite.
  static void SetUpTestSuite() {
    test::QtApp();
  }
};

// A 3 x 2 picture whose pixels all differ where the format allows: the colour of
// pixel (x, y) is Expected(format, x, y).
uint32_t Expected(TDibFormat format, int x, int y) {
  // Black-and-white has only two colours, so only the top-left pixel is white.
  if (format == dfBlackWhite) return x == 0 && y == 0 ? 0xFFFFFF : 0;
  // The multiplier runs from 1 to 6, so pixel (2, 1) gives 0x102030 * 6 = 0x60C120, with no
  // channel overflowing.
  if (format == dfTrueColor) return 0x102030u * static_cast<uint32_t>(1 + x + 3 * y);
  // Palette entries 1 to 6 are used and entry 0 is skipped.
  return QuadToColor(DefaultPalette(format).Entries[1 + x + 3 * y]);
}

void Fill(TDibGraphic& pic, TDibFormat format) {
  pic.NewImage(3, 2, format, nullptr, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.SetPixel(x, y, Expected(format, x, y));
}

// Drops the alpha byte so that only RGB is compared.
uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

QImage Canvas(int w, int h) {
  QImage canvas(w, h, QImage::Format_RGB32);
  canvas.fill(Qt::magenta);
  return canvas;
}

const TDibFormat kFormats[] = {dfBlackWhite, dfColor16, dfGray16, dfColor256, dfTrueColor};

TEST_F(QtView, DrawsEveryDepthTheRightWayUp) {
  for (TDibFormat format : kFormats) {
    SCOPED_TRACE(DibFormatName(format));
    TDibGraphic pic;
    Fill(pic, format);

    // The 3 x 2 target at (1, 1) leaves a one-pixel magenta border on the 5 x 4 canvas.
    QImage canvas = Canvas(5, 4);
    {
      QPainter painter(&canvas);
      // The painter's scope ends before the canvas is read, so painting is finished.
      DrawPixelStore(painter, QRectF(1, 1, 3, 2), pic.Store());
    }
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(canvas, x + 1, y + 1), Expected(format, x, y)) << x << "," << y;
    EXPECT_EQ(Rgb(canvas, 0, 0), 0xFF00FFu) << "nothing drawn outside the target";
    EXPECT_EQ(Rgb(canvas, 4, 3), 0xFF00FFu);
  }
}

TEST_F(QtView, ScalesAndDrawsPartsInPictureCoordinates) {
  for (TDibFormat format : kFormats) {
    SCOPED_TRACE(DibFormatName(format));
    TDibGraphic pic;
    Fill(pic, format);
    const TPixelStoreView view(pic.Store());

    QImage doubled = Canvas(6, 4);
    {
      QPainter painter(&doubled);
      // The target is twice the picture's size, and each canvas pixel is expected to equal exactly
      // the picture pixel at (x / 2, y / 2), with no blending.
      DrawPixelStore(painter, QRectF(0, 0, 6, 4), view);
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(Rgb(doubled, x, y), Expected(format, x / 2, y / 2)) << x << "," << y;

    // The top-right pixel alone, then the bottom row alone.
    QImage part = Canvas(2, 1);
    {
      QPainter painter(&part);
      // The last argument is a source rectangle in picture pixels: (2, 0) is the top-right pixel
      // and (0, 1) the bottom-left one.
      DrawPixelStore(painter, QRectF(0, 0, 1, 1), view, QRectF(2, 0, 1, 1));
      DrawPixelStore(painter, QRectF(1, 0, 1, 1), view, QRectF(0, 1, 1, 1));
    }
    EXPECT_EQ(Rgb(part, 0, 0), Expected(format, 2, 0));
    EXPECT_EQ(Rgb(part, 1, 0), Expected(format, 0, 1));
  }
}

TEST_F(QtView, ViewSharesTheStoresMemory) {
  TDibGraphic rgb;
  Fill(rgb, dfTrueColor);
  const TPixelStoreView view(rgb.Store());
  // The view uses the store's own bytes rather than a copy, and 24-bit pixels appear as BGR888.
  EXPECT_EQ(view.Image().constBits(), rgb.Bits());
  EXPECT_EQ(view.Image().format(), QImage::Format_BGR888);
  TDibGraphic bw;
  Fill(bw, dfBlackWhite);
  EXPECT_EQ(TPixelStoreView(bw.Store()).Image().constBits(), bw.Bits());
  EXPECT_TRUE(TPixelStoreView(PixelStore{}).Image().isNull());
}

TEST_F(QtView, ToQImageIsAnUprightCopy) {
  for (TDibFormat format : kFormats) {
    SCOPED_TRACE(DibFormatName(format));
    TDibGraphic pic;
    Fill(pic, format);
    const QImage image = ToQImage(pic.Store());
    ASSERT_EQ(image.size(), QSize(3, 2));
    // ToQImage is expected to give a separate buffer, whose rows still read top-down with the
    // expected colours.
    EXPECT_NE(image.constBits(), pic.Bits());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(image, x, y), Expected(format, x, y)) << x << "," << y;
  }
  EXPECT_TRUE(ToQImage(PixelStore{}).isNull());
}

TEST_F(QtView, FromQImageKeepsDepthOrTakesTwentyFourBits) {
  struct Case { QImage::Format format; int bits; };
  // 1-bit and 8-bit sources keep their depth; every other format becomes 24 bits.
  const Case cases[] = {{QImage::Format_Mono, 1},        {QImage::Format_MonoLSB, 1},
                        {QImage::Format_Indexed8, 8},    {QImage::Format_Grayscale8, 8},
                        {QImage::Format_RGB16, 24},      {QImage::Format_RGB32, 24},
                        {QImage::Format_ARGB32, 24},     {QImage::Format_RGB888, 24}};
  // White top-left pixel on black: every format can say that.
  QImage base(5, 3, QImage::Format_RGB32);
  base.fill(Qt::black);
  base.setPixel(0, 0, qRgb(255, 255, 255));
  base.setDotsPerMeterX(11811);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const QImage image = base.convertToFormat(c.format);
    TBitmap bmp;
    FromQImage(image, bmp);
    EXPECT_EQ(PixelFormatBits(bmp.PixelFormat()), c.bits);
    ASSERT_EQ(bmp.Width(), 5);
    ASSERT_EQ(bmp.Height(), 3);
    EXPECT_EQ(bmp.XPelsPerMeter(), 11811);
    // Once every result is converted to 24 bits, one loop can check them all. p[0] is blue and
    // p[2] is red.
    bmp.SetPixelFormat(pf24bit);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const uint8_t* p = bmp.ScanLine(y) + 3 * x;
        const int expect = x == 0 && y == 0 ? 255 : 0;
        EXPECT_EQ(p[0], expect) << x << "," << y;
        EXPECT_EQ(p[2], expect) << x << "," << y;
      }
  }

  // Palette entries come over with red and blue in their DIB places.
  QImage indexed(2, 1, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60)});
  indexed.setPixel(1, 0, 1);
  indexed.setPixel(0, 0, 0);
  const PixelStore store = PixelStoreFromQImage(indexed);
  ASSERT_EQ(store.Palette.size(), 2u);
  // qRgb(40, 50, 60) is expected as blue 60, green 50, red 40, reserved 0.
  EXPECT_EQ(store.Palette[1], (TRGBQuad{60, 50, 40, 0}));
  EXPECT_EQ(store.Row(0)[1], 1);

  TBitmap empty;
  FromQImage(QImage(), empty);
  EXPECT_TRUE(empty.Empty());
}

TEST_F(QtView, RoundTripThroughQImageKeepsThePixels) {
  for (TDibFormat format : {dfBlackWhite, dfColor256, dfTrueColor}) {
    SCOPED_TRACE(DibFormatName(format));
    TDibGraphic pic;
    Fill(pic, format);
    const PixelStore back = PixelStoreFromQImage(ToQImage(pic.Store()));
    EXPECT_EQ(back.BitsPerPixel, pic.Store().BitsPerPixel);
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(std::memcmp(back.Row(y), pic.ScanLine(y), format == dfTrueColor ? 9 : format == dfBlackWhite ? 1 : 3), 0);
  }
}

}  // namespace
}  // namespace kelvra
