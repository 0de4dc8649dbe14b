/*
 * Builds Qt images over pixel stores and copies pictures between stores and QImage.
 * TPixelStoreView wraps the store's bytes directly for 24, 8 and 1 bit and unpacks 4-bit rows into
 * a buffer of its own. DrawPixelStore draws such a view turned over by the painter's transform,
 * and ToQImage makes an upright copy through the same view. PixelStoreFromQImage chooses 1, 8 or
 * 24 bits from the image's format and copies its rows into a newly allocated store. ColorTable and
 * PaletteOf carry palettes in the two directions.
 */
#include "imaging/ui/qimage_view.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include "imaging/pixel_rows.h"

namespace kelvra {

namespace {

// Entries past the palette stay black and palette entries past size are dropped; a 2-entry palette
// for an 8-bit store gives 2 colours and then 254 black, so any index in the pixels has a colour.
QList<QRgb> ColorTable(const std::vector<TRGBQuad>& palette, int size) {
  QList<QRgb> table(size, qRgb(0, 0, 0));
  for (int i = 0; i < std::min<int>(size, static_cast<int>(palette.size())); ++i)
    table[i] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
  return table;
}

// TRGBQuad is filled in blue, green, red, reserved order; the alpha of each Qt colour is dropped.
std::vector<TRGBQuad> PaletteOf(const QList<QRgb>& table) {
  std::vector<TRGBQuad> palette;
  palette.reserve(table.size());
  for (QRgb c : table)
    palette.push_back(TRGBQuad{static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qGreen(c)),
                               static_cast<uint8_t>(qRed(c)), 0});
  return palette;
}

// Grey levels are spaced evenly from 0 to 255: count 2 gives 0 and 255, and count 256 gives level
// i at index i. The callers here pass only 2 or 256.
std::vector<TRGBQuad> GreyPalette(int count) {
  std::vector<TRGBQuad> palette(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto v = static_cast<uint8_t>(i * 255 / (count - 1));
    palette[i] = TRGBQuad{v, v, v, 0};
  }
  return palette;
}

}  // namespace

TPixelStoreView::TPixelStoreView(const PixelStore& store) {
  // An empty store leaves image_ null, as does an unlisted depth in the default branch;
  // DrawPixelStore and ToQImage test for that.
  if (store.Data.empty()) return;
  const int w = store.Width, h = store.Height;
  switch (store.BitsPerPixel) {
    case 24:
      image_ = QImage(store.Data.data(), w, h, store.Stride, QImage::Format_BGR888);
      break;
    case 8:
      image_ = QImage(store.Data.data(), w, h, store.Stride, QImage::Format_Indexed8);
      image_.setColorTable(ColorTable(store.Palette, 256));
      break;
    case 1:
      image_ = QImage(store.Data.data(), w, h, store.Stride, QImage::Format_Mono);
      image_.setColorTable(ColorTable(store.Palette, 2));
      break;
    case 4: {
      // Each 4-bit index is widened to one byte in unpacked_, which uses an 8-bit row stride of
      // its own rather than the store's.
      const auto stride = static_cast<uint32_t>(RowStrideFor(w, 8));
      unpacked_.assign(static_cast<size_t>(stride) * h, 0);
      for (int32_t i = 0; i < h; ++i)
        UnpackIndices(store.Data.data() + static_cast<size_t>(i) * store.Stride, 4, w,
                      unpacked_.data() + static_cast<size_t>(i) * stride);
      image_ = QImage(unpacked_.data(), w, h, stride, QImage::Format_Indexed8);
      image_.setColorTable(ColorTable(store.Palette, 16));
      break;
    }
    default:
      break;
  }
}

void DrawPixelStore(QPainter& painter, const QRectF& target, const TPixelStoreView& view,
                    const std::optional<QRectF>& source) {
  const QImage& image = view.Image();
  if (image.isNull()) return;
  const QRectF src = source.value_or(QRectF(0, 0, image.width(), image.height()));
  // The image holds the bottom row first: take the mirrored source rectangle and
  // mirror the target about its own middle.
  const QRectF flippedSource(src.x(), image.height() - src.bottom(), src.width(), src.height());
  painter.save();
  // Translating by top + bottom and then scaling y by -1 maps y to top + bottom - y, which swaps
  // the target's edges; with top 0 and bottom 50, y 0 lands at 50.
  painter.translate(0, target.top() + target.bottom());
  painter.scale(1, -1);
  painter.drawImage(target, image, flippedSource);
  painter.restore();
}

void DrawPixelStore(QPainter& painter, const QRectF& target, const PixelStore& store,
                    const std::optional<QRectF>& source) {
  DrawPixelStore(painter, target, TPixelStoreView(store), source);
}

QImage ToQImage(const PixelStore& store) {
  const TPixelStoreView view(store);
  // mirrored(false, true) flips vertically and returns a new image, so the copy stays valid after
  // the view and its unpacked buffer are gone.
  return view.Image().isNull() ? QImage() : view.Image().mirrored(false, true);
}

PixelStore PixelStoreFromQImage(const QImage& image) {
  PixelStore store;
  // The depth is set before the null check so that a null image gives an empty 24-bit store.
  store.BitsPerPixel = 24;
  if (image.isNull()) return store;

  QImage source;
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      source = image.convertToFormat(QImage::Format_Mono);
      store.BitsPerPixel = 1;
      store.Palette = PaletteOf(source.colorTable());
      // A mono table without exactly two entries is replaced by black and white.
      if (store.Palette.size() != 2) store.Palette = GreyPalette(2);
      break;
    case QImage::Format_Indexed8:
      source = image;
      store.BitsPerPixel = 8;
      store.Palette = PaletteOf(source.colorTable());
      if (store.Palette.empty() || store.Palette.size() > 256) store.Palette = GreyPalette(256);
      break;
    case QImage::Format_Grayscale8:
      source = image;
      store.BitsPerPixel = 8;
      store.Palette = GreyPalette(256);
      break;
    default:
      // Every other format, alpha formats included, is converted to BGR888 and its alpha is lost.
      source = image.convertToFormat(QImage::Format_BGR888);
      break;
  }
  store.Allocate(source.width(), source.height(), store.BitsPerPixel);
  store.XPelsPerMeter = source.dotsPerMeterX();
  store.YPelsPerMeter = source.dotsPerMeterY();
  // Only the pixel bytes of a row are copied and the store's padding is left as Allocate made it;
  // a width of 10 gives 2 bytes at 1 bit and 30 bytes at 24 bits.
  const size_t rowBytes = (static_cast<size_t>(source.width()) * store.BitsPerPixel + 7) / 8;
  for (int y = 0; y < source.height(); ++y) std::memcpy(store.Row(y), source.constScanLine(y), rowBytes);
  return store;
}

void FromQImage(const QImage& image, TBitmap& bitmap) { bitmap.AdoptStore(PixelStoreFromQImage(image)); }

}  // namespace kelvra
