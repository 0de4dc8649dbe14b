/*
 * Measures midtones and searches for gammas that move a picture's mean to a target. DoCalcMidtones
 * counts gray levels in row bands and stores the histogram, the sums over levels 16..240, the
 * median and the mode in the shared state. DoConformGamma and DoConformGammaRGB repeat that
 * measuring on predicted results, changing the gamma by a quarter each step, and write the picture
 * only once at the end. AutoGammaChoice turns the stored midtone statistics into a target and a
 * gamma. Param1..Param3 carry the targets in and are clamped in place.
 */
#include "enhance/gamma_search.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "enhance/balance.h"
#include "enhance/hls.h"
#include "enhance/pixel_walk.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

// A gamma curve keeps 0 and 255 where they are, so only levels between can move.
bool HasInnerLevels(const THistogram& hist) {
  for (size_t i = 1; i < 255; ++i)
    if (hist[i] > 0) return true;
  return false;
}

bool AnyInnerLevel(const TBitmap& bitmap) {
  bool any = false;
  const auto inner = [](uint8_t v) { return v != 0 && v != 255; };
  ForEachPixel(bitmap, [&](const uint8_t* p) { any = any || inner(p[0]) || inner(p[1]) || inner(p[2]); });
  return any;
}

// Integer steps of a quarter: 150 becomes 113 when the target is below the measured mean and 187
// otherwise. Below 4 the step is 0.
int32_t NextGamma(int32_t g, long double target, long double reached) {
  return target < reached ? g - g / 4 : g + g / 4;
}

using TGrayCounts = std::array<uint64_t, 256>;

// The gray levels grayOf(p) gives the pixels, counted in row bands.
template <typename GrayOf>
TGrayCounts CountGray(const TBitmap& bitmap, GrayOf grayOf) {
  TGrayCounts counts{};
  const size_t rowBytes = static_cast<size_t>(std::max(bitmap.Width(), 0)) * 3;
  std::mutex merge;
  // Each band counts into its own array and merges under the lock, so no two bands write the
  // shared counts at once.
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    TGrayCounts band{};
    for (int32_t y = first; y < first + count; ++y) {
      const uint8_t* p = bitmap.ScanLine(y);
      for (const uint8_t* end = p + rowBytes; p != end; p += 3) ++band[grayOf(p)];
    }
    const std::lock_guard<std::mutex> lock(merge);
    for (size_t i = 0; i < 256; ++i) counts[i] += band[i];
  });
  return counts;
}

// The rest of DoCalcMidtones, from the gray counts of the picture.
int64_t StoreMidtones(const TGrayCounts& counts, TCorrectionState& state) {
  THistograms& h = state.Hist;
  h.HistGray.fill(0);
  h.HistPeak = 0;
  int64_t mid = 0;
  TChannelSums sums;
  for (size_t y = 0; y < 256; ++y) {
    // The stored histogram is capped below kHistCounterLimit, while the sums and the returned
    // count use the full counts.
    h.HistGray[y] = static_cast<uint32_t>(std::min<uint64_t>(counts[y], kHistCounterLimit - 1));
    h.HistPeak = std::max(h.HistPeak, h.HistGray[y]);
    // Only levels 16..240 enter the sums and PixelCount; the extremes still appear in HistGray and
    // HistPeak.
    if (y >= 16 && y <= 240) {
      const long double n = static_cast<long double>(counts[y]);
      mid += static_cast<int64_t>(counts[y]);
      sums.Sum += n * y;
      sums.SumOfSquares += n * y * y;
    }
  }
  THistStats& st = state.Stats;
  st.Gray = sums;
  st.HighSum = sums.Sum;
  st.HighSumOfSquares = sums.SumOfSquares;
  st.PixelCount = static_cast<long double>(mid);

  long double total = 0;
  // 241 remains when no level passes half, as when no pixel lies in 16..240. Example: 10 pixels at
  // 20, 10 at 30 and 1 at 40 make half 10.5, first exceeded at 30.
  state.MidMedian = 241;
  for (int32_t i = 16; i <= 240; ++i) {
    total += h.HistGray[i];
    if (total > st.PixelCount / 2) {
      state.MidMedian = i;
      break;
    }
  }
  uint32_t best = 0;
  // The strict > keeps the lowest of equal peaks. MidMode keeps its old value when every midtone
  // count is 0.
  for (int32_t i = 16; i <= 240; ++i)
    if (h.HistGray[i] > best) best = h.HistGray[i], state.MidMode = i;
  // Raised only after the median is found, so later means never divide by 0; the returned count
  // stays the true one.
  if (st.PixelCount < 1) st.PixelCount = 1;
  return mid;
}

}  // namespace

