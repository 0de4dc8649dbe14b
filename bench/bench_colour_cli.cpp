// bench_colour_cli FILE.ppm [RUNS]: times the colour adjustments of the Color Saturation
// and Color Temperature dialogs on the picture of a binary PPM (P6, 8 bits), each on a
// fresh copy, beside memcpy of the same bytes; prints one line per step, "name ms", best
// of RUNS (default 5). Driven by run-peers-colour.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "bench_ppm.h"
#include "enhance/colour_adjust.h"
#include "imaging/bitmap.h"

int main(int argc, char** argv) {
  using namespace kelvra;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_colour_cli FILE.ppm [RUNS]\n");
    return 2;
  }
  TBitmap photo;
  if (!ReadPpm(argv[1], photo)) {
    std::fprintf(stderr, "bench_colour_cli: %s is not an 8-bit binary PPM\n", argv[1]);
    return 1;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const size_t bytes = photo.Store().Data.size();
  std::vector<uint8_t> to(bytes);

  const auto best = [runs](const std::function<void()>& prepare, const std::function<void()>& run) {
    return BestMs(runs, prepare, run);
  };
  std::printf("memcpy %.1f\n", best([] {}, [&] { std::memcpy(to.data(), photo.Store().Data.data(), bytes); }));

  TBitmap work;
  TCorrectionState state;
  const struct {
    const char* name;
    std::function<void()> run;
  } steps[] = {
      // HLS=30,0,300: hue, lightness and saturation of every pixel.
      {"hls", [&] { TintColours(work, state.Maps, 170, 30, 0, 300); }},
      // SATURATION=0,200 and GAMMA_SATURATION=120: two saturation passes.
      {"saturation", [&] { AdjustSaturation(work, state, 135, 0, 200, 120); }},
      {"defog", [&] { AdjustSaturation(work, state, 241, 255, 64, 0); }},
      {"naturalize", [&] { AdjustSaturation(work, state, 243, 128, 52, 0); }},
      {"shift", [&] { TintColours(work, state.Maps, 113, 10, 0, -10); }},
  };
  for (const auto& step : steps)
    std::printf("%s %.1f\n", step.name, best([&] { work.Assign(photo); }, step.run));
  return 0;
}
