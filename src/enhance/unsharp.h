// The lightness unsharp masks: a pixel whose HLS lightness differs from its blurred
// colour's by more than the threshold has that difference pushed further, hue and
// saturation kept. The 3x3 form writes rows 1 to h - 3 and pixels 1 to w - 2, the 5x5
// form rows 2 to h - 4 and pixels 2 to w - 3.
#pragma once

#include <cstdint>

#include "enhance/filter_rows.h"

namespace kelvra {

// threshold on the 0..3600 lightness scale; the lightness moves by (amount * |d| * 2) div
// 255, d being its distance from the blurred lightness.
void UnSharpMask3x3(TBitmap& bitmap, int32_t threshold, int32_t amount, const TRowProgress* progress = nullptr);
void UnSharpMask5x5(TBitmap& bitmap, int32_t threshold, int32_t amount, const TRowProgress* progress = nullptr);

// The lightness after the mask for a pixel of lightness l whose blurred colour has
// lightness blurred; l itself when |l - blurred| <= threshold.
int32_t SharpenedLightness(int32_t l, int32_t blurred, int32_t threshold, int32_t amount);

}  // namespace kelvra
