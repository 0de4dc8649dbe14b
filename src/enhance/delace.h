// The median of de-interlacing: each channel byte becomes the median of the 13 bytes of
// the same channel in the 5x5 diamond around it (|dx| + |dy| <= 2), a tap outside the
// picture taking the nearest row and column. De-interlacing enlarges by half without
// smoothing, runs this median and reduces back smoothly (resize_commands).
#pragma once

#include "imaging/pixel_store.h"

namespace kelvra {

// A new 24-bit picture; throws std::invalid_argument for another depth.
PixelStore DiamondMedian5(const PixelStore& source);

}  // namespace kelvra
