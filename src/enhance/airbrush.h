// The colour-selective airbrush: pixels whose hue, lightness and saturation lie inside
// the given bands take the colour of a 5x5 smoothed copy.
#pragma once

#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

// A band on the 0..3600 scale, packed as the centre in the low 16 bits and the half-width
// in the high 16 bits.
struct THlsBand {
  int32_t Centre = 0, HalfWidth = 0;
  static THlsBand Unpack(int32_t packed);
  int32_t Pack() const { return (HalfWidth << 16) | (Centre & 0xFFFF); }
  // Strictly between centre - half-width and centre + half-width.
  bool Holds(int32_t v) const { return v > Centre - HalfWidth && v < Centre + HalfWidth; }
  friend bool operator==(const THlsBand&, const THlsBand&) = default;
};

// The smoothed copy takes the 5x5 box mean wherever the pixel's lightness differs from
// the mean's by less than 255 (rows 2 to h - 4, pixels 2 to w - 3). Then every pixel
// whose colour, its channels cut to their top four bits, lies in all three bands takes
// the smoothed copy's pixel.
void AirBrush(TBitmap& bitmap, THlsBand hue, THlsBand lightness, THlsBand saturation,
              const TRowProgress* progress = nullptr);

}  // namespace kelvra
