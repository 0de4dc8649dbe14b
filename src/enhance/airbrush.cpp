/*
 * Runs the airbrush on a 24-bit bitmap one row at a time. Each row reads from a TSourceCopy taken
 * before any row is written, so both the 5x5 means and the band tests see the original pixels,
 * never rows that were already changed. A row's smoothed copy starts as the original row and takes
 * the box mean only where the lightness test allows it. The band test then decides, pixel by
 * pixel, whether the output takes the smoothed pixel or keeps its own.
 */
#include "enhance/airbrush.h"

#include <cstdlib>
#include <cstring>

#include "enhance/box_mean.h"

namespace kelvra {

THlsBand THlsBand::Unpack(int32_t packed) {
  const auto bits = static_cast<uint32_t>(packed);
  // The high half is taken from the unsigned bits, so a negative packed value gives a half-width
  // of up to 65535 rather than a sign-extended one. For example, 0x00320708 gives centre 0x0708 =
  // 1800 and half-width 0x32 = 50.
  return {static_cast<int32_t>(bits & 0xFFFF), static_cast<int32_t>(bits >> 16)};
}

void AirBrush(TBitmap& bitmap, THlsBand hue, THlsBand lightness, THlsBand saturation, const TRowProgress* progress) {
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const TSourceCopy source(bitmap);
  const size_t rowBytes = 3 * static_cast<size_t>(w);
  ForEachFilterRow(bitmap, 0, h - 1, progress, [&](int32_t y) {
    const uint8_t* in = source.Row(y);
    std::vector<uint8_t> smooth(in, in + rowBytes);
    // Only rows and columns with a full 5x5 window in range get means; every other pixel's
    // smoothed value stays the original.
    if (w >= 5 && y >= 2 && y <= h - 4) {
      const uint8_t* rows[5];
      for (int32_t k = 0; k < 5; ++k) rows[k] = source.Row(y - 2 + k);
      TBoxMeanRow box(w, 2);
      box.Compute(rows);
      for (int32_t x = 2; x <= w - 3; ++x) {
        const uint8_t* m = box.Mean(x);
        if (std::abs(PixelLightness(in + 3 * static_cast<size_t>(x)) - PixelLightness(m)) < 255)
          std::memcpy(smooth.data() + 3 * static_cast<size_t>(x), m, 3);
      }
    }
    uint8_t* out = bitmap.ScanLine(y);
    for (size_t i = 0; i < rowBytes; i += 3) {
      int32_t ph = 0, pl = 0, ps = 0;
      // Bytes are stored blue, green, red, so they are passed to RGBToHLS in red, green, blue
      // order. Masking to the top four bits turns 0x7B into 0x70, so the bands judge 16 levels per
      // channel.
      RGBToHLS(in[i + 2] & 0xF0, in[i + 1] & 0xF0, in[i] & 0xF0, ph, pl, ps);
      if (hue.Holds(ph) && lightness.Holds(pl) && saturation.Holds(ps)) std::memcpy(out + i, smooth.data() + i, 3);
    }
  });
}

}  // namespace kelvra
