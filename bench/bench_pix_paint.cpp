// Paints a 6000 x 4000 picture through TPix into a 1280 x 960 view: at fit, and at
// 800 % with the viewport moving across the picture one frame at a time. Prints frames
// per second with the fast painter and with Qt's own scaled drawing.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

#include "viewer/ui/pix.h"
#include "viewer/view_geometry.h"

namespace {

using kelvra::TPix;

constexpr int kPictureWidth = 6000, kPictureHeight = 4000;
constexpr QSize kView(1280, 960);
constexpr double kSecondsPerRun = 3.0;

void FillPicture(TPix& pix) {
  kelvra::TBitmap& b = pix.OwnBitmap();
  b.SetSize(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < kPictureWidth; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 7 + y);
      row[3 * x + 1] = static_cast<uint8_t>(x ^ y);
      row[3 * x + 2] = static_cast<uint8_t>(y * 3);
    }
  }
  pix.BitmapChanged();
}

void Paint(TPix& pix, QImage& target, const QRect& viewport) {
  pix.render(&target, QPoint(0, 0), QRegion(viewport), QWidget::RenderFlags());
}

// Frames per second of repainting the whole fitted control; the first paint, which
// makes the display image, is reported on its own.
void Fit(TPix& pix, QImage& target, const char* painter) {
  const kelvra::TViewSize fit = kelvra::ScaleToFit({kPictureWidth, kPictureHeight}, {kView.width(), kView.height()});
  pix.resize(fit.Width, fit.Height);
  QElapsedTimer timer;
  timer.start();
  Paint(pix, target, pix.rect());
  const double firstMs = timer.nsecsElapsed() / 1e6;
  int frames = 0;
  timer.restart();
  while (timer.nsecsElapsed() < kSecondsPerRun * 1e9) {
    Paint(pix, target, pix.rect());
    ++frames;
  }
  std::printf("fit %dx%d, %s: first paint %.1f ms, then %.1f frames/s (%d frames)\n", fit.Width, fit.Height,
              painter, firstMs, frames / (timer.nsecsElapsed() / 1e9), frames);
}

// The 1280 x 960 viewport moves 40 pixels right and 16 down per frame, wrapping at the
// edges, and each frame paints the whole viewport.
void Zoom800(TPix& pix, QImage& target, const char* painter) {
  const kelvra::TViewSize size = kelvra::AutoZoomSize({kPictureWidth, kPictureHeight}, 800);
  pix.resize(size.Width, size.Height);
  const int maxX = size.Width - kView.width(), maxY = size.Height - kView.height();
  int frames = 0, x = 0, y = 0;
  QElapsedTimer timer;
  timer.start();
  while (timer.nsecsElapsed() < kSecondsPerRun * 1e9) {
    Paint(pix, target, QRect(QPoint(x, y), kView));
    x = (x + 40) % maxX;
    y = (y + 16) % maxY;
    ++frames;
  }
  std::printf("800%% (%dx%d), %s: %.1f frames/s scrolling a %dx%d viewport (%d frames)\n", size.Width,
              size.Height, painter, frames / (timer.nsecsElapsed() / 1e9), kView.width(), kView.height(), frames);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TPix pix;
  pix.SetStretch(true);
  FillPicture(pix);
  QImage target(kView, QImage::Format_RGB32);
  std::printf("picture %dx%d, 24 bits, view %dx%d\n", kPictureWidth, kPictureHeight, kView.width(), kView.height());
  for (bool fast : {true, false}) {
    pix.SetFastPaint(fast);
    const char* painter = fast ? "fast paint" : "Qt scaled drawing";
    Fit(pix, target, painter);
    Zoom800(pix, target, painter);
  }
  return 0;
}
