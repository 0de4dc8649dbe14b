// The descreen kernels against the moire of printed screens: a 5x5 weighted mean per
// channel. Rows 2 to h - 4, pixels 2 to w - 3.
#pragma once

#include <array>
#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

struct TDescreenKernel {
  std::array<std::array<int32_t, 5>, 5> Weights;  // rows top to bottom, columns left to right
  int32_t Divisor;
};

// Levels below 0 count as 0, above 2 as 2.
const TDescreenKernel& DescreenKernel(int32_t level);

// The weighted sum div the divisor, limited to 255, replaces each byte.
void DeScreen5x5(TBitmap& bitmap, int32_t level, const TRowProgress* progress = nullptr);

}  // namespace kelvra
