/*
 * Chooses the power-of-two reduction a JPEG is decoded at so it still fills a display area, where
 * the full-screen area is the client size plus a quarter; the chosen factor then maps to the
 * decoder's scale number.
 */
#include "imaging/jpeg/half_jpeg.h"

#include <algorithm>

#include "platform/numeric.h"

namespace kelvra {

int32_t ClampHalfJpegThreshold(int32_t percent) { return Clamp(percent, 0, kHalfJpegMaxThreshold); }

void FullScreenArea(int32_t clientWidth, int32_t clientHeight, int32_t& areaWidth, int32_t& areaHeight) {
  // Integer quarters: a 1000x800 client gives a 1250x1000 area.
  areaWidth = clientWidth + clientWidth / 4;
  areaHeight = clientHeight + clientHeight / 4;
}

TScaleChoice ChooseJpegScale(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight,
                             int32_t threshold) {
  // 64 bits: percentages of a huge picture in a tiny area must not wrap.
  const int64_t aw = std::max(areaWidth, 1);
  const int64_t ah = std::max(areaHeight, 1);
  const int64_t c = ClampHalfJpegThreshold(threshold);
  int64_t w = width, h = height;
  TScaleChoice choice;
  for (int32_t k : {2, 4, 8, 16, 32}) {
    const bool larger = w > aw || h > ah;
    // Example: 4000x3000 into 1000x750 at 85 halves twice (half is 200%, then 100% of the area),
    // then stops because 1000x750 no longer exceeds the area, giving factor 4 and scale 2.
    const bool halfStillLarge = (h / 2) * 100 / ah > c || (w / 2) * 100 / aw > c;
    if (!(larger && halfStillLarge)) break;
    choice.Factor = k;
    if (k < 32) {
      w /= 2;
      h /= 2;
    }
  }
  switch (choice.Factor) {
    case 1: choice.Scale = 0; break;
    case 2: choice.Scale = 1; break;
    case 4: choice.Scale = 2; break;
    case 8: choice.Scale = 3; break;
    // Factors 16 and 32 both land here as scale 4.
    default: choice.Scale = 4; break;
  }
  return choice;
}

}  // namespace kelvra
