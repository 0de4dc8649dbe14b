/*
 * Runs Clean row by row, taking each row's 5x5 box means from the untouched copy so that smoothing
 * one row never feeds the next row's means.
 */
#include "enhance/clean.h"

#include <cstdlib>

#include "enhance/box_mean.h"

namespace kelvra {

void SharpGaussianBlur5x5(TBitmap& bitmap, int32_t threshold, int32_t, int32_t amount, int32_t,
                          const TRowProgress* progress) {
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w < 5 || h < 6) return;
  const TSourceCopy source(bitmap);
  ForEachFilterRow(bitmap, 2, h - 4, progress, [&](int32_t y) {
    const uint8_t* rows[5];
    for (int32_t k = 0; k < 5; ++k) rows[k] = source.Row(y - 2 + k);
    TBoxMeanRow box(w, 2);
    box.Compute(rows);
    uint8_t* out = bitmap.ScanLine(y);
    for (int32_t x = 2; x <= w - 3; ++x) {
      uint8_t* p = out + 3 * static_cast<size_t>(x);
      const uint8_t* m = box.Mean(x);
      // Lightness is on the 0..3600 scale, so threshold is too; a difference at or above it keeps
      // the pixel.
      if (std::abs(PixelLightness(p) - PixelLightness(m)) >= threshold) continue;
      // Example: c = 100, a mean of 200 and amount 128 give 100 + 12800 div 255 = 150. With c =
      // 200 and a mean of 100 the result is also 150, because the division truncates towards zero.
      for (int c = 0; c < 3; ++c) p[c] = ToByte(p[c] + (amount * (m[c] - p[c])) / 255);
    }
  });
}

}  // namespace kelvra
