/*
 * Computes a 13-tap diamond median per channel into a new picture; the source is left untouched
 * and its resolution is copied over. Column byte offsets are computed once with the edges clamped.
 * Each worker gathers the 13 bytes of one channel and takes the seventh smallest with nth_element.
 * Rows are split into bands over threads, and the calling thread does the first band.
 */
#include "enhance/delace.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvra {

PixelStore DiamondMedian5(const PixelStore& s) {
  if (s.Empty() || s.BitsPerPixel != 24) throw std::invalid_argument("The median needs a 24-bit picture");
  const int32_t w = s.Width, h = s.Height;
  PixelStore out;
  out.Allocate(w, h, 24);
  out.XPelsPerMeter = s.XPelsPerMeter;
  out.YPelsPerMeter = s.YPelsPerMeter;
  // Byte offsets of the columns x - 2 .. x + 2, edges replicated.
  std::vector<std::array<size_t, 5>> columns(static_cast<size_t>(w));
  for (int32_t x = 0; x < w; ++x)
    for (int d = -2; d <= 2; ++d) columns[x][d + 2] = static_cast<size_t>(std::clamp(x + d, 0, w - 1)) * 3;
  auto rows = [&](int32_t first, int32_t end) {
    // Each thread running the lambda has its own tap buffer.
    std::array<uint8_t, 13> taps{};
    for (int32_t y = first; y < end; ++y) {
      const uint8_t* r[5];
      for (int d = -2; d <= 2; ++d) r[d + 2] = s.Row(std::clamp(y + d, 0, h - 1));
      uint8_t* o = out.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        const auto& c = columns[x];
        for (int ch = 0; ch < 3; ++ch) {
          int n = 0;
          taps[n++] = r[0][c[2] + ch];
          taps[n++] = r[4][c[2] + ch];
          for (int k = 1; k <= 3; ++k) taps[n++] = r[1][c[k] + ch], taps[n++] = r[3][c[k] + ch];
          for (int k = 0; k <= 4; ++k) taps[n++] = r[2][c[k] + ch];
          // Index 6 of 13 is the seventh smallest, the median, so the order in which the taps were
          // gathered does not matter.
          std::nth_element(taps.begin(), taps.begin() + 6, taps.end());
          o[static_cast<size_t>(x) * 3 + ch] = taps[6];
        }
      }
    }
  };
  // Row bands across the cores; each output row depends only on the source.
  const int32_t bands = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{w} * h / (1 << 18), 1, std::max(1u, std::thread::hardware_concurrency())));
  // One band per 2^18 pixels, at most one per core: a 1000x1000 picture gets 3 bands on a machine
  // with three or more cores.
  std::vector<std::thread> workers;
  for (int32_t b = 1; b < bands; ++b)
    workers.emplace_back(rows, static_cast<int32_t>(int64_t{h} * b / bands), static_cast<int32_t>(int64_t{h} * (b + 1) / bands));
  // h / bands is where the first worker starts, so the bands meet with no gap or overlap.
  rows(0, static_cast<int32_t>(h / bands));
  for (std::thread& t : workers) t.join();
  return out;
}

}  // namespace kelvra
