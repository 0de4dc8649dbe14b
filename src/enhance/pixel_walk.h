// One scan over the pixels of a 24-bit bitmap, shared by the point passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "imaging/bitmap.h"

namespace kelvra {

inline void RequireTwentyFourBits(const TBitmap& bitmap) {
  if (!bitmap.Empty() && bitmap.PixelFormat() != pf24bit)
    throw std::invalid_argument("Tone passes need a 24-bit bitmap");
}

// Calls step(p) with p at the blue, green, red bytes of every pixel, rows from the last
// up (the order they lie in memory). Bitmap is TBitmap or const TBitmap.
template <typename Bitmap, typename Step>
void ForEachPixel(Bitmap& bitmap, Step step) {
  RequireTwentyFourBits(bitmap);
  const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    auto* p = bitmap.ScanLine(y);
    for (auto* end = p + rowBytes; p != end; p += 3) step(p);
  }
}

}  // namespace kelvra
