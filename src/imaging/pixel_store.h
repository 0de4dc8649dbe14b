// The one pixel store shared by TDibGraphic, TBitmap and imglib images:
// DIB layout (rows bottom-up, padded to 4 bytes), 24-bit pixels as blue,
// green, red, 1/4/8 bits through a palette of (blue, green, red, 0) entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/large_buffer.h"

namespace kelvra {

struct TRGBQuad {
  uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
  friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// Thrown when a picture would be larger than we are willing to hold.
class EPictureTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest pixel store we allocate (2 GiB).
constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 31;

// Bytes per row in 64 bits, so a huge width cannot wrap.
inline uint64_t RowStrideFor(int32_t width, int bitsPerPixel) {
  return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel) + 31) / 32) * 4;
}

struct PixelStore {
  int32_t Width = 0;
  int32_t Height = 0;
  int BitsPerPixel = 0;   // 1, 4, 8 or 24
  uint32_t Stride = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  std::vector<TRGBQuad> Palette;  // empty for 24 bits
  std::vector<uint8_t> Data;

  bool Empty() const { return Data.empty(); }

  // Allocates a zeroed store; refuses sizes above kMaxPixelBytes.
  void Allocate(int32_t width, int32_t height, int bitsPerPixel) {
    if (width <= 0 || height <= 0)
      throw std::invalid_argument("Picture dimensions must be positive");
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
      throw std::invalid_argument("Unsupported bit count");
    const uint64_t stride = RowStrideFor(width, bitsPerPixel);
    const uint64_t bytes = stride * static_cast<uint64_t>(height);
    if (bytes > kMaxPixelBytes)
      throw EPictureTooLarge("Picture too large: " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels at " + std::to_string(bitsPerPixel) +
                             " bits needs more than 2 GiB");
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    Stride = static_cast<uint32_t>(stride);
    Data = ReserveLargeBuffer(static_cast<size_t>(bytes));
    Data.resize(static_cast<size_t>(bytes));
  }

  void Clear() { *this = PixelStore{}; }

  // Row y counted from the top; storage is bottom-up.
  uint8_t* Row(int32_t y) { return Data.data() + static_cast<size_t>(Height - y - 1) * Stride; }
  const uint8_t* Row(int32_t y) const {
    return Data.data() + static_cast<size_t>(Height - y - 1) * Stride;
  }
};

}  // namespace kelvra