int64_t DoCalcMidtones(const TBitmap& bitmap, TCorrectionState& state) {
  RequireTwentyFourBits(bitmap);
  // The bytes are stored blue, green, red, so p[2] is red.
  return StoreMidtones(CountGray(bitmap, [](const uint8_t* p) { return std::min(255, GrayLevel(p[2], p[1], p[0])); }),
                       state);
}

long double MidtoneMean(const TCorrectionState& state) { return StatsMean(state.Stats.HighSum, state.Stats.PixelCount); }

int32_t DoConformGamma(TBitmap& bitmap, TCorrectionState& state) {
  // The clamped value is written back to Param1.
  state.Param1 = std::clamp(state.Param1, 1, 255);
  const int32_t t = state.Param1;
  ResetMaps(state.Maps);
  DoCalcMidtones(bitmap, state);
  const bool movable = AnyInnerLevel(bitmap);
  // Starts at 150 when the midtone mean is below the target and at 75 otherwise; NextGamma then
  // moves it by a quarter.
  int32_t g = Trunc(static_cast<double>(MidtoneMean(state))) < t ? 150 : 75;
  // Each step measures what the gamma would make of the starting picture without writing
  // it, so nothing is restored between steps; the last gamma is applied once at the end.
  for (int32_t step = 1;; ++step) {
    SetGammaLUT(state.Maps, g, 1, false);
    const TToneMaps applied = state.Maps;
    const TBalanceGammaTable table = BalanceGammaTable(applied.GreenMap);
    const TGrayCounts counts = CountGray(bitmap, [&table](const uint8_t* p) {
      const auto& row = table[std::min(255, MaskLuminance(p[2], p[1], p[0]))];
      return std::min(255, GrayLevel(row[p[2]], row[p[1]], row[p[0]]));
    });
    // The state's maps are reset after the copy, so each step's maps come only from that step's
    // gamma, and the maps are reset when the function returns.
    ResetMaps(state.Maps);
    StoreMidtones(counts, state);
    const int64_t a = Trunc(static_cast<double>(MidtoneMean(state)));
    // The step limit and the bounds 26..249 end the search even if the target is never met. With
    // no inner level, the first measured gamma is applied at once.
    if (std::abs(a - t) < 3 || g < 26 || g >= 250 || !movable || step >= kMaxGammaSteps) {
      BalanceGammaFilter(bitmap, applied);
      return step;
    }
    g = NextGamma(g, t, static_cast<long double>(a));
  }
}

