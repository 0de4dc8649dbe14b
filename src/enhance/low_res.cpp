/*
 * Posterizes a picture in place by clearing the low bits of each channel byte, using a mask chosen
 * from the bit count.
 */
#include "enhance/low_res.h"

#include <stdexcept>

namespace kelvra {

uint8_t LowResMask(int bits) {
  switch (bits) {
    case 2: return 0xC0;
    case 3: return 0xE0;
    case 4: return 0xF0;
    case 5: return 0xF8;
    case 6: return 0xFC;
    default: return 0xFE;
  }
}

void LowRes(PixelStore& picture, int bits) {
  if (picture.Empty()) return;
  if (picture.BitsPerPixel != 24) throw std::invalid_argument("LowRes needs a 24-bit picture");
  const uint8_t mask = LowResMask(bits);
  const size_t rowBytes = static_cast<size_t>(picture.Width) * 3;
  for (int32_t y = 0; y < picture.Height; ++y) {
    uint8_t* p = picture.Row(y);
    // Example: bits 3 give mask 0xE0, so byte 0xB7 becomes 0xA0. Only the 3 * Width bytes of each
    // row are touched.
    for (size_t i = 0; i < rowBytes; ++i) p[i] &= mask;
  }
}

}  // namespace kelvra
