#include "viewer/ui/pix.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/numeric.h"
#include "imaging/ui/qimage_view.h"

namespace kelvra {

namespace {

// Larger display images are not kept; such sizes are drawn rectangle by rectangle.
constexpr int64_t kMaxDisplayPixels = int64_t{1} << 24;

// The source column or row of each destination one along an axis. A reduction takes
// MulDiv(d, source, dest), so each destination row is one whole source row and no rows
// are averaged away; an enlargement takes d * source div dest, so magnified pixels
// start on the grid of the factor and neighbouring rectangles meet without seams.
std::vector<int32_t> AxisMap(int32_t first, int32_t count, int32_t source, int32_t dest) {
  std::vector<int32_t> map(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t d = first + i;
    const int32_t s = source > dest ? MulDiv(d, source, dest)
                                    : static_cast<int32_t>(int64_t{d} * source / dest);
    map[static_cast<size_t>(i)] = Clamp(s, 0, source - 1);
  }
  return map;
}

// The source span [start, end) a destination pixel covers: at least one pixel.
struct TSpan {
  int32_t Start, End;
};
TSpan SpanOf(int32_t d, int32_t source, int32_t dest) {
  const auto start = static_cast<int32_t>(int64_t{d} * source / dest);
  const auto end = static_cast<int32_t>(int64_t{d + 1} * source / dest);
  return {std::min(start, source - 1), std::clamp(end, start + 1, source)};
}

QImage::Format DisplayFormat() { return QImage::Format_RGB32; }

// The picture row y as a scan line of the view, which holds the bottom row first.
const uint8_t* PictureRow(const QImage& view, int32_t y) { return view.constScanLine(view.height() - 1 - y); }

// 1-bit pictures: black on white. Every source pixel a destination pixel covers takes
// part, and their colours are and-ed, so thin black lines on white survive a reduction.
void RenderMono(const QImage& view, QSize destSize, const QRect& rect, QImage& out) {
  const QList<QRgb> table = view.colorTable();
  const QRgb c0 = table.value(0, qRgb(0, 0, 0)), c1 = table.value(1, qRgb(255, 255, 255));
  const int32_t bw = view.width(), bh = view.height();
  std::vector<TSpan> cols;
  cols.reserve(static_cast<size_t>(rect.width()));
  for (int32_t x = rect.left(); x <= rect.right(); ++x) cols.push_back(SpanOf(x, bw, destSize.width()));
  std::vector<uint8_t> seen(cols.size());
  for (int32_t y = rect.top(); y <= rect.bottom(); ++y) {
    const TSpan rows = SpanOf(y, bh, destSize.height());
    std::fill(seen.begin(), seen.end(), 0);
    for (int32_t sy = rows.Start; sy < rows.End; ++sy) {
      const uint8_t* src = PictureRow(view, sy);
      for (size_t i = 0; i < cols.size(); ++i)
        for (int32_t sx = cols[i].Start; sx < cols[i].End; ++sx)
          seen[i] |= static_cast<uint8_t>(1u << ((src[sx >> 3] >> (7 - (sx & 7))) & 1));
    }
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y - rect.top()));
    for (size_t i = 0; i < cols.size(); ++i)
      dst[i] = 0xFF000000u | (seen[i] == 3 ? (c0 & c1) : (seen[i] == 1 ? c0 : c1));
  }
}

// The pixels of rect (destination coordinates) of the picture drawn at destSize, into
// out (rect's size, RGB32), by nearest source pixels.
void RenderPixels(const QImage& view, QSize destSize, const QRect& rect, QImage& out) {
  if (out.size() != rect.size() || out.format() != DisplayFormat()) out = QImage(rect.size(), DisplayFormat());
  if (view.format() == QImage::Format_Mono) {
    RenderMono(view, destSize, rect, out);
    return;
  }
  const std::vector<int32_t> cols = AxisMap(rect.left(), rect.width(), view.width(), destSize.width());
  const std::vector<int32_t> rows = AxisMap(rect.top(), rect.height(), view.height(), destSize.height());
  QRgb lut[256] = {};
  const bool indexed = view.format() == QImage::Format_Indexed8;
  if (indexed) {
    const QList<QRgb> table = view.colorTable();
    for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | table.value(i, qRgb(0, 0, 0));
  }
  const size_t rowBytes = static_cast<size_t>(rect.width()) * sizeof(QRgb);
  for (int32_t i = 0; i < rect.height(); ++i) {
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(i));
    // Magnified rows repeat the row above.
    if (i > 0 && rows[i] == rows[i - 1]) {
      std::memcpy(dst, out.constScanLine(i - 1), rowBytes);
      continue;
    }
    const uint8_t* src = PictureRow(view, rows[i]);
    if (indexed) {
      for (size_t x = 0; x < cols.size(); ++x) dst[x] = lut[src[cols[x]]];
    } else {
      for (size_t x = 0; x < cols.size(); ++x) {
        const uint8_t* p = src + 3 * static_cast<size_t>(cols[x]);
        dst[x] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
    }
  }
}

}  // namespace

