// One scan over the pixels of a 24-bit bitmap, shared by the point passes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/bitmap.h"

namespace kelvra {

inline void RequireTwentyFourBits(const TBitmap& bitmap) {
  if (!bitmap.Empty() && bitmap.PixelFormat() != pf24bit)
    throw std::invalid_argument("Tone passes need a 24-bit bitmap");
}

// Calls step(p) with p at the blue, green, red bytes of every pixel, rows from the last
// up (the order they lie in memory). Bitmap is TBitmap or const TBitmap.
template <typename Bitmap, typename Step>
void ForEachPixel(Bitmap& bitmap, Step step) {
  RequireTwentyFourBits(bitmap);
  const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    auto* p = bitmap.ScanLine(y);
    for (auto* end = p + rowBytes; p != end; p += 3) step(p);
  }
}

// Calls rows(first, count) over bands of rows, one band per core for large pictures.
// Each pixel's result must depend on that pixel alone, so the bands never meet; passes
// that count (a const bitmap) merge each band's counts themselves. Bitmap is TBitmap or
// const TBitmap.
template <typename Bitmap, typename Rows>
void ForEachRowBand(Bitmap& bitmap, Rows rows) {
  RequireTwentyFourBits(bitmap);
  const int32_t height = bitmap.Height();
  if (height <= 0 || bitmap.Width() <= 0) return;
  constexpr int64_t kPixelsPerBand = 1 << 19;  // below this a thread costs more than it saves
  const int64_t pixels = int64_t{bitmap.Width()} * height;
  const int32_t cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  const int32_t bands = static_cast<int32_t>(std::clamp<int64_t>(pixels / kPixelsPerBand, 1, std::min(cores, height)));
  if (bands == 1) return rows(0, height);
  std::vector<std::thread> workers;
  const int32_t step = (height + bands - 1) / bands;
  for (int32_t first = step; first < height; first += step)
    workers.emplace_back([&rows, first, count = std::min(step, height - first)] { rows(first, count); });
  rows(0, std::min(step, height));
  for (std::thread& worker : workers) worker.join();
}

}  // namespace kelvra
