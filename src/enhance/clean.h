// "Clean": each pixel moves towards its 5x5 box mean where its lightness is close to the
// mean's, so flat areas smooth and edges stay. Rows 2 to h - 4, pixels 2 to w - 3.
#pragma once

#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

// Where |lightness - mean's lightness| < threshold, each channel c becomes
// c + (amount * (mean - c)) div 255. The second and fourth arguments are not used.
void SharpGaussianBlur5x5(TBitmap& bitmap, int32_t threshold, int32_t, int32_t amount, int32_t,
                          const TRowProgress* progress = nullptr);

}  // namespace kelvra
