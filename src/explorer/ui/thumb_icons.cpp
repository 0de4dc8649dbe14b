/*
 * Turns desktop icons into square 24-bit bitmaps over white for the thumbnail cache, and supplies
 * the warning and explorer icons with style fallbacks.
 */
#include "explorer/ui/thumb_icons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "imaging/ui/qimage_view.h"

namespace kelvra {

TBitmap IconBitmap(const QIcon& icon, int side) {
  QImage square(side, side, QImage::Format_RGB888);
  // The image has no alpha, so transparent parts of the icon end up white.
  square.fill(Qt::white);
  if (!icon.isNull()) {
    QPainter p(&square);
    icon.paint(&p, QRect(0, 0, side, side));
  }
  TBitmap out;
  FromQImage(square, out);
  return out;
}

QIcon WarningIcon() {
  return QIcon::fromTheme("dialog-warning", QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

QIcon ExplorerIcon(const QWidget* window) {
  // Falls back from the window's icon to the application's icon, and from there to the style's
  // computer icon.
  QIcon icon = window != nullptr ? window->windowIcon() : QApplication::windowIcon();
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
  return icon;
}

}  // namespace kelvra
