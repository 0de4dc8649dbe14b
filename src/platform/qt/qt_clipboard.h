// The desktop clipboard through Qt, and the conversions between packed DIBs and QImage
// that it makes in memory.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/clipboard.h"

namespace kelvra {

// An upright QImage of a packed DIB: Format_BGR888 for 24 bits, Format_Mono for 1,
// Format_Indexed8 for 4 and 8, with the colour table. Null when dib is not a packed DIB.
QImage QImageFromPackedDib(const std::vector<uint8_t>& dib);
// A packed DIB of any QImage: monochrome images give 1 bit, indexed and 8-bit grey images
// 8 bits with their colour table, every other format 24 bits (alpha is dropped). Empty for
// a null image; std::length_error beyond 2 GiB.
std::vector<uint8_t> PackedDibFromQImage(const QImage& image);

// Over QGuiApplication::clipboard(); needs the application object.
class TQtClipboard : public IClipboard {
 public:
  void Clear() override;
  bool HasPicture() const override;
  bool SetPicture(std::vector<uint8_t> packedDib) override;
  std::optional<std::vector<uint8_t>> GetPicture() const override;
};

}  // namespace kelvra
