// The 3x3 convolution and its kernel family: mean removal, high pass, soften, defocus.
// Each channel is filtered alone; rows 1 to h - 3 and pixels 1 to w - 2 are written.
#pragma once

#include <array>
#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

// Nine weights column by column: 0..2 the left column top to bottom, 3..5 the middle
// (4 the centre), 6..8 the right.
struct SpatialKernel {
  std::array<int16_t, 9> Weights{};
  int32_t Sum() const;
  friend bool operator==(const SpatialKernel&, const SpatialKernel&) = default;
};

// A kernel with the given corner, edge-neighbour and centre weights.
SpatialKernel SymmetricKernel(int16_t corner, int16_t edge, int16_t centre);

// Strength 1..5: all -1, centre 17 - a.
SpatialKernel MeanRemovalKernel(int32_t strength);
// Strength 1..3: corners 0, edges -1, centre 9 - a.
SpatialKernel HighPassMediumKernel(int32_t strength);
SpatialKernel HighPassLightKernel();
// Type 1..10 (others are moved into the range).
SpatialKernel SoftenKernel(int32_t type);
// Level 0 is the plain box; higher levels weigh the centre more.
SpatialKernel DeFocusKernel(int32_t level);

// s = sum of weight x source byte, then s div divisor limited to 0..255. Throws
// std::invalid_argument for divisor 0.
void Spatial3x3(TBitmap& bitmap, const SpatialKernel& kernel, int32_t divisor, const TRowProgress* progress = nullptr);

// The builders run through Spatial3x3 with the kernel's sum as divisor.
void MeanRemoval(TBitmap& bitmap, int32_t strength, const TRowProgress* progress = nullptr);
void HighPassMedium(TBitmap& bitmap, int32_t strength, const TRowProgress* progress = nullptr);
void HighPassLight(TBitmap& bitmap, const TRowProgress* progress = nullptr);
void Soften(TBitmap& bitmap, int32_t type, const TRowProgress* progress = nullptr);
void DeFocus(TBitmap& bitmap, int32_t level, const TRowProgress* progress = nullptr);

}  // namespace kelvra
