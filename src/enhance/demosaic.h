// The 2x2 de-pixelate blend: each pixel is blended with its left neighbour across a
// block of two rows, and both rows of the pair get the same values.
#pragma once

#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

// Row pairs (0, 1), (2, 3), ... while the pair's first row < h - 3; pixels 1 to w - 1.
// diagonal false: (2 TL + BL + TR + 2 BR) div 6; true: (TL + 2 BL + 2 TR + BR) div 6,
// with TL, BL the left neighbour's bytes in the two rows and TR, BR the pixel's own.
void DeMosaic2x2(TBitmap& bitmap, bool diagonal, const TRowProgress* progress = nullptr);

}  // namespace kelvra
