// The box mean of a square window around each byte, per channel, for the filters that
// blend a pixel with its blurred colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "enhance/filter_rows.h"
#include "enhance/hls.h"

namespace kelvra {

// Means of one output row over a (2r + 1) x (2r + 1) window: Mean(x) points at the blue,
// green, red means of pixel x, for x from r to w - 1 - r (sum div the tap count).
class TBoxMeanRow {
 public:
  TBoxMeanRow(int32_t width, int32_t radius);
  // rows: the 2r + 1 source rows centred on the output row.
  void Compute(const uint8_t* const* rows);
  const uint8_t* Mean(int32_t x) const { return means_.data() + 3 * static_cast<size_t>(x); }

 private:
  int32_t width_, radius_;
  std::vector<int32_t> columns_;
  std::vector<uint8_t> means_;
};

// The HLS lightness (0..3600) of a blue, green, red pixel.
inline int32_t PixelLightness(const uint8_t* bgr) {
  int32_t h = 0, l = 0, s = 0;
  RGBToLightness(bgr[2], bgr[1], bgr[0], h, l, s);
  return l;
}

}  // namespace kelvra
