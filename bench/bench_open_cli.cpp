// bench_open_cli IN half|full: opens a JPEG the way the viewer does in fit mode (probe,
// decode through the scale chooser, one scaled display image of a 1280 x 960 view, as
// the first paint draws it) as a whole process, so run-peers-open can set it beside
// djpeg -scale. "half" is Half JPEG mode at its default threshold, "full" decodes at
// full size and scales for display.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

#include "imaging/ui/qimage_view.h"
#include "viewer/picture_loader.h"

int main(int argc, char** argv) {
  using namespace kelvra;
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_open_cli IN half|full\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string path = argv[1];
  const bool half = std::string(argv[2]) == "half";
  constexpr int kViewW = 1280, kViewH = 960;
  try {
    TOpenOptions o;
    o.ScaleJpeg = half;
    o.AreaWidth = kViewW;
    o.AreaHeight = kViewH;
    const TProbeResult probe = ProbePicture(path, o);
    if (probe.Code != kProbePicture) return 1;
    TOpenedPicture picture;
    OpenPicture(path, probe, o, picture);
    // First paint in fit mode: the picture scaled into the view.
    const double scale = std::min(double(kViewW) / picture.Bitmap.Width(), double(kViewH) / picture.Bitmap.Height());
    QImage view(kViewW, kViewH, QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawPixelStore(painter, QRectF(0, 0, picture.Bitmap.Width() * scale, picture.Bitmap.Height() * scale),
                   picture.Bitmap.Store());
    painter.end();
    std::printf("%dx%d -> %dx%d factor %d\n", picture.FileWidth, picture.FileHeight, picture.Bitmap.Width(),
                picture.Bitmap.Height(), picture.ReductionFactor);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_open_cli: %s\n", e.what());
    return 1;
  }
  return 0;
}
