// Reading the binary PPM pictures (P6, 8 bits) the bench drivers time their passes on.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/bitmap.h"

namespace kelvra {

inline bool ReadPpm(const char* path, TBitmap& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  if (!(in >> magic >> width >> height >> maxValue) || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0)
    return false;
  in.get();
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()))) return false;
    uint8_t* out = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) out[3 * x] = row[3 * x + 2], out[3 * x + 1] = row[3 * x + 1], out[3 * x + 2] = row[3 * x];
  }
  return true;
}

// The best time of runs in milliseconds; prepare runs before each and is not timed.
inline double BestMs(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  double ms = 1e30;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const auto t1 = std::chrono::steady_clock::now();
    ms = std::min(ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return ms;
}

}  // namespace kelvra