TPix::TPix(QWidget* parent) : QWidget(parent) {
  // Every pixel is drawn from the bitmap, so Qt need not clear the background first;
  // it also lets Qt scroll the painted pixels and expose only the new strip.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(105, 105);
}

TPix::~TPix() = default;

void TPix::SetBitmap(const TBitmap& source) {
  bitmap_.Assign(source);
  shown_ = &bitmap_;
  BitmapChanged();
}

void TPix::ShowBitmap(const TBitmap* bitmap) {
  shown_ = bitmap ? bitmap : &bitmap_;
  BitmapChanged();
}

void TPix::SetStretch(bool on) {
  stretch_ = on;
  update();
}

void TPix::SetCenter(bool on) {
  center_ = on;
  update();
}

void TPix::SetFastPaint(bool on) {
  fastPaint_ = on;
  update();
}

void TPix::SuspendPaint() { ++suspended_; }

void TPix::ResumePaint() {
  if (suspended_ > 0 && --suspended_ == 0) update();
}

void TPix::BitmapChanged() {
  ++generation_;
  if (!stretch_) resize(sizeHint());
  update();
}

QSize TPix::sizeHint() const { return {Bitmap().Width(), Bitmap().Height()}; }

QRect TPix::DestRect() const {
  if (stretch_) return rect();
  const QSize size(Bitmap().Width(), Bitmap().Height());
  if (center_) return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  return QRect(QPoint(0, 0), size);
}

const TPixelStoreView& TPix::View() {
  if (!view_ || viewGeneration_ != generation_) {
    view_ = std::make_unique<TPixelStoreView>(Bitmap().Store());
    viewGeneration_ = generation_;
  }
  return *view_;
}

void TPix::paintEvent(QPaintEvent* event) {
  if (suspended_ > 0 || painting_) return;
  painting_ = true;
  QPainter painter(this);
  for (const QRect& r : event->region()) PaintRect(painter, r);
  if (marquee_) {
    // Black dashes over white show on any picture, as the inverted outline did.
    painter.setClipRegion(event->region());
    const QRect m = marquee_->normalized().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(m);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(m);
  }
  painting_ = false;
}

void TPix::SetMarquee(std::optional<QRect> marquee) {
  if (marquee == marquee_) return;
  // Only the outlines' neighbourhood is repainted.
  const auto outline = [](const QRect& r) {
    const QRect n = r.normalized().adjusted(-1, -1, 1, 1);
    return QRegion(n).subtracted(QRegion(n.adjusted(3, 3, -3, -3)));
  };
  QRegion dirty;
  if (marquee_) dirty += outline(*marquee_);
  if (marquee) dirty += outline(*marquee);
  marquee_ = marquee;
  update(dirty);
}

void TPix::PaintRect(QPainter& painter, const QRect& clip) {
  const QRect dest = DestRect();
  const QRect area = Bitmap().Empty() ? QRect() : clip & dest;
  // What the picture does not cover shows the control's colour.
  for (const QRect& r : QRegion(clip).subtracted(QRegion(area))) painter.fillRect(r, palette().window());
  if (area.isEmpty()) return;
  if (fastPaint_) {
    FastPaintRect(painter, dest, area);
    return;
  }
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, stretch_);
  DrawPixelStore(painter, dest, View());
  painter.restore();
}

void TPix::FastPaintRect(QPainter& painter, const QRect& dest, const QRect& area) {
  const QImage& view = View().Image();
  if (view.isNull()) return;
  const QRect local = area.translated(-dest.topLeft());
  const bool reduces = view.height() > dest.height() || view.width() > dest.width();
  if (reduces && int64_t{dest.width()} * dest.height() <= kMaxDisplayPixels) {
    // One display image per size and bitmap; each paint only copies from it.
    if (displayGeneration_ != generation_ || display_.size() != dest.size()) {
      RenderPixels(view, dest.size(), QRect(QPoint(0, 0), dest.size()), display_);
      displayGeneration_ = generation_;
    }
    painter.drawImage(area.topLeft(), display_, local);
    return;
  }
  RenderPixels(view, dest.size(), local, scratch_);
  painter.drawImage(area.topLeft(), scratch_);
}

}  // namespace kelvra
