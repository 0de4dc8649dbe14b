/*
 * The lightness unsharp mask. For each interior row it builds box means over 2r + 1 rows of an
 * untouched source copy, then compares the HLS lightness of each pixel with that of its mean. Only
 * pixels beyond the threshold are converted to HLS and stored back with new lightness. Because
 * reads come from TSourceCopy, pixels already sharpened never feed later means.
 */
#include "enhance/unsharp.h"

#include <cstdlib>

#include "enhance/box_mean.h"
#include "enhance/hls.h"

namespace kelvra {

namespace {

void UnSharpMask(TBitmap& bitmap, int32_t radius, int32_t threshold, int32_t amount, const TRowProgress* progress) {
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // A picture too small for one full window is left untouched.
  if (w < 2 * radius + 1 || h < 2 * radius + 2) return;
  const TSourceCopy source(bitmap);
  ForEachFilterRow(bitmap, radius, h - 2 - radius, progress, [&](int32_t y) {
    // Room for 2 × 2 + 1 rows, so only radius 1 or 2 fit; those are the two wrappers below.
    const uint8_t* rows[5];
    for (int32_t k = 0; k <= 2 * radius; ++k) rows[k] = source.Row(y - radius + k);
    TBoxMeanRow box(w, radius);
    box.Compute(rows);
    uint8_t* out = bitmap.ScanLine(y);
    const uint8_t* in = source.Row(y);
    for (int32_t x = radius; x <= w - 1 - radius; ++x) {
      const uint8_t* p = in + 3 * static_cast<size_t>(x);
      const uint8_t* m = box.Mean(x);
      // Lightness first: hue and saturation only for the pixels that change.
      const int32_t lb = PixelLightness(m);
      if (std::abs(PixelLightness(p) - lb) <= threshold) continue;
      int32_t hue = 0, l = 0, s = 0;
      RGBToHLS(p[2], p[1], p[0], hue, l, s);
      StoreHLS(out + 3 * static_cast<size_t>(x), hue, SharpenedLightness(l, lb, threshold, amount), s);
    }
  });
}

}  // namespace

int32_t SharpenedLightness(int32_t l, int32_t blurred, int32_t threshold, int32_t amount) {
  const int32_t d = l - blurred;
  if (std::abs(d) <= threshold) return l;
  // Example: amount 100, l 1900, blurred 2000, threshold 50 gives 1900 - (100 × 100 × 2) / 255 =
  // 1900 - 78 = 1822.
  if (d <= 0) return std::max(0, l - (amount * -d * 2) / 255);
  return std::min(3600, l + (amount * d * 2) / 255);
}

void UnSharpMask3x3(TBitmap& bitmap, int32_t threshold, int32_t amount, const TRowProgress* progress) {
  UnSharpMask(bitmap, 1, threshold, amount, progress);
}

void UnSharpMask5x5(TBitmap& bitmap, int32_t threshold, int32_t amount, const TRowProgress* progress) {
  UnSharpMask(bitmap, 2, threshold, amount, progress);
}

}  // namespace kelvra
