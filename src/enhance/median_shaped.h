// The shaped median: each byte becomes the median of the same channel over a mask of
// taps around it (a cross, a square, a diamond or a rounded 7x7 disc), edges replicated,
// so every pixel is written.
#pragma once

#include <cstdint>
#include <vector>

#include "enhance/filter_rows.h"

namespace kelvra {

struct TMedianTap {
  int32_t Dx, Dy;
  friend bool operator==(const TMedianTap&, const TMedianTap&) = default;
};

// Shape 1 (and anything outside 2..9): the 3x3 cross; 2: the 3x3 square; 3: the 5x5
// centre row and column; 4: the 5x5 diamond; 6: the 5x5 square; 5, 7, 8: the 7x7 square
// less its corner, ring and inner groups (5), corner and ring (7), corner (8); 9: all 49.
std::vector<TMedianTap> MedianTaps(int32_t shape);

// Threshold 0: each byte becomes the median of its taps (the element at (count - 1) div 2
// of the sorted values). Otherwise only bytes above |4 t| change: with t > 0 those above
// their median (bright specks), with t < 0 those below it.
void Median(TBitmap& bitmap, int32_t shape, int32_t threshold, const TRowProgress* progress = nullptr);

}  // namespace kelvra
