// imglib on a 24-megapixel (6000 x 4000) 24-bit picture.
#include <benchmark/benchmark.h>

#include "imaging/imglib/imglib.h"

namespace {

using kelvra::ImgHandle;

// A photograph-like picture: smooth gradients with fine texture.
const ImgHandle& Picture() {
  // A function-local static, so the picture is built once on the first call and every benchmark
  // reuses it, keeping the fill out of all timings.
  static const ImgHandle handle = [] {
    kelvra::PixelStore p;
    p.Allocate(6000, 4000, 24);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < p.Height; ++y) {
      uint8_t* row = p.Row(y);
      for (int32_t x = 0; x < p.Width; ++x) {
        // A linear congruential step whose overflow wraps modulo 2^32; the top four bits give n in
        // 0..15, the fine texture added to each channel.
        noise = noise * 1664525u + 1013904223u;
        const int n = static_cast<int>(noise >> 28);
        // Each channel is a slow ramp plus n, wrapped by & 0xFF; at x = 4800 the first byte is 200
        // + n, which passes 255 and wraps when n is 56 or more.
        row[3 * x] = static_cast<uint8_t>((x / 24 + n) & 0xFF);
        row[3 * x + 1] = static_cast<uint8_t>((y / 16 + n) & 0xFF);
        row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 40 + n) & 0xFF);
      }
    }
    return kelvra::ImgFromPixels(std::move(p));
  }();
  return handle;
}

void BM_ImgCopySmooth25Percent(benchmark::State& state) {
  const ImgHandle& h = Picture();
  for (auto _ : state) {
    // 1500 x 1000 is a quarter of each side of the 6000 x 4000 picture.
    ImgHandle out = kelvra::ImgCopy(h, 1500, 1000, nullptr, kelvra::kImgCopySmooth);
    if (!out) state.SkipWithError(kelvra::ImgGetStatusText().c_str());
    benchmark::DoNotOptimize(out);
  }
  // Counts source pixels, so the reported rate is input pixels per second.
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_ImgCopySmooth25Percent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImgRotate(benchmark::State& state) {
  const ImgHandle& h = Picture();
  for (auto _ : state) {
    ImgHandle out = kelvra::ImgRotate(h, static_cast<int32_t>(state.range(0)), 0x00FFFFFF);
    if (!out) state.SkipWithError(kelvra::ImgGetStatusText().c_str());
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
// 90 degrees (exact pixel moves) and 7.5 degrees (bilinear).
BENCHMARK(BM_ImgRotate)->Arg(9000)->Arg(750)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
