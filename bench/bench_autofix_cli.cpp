// bench_autofix_cli FILE.ppm [RUNS]: times the Auto Fix corrections on the picture of a
// binary PPM (P6, 8 bits), each on a fresh copy, beside memcpy of the same bytes; prints
// one line per step, "name ms", best of RUNS (default 5). Driven by run-peers-autofix.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "enhance/auto_fix.h"
#include "enhance/auto_levels.h"
#include "bench_ppm.h"
#include "imaging/bitmap.h"

namespace {

using namespace kelvra;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_autofix_cli FILE.ppm [RUNS]\n");
    return 2;
  }
  TBitmap photo;
  if (!ReadPpm(argv[1], photo)) {
    std::fprintf(stderr, "bench_autofix_cli: %s is not an 8-bit binary PPM\n", argv[1]);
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
      {"auto-contrast", [&] { DoEqualize(work, state, kEqualizeContrast); }},
      {"auto-lighting", [&] { DoEqualize(work, state, kEqualizeLighting); }},
      {"auto-saturate", [&] { DoEqualize(work, state, kEqualizeSaturation); }},
      {"auto-gamma", [&] { DoAutoGamma(work, state, false); }},
      {"auto-reference", [&] { DoAutoReference(work, state); }},
      {"auto-balance", [&] { DoAutoBalance(work, state); }},
      {"auto-flash", [&] { DoAutoFlash(work, state, 0); }},
      {"auto-white", [&] { DoAutoWhite(work, state); }},
  };
  for (const auto& step : steps)
    std::printf("%s %.1f\n", step.name, best([&] { work.Assign(photo); }, step.run));
  return 0;
}
