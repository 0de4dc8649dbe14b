// TPix: the picture control that shows the working bitmap (the viewer's is Sky95).
#pragma once

#include <QColor>
#include <QWidget>

#include "imaging/bitmap.h"

namespace kelvra {

class TPix : public QWidget {
  Q_OBJECT
 public:
  explicit TPix(QWidget* parent = nullptr);

  TBitmap& Bitmap() { return bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }

  // Scales the bitmap to the control's size instead of drawing it at 1:1.
  void SetStretch(bool on);
  bool Stretch() const { return stretch_; }

  // Call after the bitmap changed size or pixels: resizes the control and repaints.
  void BitmapChanged();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBitmap bitmap_;
  bool stretch_ = false;
};

}  // namespace kelvra
