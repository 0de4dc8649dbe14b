// Drawing pixel stores with Qt without copying them, and moving pictures between
// pixel stores and QImage (clipboard, drag and drop).
#pragma once

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/pixel_store.h"

class QPainter;

namespace kelvra {

// A QImage over the store's own memory: Format_BGR888 for 24 bits, Format_Indexed8
// for 8, Format_Mono for 1, each with the palette as colour table (padded with black).
// 4-bit rows have no QImage format, so they are unpacked into an 8-bit copy held here.
// The rows are bottom-up, so the image is upside down; DrawPixelStore turns it over.
// The store must outlive the view and keep its size; rebuild a view of a 4-bit store
// after its pixels change.
class TPixelStoreView {
 public:
  explicit TPixelStoreView(const PixelStore& store);
  TPixelStoreView(const TPixelStoreView&) = delete;
  TPixelStoreView& operator=(const TPixelStoreView&) = delete;

  // Null for an empty store.
  const QImage& Image() const { return image_; }

 private:
  std::vector<uint8_t> unpacked_;
  QImage image_;
};

// Draws source (picture coordinates, top-left origin; the whole picture when absent)
// into target the right way up, through a flipping transform instead of a copy.
// Scaling follows the painter's render hints.
void DrawPixelStore(QPainter& painter, const QRectF& target, const TPixelStoreView& view,
                    const std::optional<QRectF>& source = std::nullopt);
void DrawPixelStore(QPainter& painter, const QRectF& target, const PixelStore& store,
                    const std::optional<QRectF>& source = std::nullopt);

// An upright copy in the view's format (4 bits become Indexed8); null for an empty store.
QImage ToQImage(const PixelStore& store);

// Monochrome images become 1 bit, indexed and 8-bit grey images 8 bits with their colour
// table, everything else (16-, 24- and 32-bit, with or without alpha) 24 bits. A null
// image gives an empty 24-bit store. Qt colours (0xAARRGGBB) are turned into palette
// entries (blue, green, red, 0) here.
PixelStore PixelStoreFromQImage(const QImage& image);
void FromQImage(const QImage& image, TBitmap& bitmap);

}  // namespace kelvra
