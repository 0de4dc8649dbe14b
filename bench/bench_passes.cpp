// bench_passes [MEGAPIXELS]: times the point passes on a picture of photograph-like
// noise (default 12 MP) beside memcpy of the same bytes into a buffer already touched,
// best of five runs each, and prints each pass's time as a multiple of memcpy's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "enhance/tone_tables.h"
#include "imaging/bitmap.h"

namespace {

using namespace kelvra;

// Five runs, keeping the fastest to damp scheduler and cache noise; the start value is above any
// real time.
double BestMs(const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const double megapixels = argc > 1 ? std::atof(argv[1]) : 12.0;
  const int32_t width = 4000;
  // Rows come from megapixels at a fixed width of 4000: 12 MP gives 3000 rows, with any fraction
  // truncated.
  const auto height = static_cast<int32_t>(megapixels * 1e6 / width);
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(width, height);
  std::mt19937 random(7);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = picture.ScanLine(y);
    // A diagonal gradient stepping every 16 of column plus row, with 0..31 of noise; at x = 300, y
    // = 100 the byte is 12 + 0..31. Values past 255 wrap in the cast.
    for (int32_t x = 0; x < width * 3; ++x) row[x] = static_cast<uint8_t>((x / 3 + y) / 16 + random() % 32);
  }
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  // Both vectors are zero-filled on construction, so their pages are touched before memcpy is
  // timed.
  std::vector<uint8_t> from(bytes), to(bytes);
  std::memcpy(from.data(), picture.ScanLine(height - 1), bytes);
  const double copy = BestMs([&] { std::memcpy(to.data(), from.data(), bytes); });

  TToneMaps maps;
  ResetMaps(maps);
  // Gamma settings 120, 130 and 140 for channels 0, 1 and 2, so each channel gets a different
  // table.
  for (int32_t ch = 0; ch < 3; ++ch) SetGammaLUT(maps, 120 + 10 * ch, ch, false);
  struct {
    const char* name;
    std::function<void()> run;
  } passes[] = {
      {"tone table", [&] { ColorFilterBitmap(picture, maps); }},
      {"negative", [&] { NegColorFilterBitmap(picture, maps); }},
      {"HLS lightness", [&] { LuminanceFilterBitmap(picture, maps); }},
      {"HLS saturation", [&] { SaturationFilterBitmap(picture, maps); }},
  };
  // bytes >> 20 truncates to whole MiB: 36,000,000 bytes print as 34.
  std::printf("%d x %d, 24 bits; memcpy of %zu MiB: %.1f ms\n", width, height, bytes >> 20, copy);
  std::printf("%-16s %10s %12s\n", "pass", "ms", "x memcpy");
  for (const auto& pass : passes) {
    const double ms = BestMs(pass.run);
    // The ratio to memcpy: a 30 ms pass against a 10 ms copy prints 3.0x.
    std::printf("%-16s %10.1f %11.1fx\n", pass.name, ms, ms / copy);
  }
  return 0;
}