int32_t DoConformGammaRGB(TBitmap& bitmap, TCorrectionState& state) {
  int32_t* params[3] = {&state.Param1, &state.Param2, &state.Param3};
  int32_t target[3], gamma[3];
  bool done[3];
  ResetMaps(state.Maps);
  DoCalcHistogram(bitmap, false, false, state.Hist, &state.Stats);
  // The channel means after a map follow from the starting histograms and the map alone
  // (no picture has pixels enough to saturate a counter), so no step touches pixels.
  const THistogram start[3] = {state.Hist.HistRed, state.Hist.HistGreen, state.Hist.HistBlue};
  const long double count = state.Stats.PixelCount;
  const TChannelSums* sums[3] = {&state.Stats.Red, &state.Stats.Green, &state.Stats.Blue};
  for (int32_t ch = 0; ch < 3; ++ch) {
    *params[ch] = std::clamp(*params[ch], 1, 255);
    target[ch] = *params[ch];
    gamma[ch] = IntMean(sums[ch]->Sum, count) < target[ch] ? 150 : 75;
    // A channel holding only 0 and 255 is done from the start, because no gamma can move its mean.
    done[ch] = !HasInnerLevels(start[ch]);
  }
  SetGammaLUT(state.Maps, gamma[0], 0, false);
  for (int32_t step = 1;; ++step) {
    SetGammaLUT(state.Maps, gamma[1], 1, false);
    SetGammaLUT(state.Maps, gamma[2], 2, false);
    const TToneMaps applied = state.Maps;
    ResetMaps(state.Maps);
    for (int32_t ch = 0; ch < 3; ++ch) {
      const TToneMap& map = ch == 0 ? applied.RedMap : ch == 1 ? applied.GreenMap : applied.BlueMap;
      long double sum = 0;
      // The predicted mean is each level's count times the level the map sends it to. Example: 50
      // pixels at 100 and 50 at 200, mapped to 120 and 210, predict 165.
      for (size_t v = 0; v < 256; ++v) sum += static_cast<long double>(start[ch][v]) * map[v];
      const int32_t a = IntMean(sum, count);
      // Once a channel is done its gamma stops changing, so its map and its prediction stay the
      // same in later steps.
      if (std::abs(a - target[ch]) < 3 || gamma[ch] < 26 || gamma[ch] > 249)
        done[ch] = true;
      else
        gamma[ch] = NextGamma(gamma[ch], target[ch], a);
    }
    if ((done[0] && done[1] && done[2]) || step >= kMaxGammaSteps) {
      ColorFilterBitmap(bitmap, applied);
      // Recomputed so that Hist and Stats describe the picture as written.
      DoCalcHistogram(bitmap, false, false, state.Hist, &state.Stats);
      return step;
    }
    // Red is rebuilt here and green and blue at the top of the loop, so all three maps follow the
    // new gammas before the next copy.
    SetGammaLUT(state.Maps, gamma[0], 0, false);
  }
}

TGammaChoice AutoGammaChoice(const TCorrectionState& state, int64_t midtoneCount) {
  TGammaChoice choice;
  // With no midtone pixels the choice is returned as default-constructed.
  if (midtoneCount <= 0) return choice;
  const THistStats& st = state.Stats;
  const long double m = MidtoneMean(state);
  const long double s = StatsDeviation(st.HighSum, st.HighSumOfSquares, st.PixelCount);
  // s + 2k grows by 2 a step, so this ends within 128 steps.
  int32_t k = 0;
  while (m + (s + 2 * k) < 255 && m - (s + 2 * k) > 1) ++k;
  choice.Target = m + k;
  int32_t closest = 100;
  double closestDistance = INFINITY;
  // The first i whose curve sends m within 2 of the target wins at once, even below 100; otherwise
  // the closest i from 100 up is kept. Example: m 100 and s 40 stop k at 30, giving target 130 and
  // a first hit at i 136.
  for (int32_t i = 25; i <= 500; ++i) {
    const double distance =
        std::fabs(255.0 * std::pow(static_cast<double>(m) / 255.0, 100.0 / i) - static_cast<double>(choice.Target));
    if (distance < 2) {
      closest = i;
      break;
    }
    if (i >= 100 && distance < closestDistance) closestDistance = distance, closest = i;
  }
  choice.Found = true;
  // A hit below 100 is raised to 100.
  choice.Gamma = std::clamp(closest, 100, 500);
  return choice;
}

}  // namespace kelvra
