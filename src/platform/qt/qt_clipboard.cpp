/*
 * Converts between packed DIBs and QImage and uses these conversions for the Qt clipboard. Row
 * offsets come from ReadPackedDibLayout and new buffers from NewPackedDib, so this file only
 * copies rows and colour tables. SetPicture turns a DIB into a QImage before handing it to Qt.
 * GetPicture turns the clipboard's QImage back into a DIB.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kelvra {

namespace {

QList<QRgb> ColorTableOf(const std::vector<uint8_t>& dib, uint32_t colors, int bits, int highestIndex) {
  // An index beyond a short table still needs a colour; Qt has none for it.
  const int size = highestIndex < static_cast<int>(colors) ? static_cast<int>(colors) : 1 << bits;
  QList<QRgb> table(size, qRgb(0, 0, 0));
  for (uint32_t i = 0; i < colors; ++i) {
    const uint8_t* q = dib.data() + kDibInfoHeaderSize + 4 * i;
    // DIB colour entries are stored as blue, green, red, then a fourth byte.
    table[i] = qRgb(q[2], q[1], q[0]);
  }
  return table;
}

void PutColorTable(std::vector<uint8_t>& dib, const QList<QRgb>& table) {
  for (qsizetype i = 0; i < table.size(); ++i) {
    // Same blue, green, red order; the fourth byte is left as NewPackedDib made it.
    uint8_t* q = dib.data() + kDibInfoHeaderSize + 4 * i;
    q[0] = static_cast<uint8_t>(qBlue(table[i]));
    q[1] = static_cast<uint8_t>(qGreen(table[i]));
    q[2] = static_cast<uint8_t>(qRed(table[i]));
  }
}

QList<QRgb> GreyTable() {
  QList<QRgb> table(256);
  for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
  return table;
}

}  // namespace

QImage QImageFromPackedDib(const std::vector<uint8_t>& dib) {
  const std::optional<TPackedDibLayout> l = ReadPackedDibLayout(dib);
  if (!l) return {};
  const QImage::Format format =
      l->Bits == 24 ? QImage::Format_BGR888 : l->Bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
  QImage image(l->Width, l->Height, format);
  if (image.isNull()) return {};
  int highest = 0;
  for (int32_t y = 0; y < l->Height; ++y) {
    const uint8_t* src = dib.data() + l->RowOffset(y);
    uint8_t* dst = image.scanLine(y);
    if (l->Bits == 4) {
      // 4-bit rows are widened to one index byte per pixel, high nibble first, since
      // Format_Indexed8 has one byte per pixel.
      for (int32_t x = 0; x < l->Width; ++x) dst[x] = x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
    } else {
      // Rows of 8 and 24 bits copy straight; 1-bit rows copy packed, and both DIB and Format_Mono
      // keep the most significant bit first.
      std::memcpy(dst, src, (static_cast<size_t>(l->Width) * l->Bits + 7) / 8);
    }
    // Tracks the largest index actually present so ColorTableOf can widen a table that the indices
    // overrun.
    if (l->Bits == 4 || l->Bits == 8) highest = std::max<int>(highest, *std::max_element(dst, dst + l->Width));
  }
  // A 1-bit picture can use index 1 without showing it in bytes, so its table must hold two
  // entries.
  if (l->Bits == 1) highest = 1;
  if (l->Bits != 24) image.setColorTable(ColorTableOf(dib, l->Colors, l->Bits, highest));
  return image;
}

std::vector<uint8_t> PackedDibFromQImage(const QImage& image) {
  if (image.isNull()) return {};
  QImage source;
  int bits = 24;
  QList<QRgb> table;
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      // MonoLSB is repacked to the most-significant-bit-first order of DIB rows.
      source = image.convertToFormat(QImage::Format_Mono);
      bits = 1;
      table = source.colorTable();
      break;
    case QImage::Format_Indexed8:
      source = image;
      bits = 8;
      table = source.colorTable();
      break;
    case QImage::Format_Grayscale8:
      source = image;
      bits = 8;
      table = GreyTable();
      break;
    default:
      // Every other format, alpha included, becomes 24-bit BGR, which is the DIB byte order.
      source = image.convertToFormat(QImage::Format_BGR888);
      break;
  }
  if (bits == 1 && table.isEmpty()) table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  if (bits == 8 && table.isEmpty()) table = GreyTable();
  // A longer table is cut to the index range, e.g. 300 entries in an 8-bit image keep 256.
  if (bits != 24 && table.size() > (1 << bits)) table.resize(1 << bits);
  std::vector<uint8_t> dib = NewPackedDib(source.width(), source.height(), bits, static_cast<uint32_t>(table.size()));
  PutColorTable(dib, table);
  // The layout is read back from the new buffer, so rows land at the same offsets the reader uses.
  const TPackedDibLayout l = *ReadPackedDibLayout(dib);
  const size_t rowBytes = (static_cast<size_t>(l.Width) * bits + 7) / 8;
  // QImage scanlines have their own padding, so only the rowBytes of pixel data are copied for
  // each row.
  for (int32_t y = 0; y < l.Height; ++y) std::memcpy(dib.data() + l.RowOffset(y), source.constScanLine(y), rowBytes);
  return dib;
}

void TQtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

bool TQtClipboard::HasPicture() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasImage();
}

bool TQtClipboard::SetPicture(std::vector<uint8_t> packedDib) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Cleared first, so a DIB that fails to convert leaves the clipboard empty, not holding the old
  // content.
  clipboard->clear();
  const QImage image = QImageFromPackedDib(packedDib);
  if (image.isNull()) return false;
  clipboard->setImage(image);
  // Success is judged by asking the clipboard again after setImage.
  return HasPicture();
}

std::optional<std::vector<uint8_t>> TQtClipboard::GetPicture() const {
  if (!HasPicture()) return std::nullopt;
  try {
    std::vector<uint8_t> dib = PackedDibFromQImage(QGuiApplication::clipboard()->image());
    if (dib.empty()) return std::nullopt;
    return dib;
  } catch (const std::length_error&) {
    return std::nullopt;  // larger than a picture may be
  }
}

}  // namespace kelvra
