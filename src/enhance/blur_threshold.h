// The 3x3 box average that replaces a byte only when it moved by more than a threshold
// ("Gaussian" and, without the centre, "Outlier"). Rows 1 to h - 3, pixels 1 to w - 2.
#pragma once

#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

// New value: the neighbourhood's sum (without the centre when excludeCentre) div divisor,
// limited to 255; written only where |old - new| > threshold. Throws
// std::invalid_argument for a divisor outside 1..180.
void GaussianBlur3x3(TBitmap& bitmap, int32_t threshold, bool excludeCentre, int32_t divisor,
                     const TRowProgress* progress = nullptr);

}  // namespace kelvra
