#include "viewer/ui/pix.h"

#include <QPainter>

#include "platform/qt/qimage_view.h"

namespace kelvra {

TPix::TPix(QWidget* parent) : QWidget(parent) {
  // Every pixel is drawn from the bitmap, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPix::SetStretch(bool on) {
  stretch_ = on;
  update();
}

void TPix::BitmapChanged() {
  if (!stretch_) resize(sizeHint());
  update();
}

QSize TPix::sizeHint() const { return {bitmap_.Width(), bitmap_.Height()}; }

void TPix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (bitmap_.Empty()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  const QRectF target = stretch_ ? QRectF(rect()) : QRectF(0, 0, bitmap_.Width(), bitmap_.Height());
  if (!stretch_) painter.fillRect(rect(), palette().window());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, stretch_);
  DrawPixelStore(painter, target, bitmap_.Store());
}

}  // namespace kelvra
