// Half JPEG mode: the reduction a JPEG is decoded at so it still fills the view.
#pragma once

#include <cstdint>

namespace kelvra {

inline constexpr int32_t kHalfJpegDefaultThreshold = 85;  // percent
inline constexpr int32_t kHalfJpegMaxThreshold = 400;

struct TScaleChoice {
  int32_t Factor = 1;  // 1, 2, 4, 8, 16 or 32
  int Scale = 0;       // decoder scale 0..4
};

// The threshold as the mode keeps it: 0 (off) .. 400.
int32_t ClampHalfJpegThreshold(int32_t percent);

// The area of full-screen mode: the main window's client size plus a quarter of it.
void FullScreenArea(int32_t clientWidth, int32_t clientHeight, int32_t& areaWidth, int32_t& areaHeight);

// Halves the picture while it is larger than the area and half of it still exceeds
// threshold percent of the area in one direction. An empty area counts as 1x1.
TScaleChoice ChooseJpegScale(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight,
                             int32_t threshold);

}  // namespace kelvra
