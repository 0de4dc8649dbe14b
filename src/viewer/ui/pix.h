// TPix: the picture control that shows the working bitmap (the viewer's is Sky95).
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/bitmap.h"

namespace kelvra {

class TPixelStoreView;

class TPix : public QWidget {
  Q_OBJECT
 public:
  // A new control is 105 x 105 with fast paint off.
  explicit TPix(QWidget* parent = nullptr);
  ~TPix() override;

  // The bitmap drawn: another owner's (ShowBitmap), else the control's own.
  const TBitmap& Bitmap() const { return *shown_; }
  // The control's own bitmap, for controls that hold their picture themselves.
  TBitmap& OwnBitmap() { return bitmap_; }
  // Draws a bitmap that someone else owns and changes (nullptr: the own one again); the
  // owner calls BitmapChanged after each change.
  void ShowBitmap(const TBitmap* bitmap);
  // Copies the source's pixels into the own bitmap, then as BitmapChanged.
  void SetBitmap(const TBitmap& source);

  // Scales the bitmap to the control's size instead of drawing it at 1:1.
  void SetStretch(bool on);
  bool Stretch() const { return stretch_; }
  // Without stretch: the bitmap at its own size centred in the control (else at 0,0).
  void SetCenter(bool on);
  bool Center() const { return center_; }
  // Draws through the fast painter: only exposed rectangles, nearest pixels, reductions
  // row by row from a display image made once per size and bitmap.
  void SetFastPaint(bool on);
  bool FastPaint() const { return fastPaint_; }
  // Stored only.
  void SetAutoSize(bool on) { autoSize_ = on; }
  bool AutoSize() const { return autoSize_; }

  // Paint requests are ignored while suspended (around a re-layout, so the new geometry
  // is painted once); calls nest, and the last ResumePaint repaints.
  void SuspendPaint();
  void ResumePaint();
  bool PaintSuspended() const { return suspended_ > 0; }

  // Call after the bitmap changed size or pixels: resizes the control (without stretch)
  // and repaints. Pixels changed without this call may be shown from the display image.
  void BitmapChanged();

  QSize sizeHint() const override;

  // The marquee drawn over the picture (control coordinates, corners as dragged);
  // nothing clears it.
  void SetMarquee(std::optional<QRect> marquee);
  const std::optional<QRect>& Marquee() const { return marquee_; }

  // Paints the part of the control inside clip (control coordinates) and nothing else;
  // the paint event calls it for each exposed rectangle.
  void PaintRect(QPainter& painter, const QRect& clip);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect DestRect() const;
  const TPixelStoreView& View();
  void FastPaintRect(QPainter& painter, const QRect& dest, const QRect& area);

  TBitmap bitmap_;
  const TBitmap* shown_ = &bitmap_;
  bool stretch_ = false;
  bool center_ = false;
  bool fastPaint_ = false;
  bool autoSize_ = false;
  int suspended_ = 0;
  bool painting_ = false;

  // Bumped by every bitmap change; the view and the display image follow it.
  uint64_t generation_ = 1;
  std::unique_ptr<TPixelStoreView> view_;
  uint64_t viewGeneration_ = 0;
  QImage display_;
  uint64_t displayGeneration_ = 0;
  QImage scratch_;
  std::optional<QRect> marquee_;
};

}  // namespace kelvra
