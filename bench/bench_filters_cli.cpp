// bench_filters_cli FILE.ppm [RUNS]: times the neighbourhood filters on the picture of a
// binary PPM, each on a fresh copy, beside memcpy of the same bytes; prints one line per
// filter, "name ms", best of RUNS (default 5). Driven by run-peers-filters.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "bench_ppm.h"
#include "enhance/blur_threshold.h"
#include "enhance/clean.h"
#include "enhance/convolve3x3.h"
#include "enhance/descreen.h"
#include "enhance/median_shaped.h"
#include "enhance/unsharp.h"

int main(int argc, char** argv) {
  using namespace kelvra;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_filters_cli FILE.ppm [RUNS]\n");
    return 2;
  }
  TBitmap photo;
  if (!ReadPpm(argv[1], photo)) {
    std::fprintf(stderr, "bench_filters_cli: %s is not an 8-bit binary PPM\n", argv[1]);
    return 1;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const size_t bytes = photo.Store().Data.size();
  std::vector<uint8_t> to(bytes);
  TBitmap work;
  // Best of runs; the fresh copy is not timed.
  const auto best = [&](const std::function<void()>& run) {
    double ms = 1e30;
    for (int i = 0; i < runs; ++i) {
      work.Assign(photo);
      const auto t0 = std::chrono::steady_clock::now();
      run();
      const auto t1 = std::chrono::steady_clock::now();
      ms = std::min(ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return ms;
  };
  std::printf("memcpy %.1f\n", best([&] { std::memcpy(to.data(), photo.Store().Data.data(), bytes); }));
  const struct {
    const char* name;
    std::function<void()> run;
  } steps[] = {
      {"mean-removal", [&] { MeanRemoval(work, 3); }},
      {"unsharp-5x5", [&] { UnSharpMask5x5(work, 0, 63); }},
      {"unsharp-3x3", [&] { UnSharpMask3x3(work, 0, 63); }},
      {"gaussian", [&] { GaussianBlur3x3(work, 0, false, 9); }},
      {"median-5x5", [&] { Median(work, 6, 0); }},
      {"median-3x3", [&] { Median(work, 2, 0); }},
      {"median-7x7", [&] { Median(work, 9, 0); }},
      {"clean", [&] { SharpGaussianBlur5x5(work, 160, 0, 192, 25); }},
      {"descreen", [&] { DeScreen5x5(work, 1); }},
  };
  for (const auto& step : steps) std::printf("%s %.1f\n", step.name, best(step.run));
  return 0;
}
