// Pictures the JPEG tests encode and decode.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/jpeg/jpeg_codec.h"

namespace kelvra::test {

// A 24-bit picture with a smooth colour gradient (compresses well, decodes close).
inline void MakeGradient(TBitmap& bitmap, int32_t width, int32_t height) {
  PixelStore store;
  store.Allocate(width, height, 24);
  bitmap.AdoptStore(std::move(store));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x + 0] = static_cast<uint8_t>(40 + x * 160 / width);   // blue
      row[3 * x + 1] = static_cast<uint8_t>(30 + y * 180 / height);  // green
      row[3 * x + 2] = 200;                                          // red
    }
  }
}

inline std::vector<uint8_t> EncodedGradient(int32_t width, int32_t height, TJpegEncodeOptions options = {}) {
  TBitmap bitmap;
  MakeGradient(bitmap, width, height);
  return EncodeJpegBitmap(bitmap, options);
}

}  // namespace kelvra::test
