/*
 * Measures a 24-bit picture's histograms and channel statistics into the shared TCorrectionState
 * and turns them into 256-entry tone maps for the balance filters. Most corrections follow one
 * path: measure, work out target means and deviations or histogram end points, fill the maps, then
 * apply them with the colour, luminance or saturation filter. Normalising maps each level linearly
 * so that the measured mean and deviation become the targets. DoNormalize, DoNormalizeRGB and
 * DoOptimize do not measure anything themselves; they read the Stats left by an earlier call, so
 * that call has to come first. Param1..3 are left holding the values used, for the caller to read.
 */
#include "enhance/auto_levels.h"

#include <algorithm>
#include <array>

#include "enhance/balance.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

// Any mode not listed, blue included, selects the blue sums.
const TChannelSums& SumsForMode(const THistStats& stats, int32_t mode) {
  switch (mode) {
    case nmRed: return stats.Red;
    case nmGreen: return stats.Green;
    case nmGray: return stats.Gray;
    case nmSat: return stats.Sat;
    default: return stats.Blue;
  }
}

// Entry i = Trunc(mean + deviation · (i - m) / d), limited to 0..255; entry 0 stays.
void FillNormalMap(TToneMap& map, int32_t mean, int32_t deviation, const TChannelSums& sums, long double count) {
  // For example, with targets mean 128 and deviation 40, measured m = 100 and d = 20: level 110
  // maps to 128 + 40·10/20 = 148, level 50 to 28, and level 20 to -32, which is clamped to 0.
  const long double m = StatsMean(sums, count);
  long double d = StatsDeviation(sums, count);
  // A flat channel has zero deviation; 1 is used instead, so the division stays defined and the
  // map becomes very steep.
  if (d == 0) d = 1;
  for (int32_t i = 1; i < 256; ++i) {
    const long double x = std::clamp<long double>(mean + deviation * (i - m) / d, 0, 255);
    map[i] = static_cast<uint8_t>(Trunc(static_cast<double>(x)));
  }
}

void ApplyForMode(TBitmap& bitmap, const TToneMaps& maps, int32_t mode) {
  // Gray goes through the luminance filter, saturation through the saturation filter, and any
  // other mode through the per-channel colour maps.
  if (mode == nmGray)
    LuminanceFilterBitmap(bitmap, maps);
  else if (mode == nmSat)
    SaturationFilterBitmap(bitmap, maps);
  else
    ColorFilterBitmap(bitmap, maps);
}

void MeasureWithStats(const TBitmap& bitmap, TCorrectionState& state, bool withSat) {
  DoCalcHistogram(bitmap, withSat, false, state.Hist, &state.Stats);
}

// An index outside 0..359 counts as empty. A bin is occupied only when its count is above 48, so a
// few stray pixels do not mark a level.
bool Occupied(const THistogram& hist, int32_t i) { return i >= 0 && i < 360 && hist[static_cast<size_t>(i)] > 48; }

// DoNormalize of red, green and blue in turn, on statistics measured once, to the
// targets given: as each call changes its own channel only, one pass with the three maps
// gives the pixels of the three passes. Params and maps are left as the last call leaves
// them.
void NormalizeEachChannel(TBitmap& bitmap, TCorrectionState& state, const std::array<int32_t, 3>& means,
                          const std::array<int32_t, 3>& deviations) {
  // An empty picture's count is raised to 1 before the mean and deviation are divided by it.
  if (state.Stats.PixelCount <= 0) state.Stats.PixelCount = 1;
  // The three maps are built in a reset copy. Only the blue map goes back into state.Maps, the
  // same as a final DoNormalize on blue would leave.
  TToneMaps all = state.Maps;
  ResetMaps(all);
  for (int32_t ch = 0; ch < 3; ++ch)
    FillNormalMap(ChannelMap(all, ch), std::clamp(means[ch], 1, 255), std::clamp(deviations[ch], 1, 255),
                  SumsForMode(state.Stats, ch), state.Stats.PixelCount);
  ColorFilterBitmap(bitmap, all);
  state.Param1 = std::clamp(means[2], 1, 255);
  state.Param2 = std::clamp(deviations[2], 1, 255);
  ResetMaps(state.Maps);
  state.Maps.BlueMap = all.BlueMap;
}

}  // namespace

void DoNormalize(TBitmap& bitmap, TCorrectionState& state, int32_t mode) {
  ResetMaps(state.Maps);
  state.Param1 = std::clamp(state.Param1, 1, 255);
  state.Param2 = std::clamp(state.Param2, 1, 255);
  if (state.Stats.PixelCount <= 0) state.Stats.PixelCount = 1;
  // Gray and saturation both use map 1; a colour mode uses its own map.
  const int32_t ch = mode == nmGray || mode == nmSat ? 1 : mode;
  FillNormalMap(ChannelMap(state.Maps, ch), state.Param1, state.Param2, SumsForMode(state.Stats, mode),
                state.Stats.PixelCount);
  ApplyForMode(bitmap, state.Maps, mode);
}

void DoNormalizeRGB(TBitmap& bitmap, TCorrectionState& state) {
  ResetMaps(state.Maps);
  const TConformData& c = state.ConformData;
  const struct {
    int32_t mean, deviation;
    const TChannelSums& sums;
  } channels[] = {{c.RedMean, c.RedDeviation, state.Stats.Red},
                  {c.GreenMean, c.GreenDeviation, state.Stats.Green},
                  {c.BlueMean, c.BlueDeviation, state.Stats.Blue}};
  for (int32_t ch = 0; ch < 3; ++ch)
    FillNormalMap(ChannelMap(state.Maps, ch), std::clamp(channels[ch].mean, 1, 255),
                  std::clamp(channels[ch].deviation, 1, 255), channels[ch].sums, state.Stats.PixelCount);
  ColorFilterBitmap(bitmap, state.Maps);
}

void DoReference(TBitmap& bitmap, TCorrectionState& state, bool saturationMode) {
  ResetMaps(state.Maps);
  MeasureWithStats(bitmap, state, saturationMode);
  const TChannelSums& sums = saturationMode ? state.Stats.Sat : state.Stats.Gray;
  const int32_t mean = IntMean(sums.Sum, state.Stats.PixelCount);
  const int32_t deviation = IntDeviation(sums.Sum, sums.SumOfSquares, state.Stats.PixelCount);
  // All three channels are normalised to the one gray or saturation mean and deviation. For
  // example, a gray mean of 120 and deviation of 50 sends each channel to 120 and 50, which
  // removes a colour cast.
  NormalizeEachChannel(bitmap, state, {mean, mean, mean}, {deviation, deviation, deviation});
}

// The integer means and deviations of red, green and blue, measured now.
struct TRgbLevels {
  std::array<int32_t, 3> Means{}, Deviations{};
};
TRgbLevels MeasureRgbLevels(const TBitmap& bitmap, TCorrectionState& state) {
  MeasureWithStats(bitmap, state, false);
  const THistStats& s = state.Stats;
  const std::array<const TChannelSums*, 3> sums = {&s.Red, &s.Green, &s.Blue};
  TRgbLevels l;
  for (size_t c = 0; c < 3; ++c) {
    l.Means[c] = IntMean(sums[c]->Sum, s.PixelCount);
    l.Deviations[c] = IntDeviation(sums[c]->Sum, sums[c]->SumOfSquares, s.PixelCount);
  }
  return l;
}

void DoWhiteBalanceShift(TBitmap& bitmap, TCorrectionState& state, int32_t red, int32_t green, int32_t blue) {
  const TRgbLevels l = MeasureRgbLevels(bitmap, state);
  // Each channel's mean moves by its own offset while its deviation stays as measured. For
  // example, a red mean of 110 with red = +10 is sent to 120.
  NormalizeEachChannel(bitmap, state, {l.Means[0] + red, l.Means[1] + green, l.Means[2] + blue}, l.Deviations);
}

void DoRemapRGB(TBitmap& bitmap, TCorrectionState& state, int32_t red, int32_t green, int32_t blue) {
  const TRgbLevels l = MeasureRgbLevels(bitmap, state);
  NormalizeEachChannel(bitmap, state, {red, green, blue}, l.Deviations);
  // These overwrite the Params that NormalizeEachChannel set and report each channel's shift from
  // its measured mean. For example, a red target of 128 against a measured 118 gives Param1 = 10.
  state.Param1 = red - l.Means[0];
  state.Param2 = green - l.Means[1];
  state.Param3 = blue - l.Means[2];
}

void DoMapChannel(TBitmap& bitmap, TCorrectionState& state, int32_t mode, int32_t dMean, int32_t dDeviation) {
  MeasureWithStats(bitmap, state, mode == nmSat);
  const TChannelSums& sums = SumsForMode(state.Stats, mode);
  state.Param1 = IntMean(sums.Sum, state.Stats.PixelCount) + dMean;
  // The measured values plus the offsets become DoNormalize's targets, which it then clamps to
  // 1..255.
  state.Param2 = IntDeviation(sums.Sum, sums.SumOfSquares, state.Stats.PixelCount) + dDeviation;
  DoNormalize(bitmap, state, mode);
}

void DoMapEqual(TBitmap& bitmap, TCorrectionState& state, int32_t mean, int32_t deviation, int32_t percent) {
  // With percent 0, no copy and no blend are made. Otherwise the duplicate is overwritten with the
  // starting picture, which is then mixed back in at percent.
  if (percent != 0) state.DuplicateBitmap.Assign(bitmap);
  MeasureWithStats(bitmap, state, false);
  NormalizeEachChannel(bitmap, state, {mean, mean, mean}, {deviation, deviation, deviation});
  if (percent != 0) DoAverageBitmap(bitmap, state.DuplicateBitmap, percent);
}

TEndPoints HistogramEndPoints(const THistogram& hist, bool saturation) {
  TEndPoints e;
  // Low is the first i where bins i..i+3 are all occupied; High is the last n where n..n-3 are.
  // For example, occupied bins 10..13 give Low 10. When no run is found, the TEndPoints default
  // stays. The saturation scan covers Low 0..250 and High 255 down to 4.
  const auto run = [&hist](int32_t i, int32_t step) {
    for (int32_t k = 0; k < 4; ++k)
      if (!Occupied(hist, i + k * step)) return false;
    return true;
  };
  for (int32_t i = 0; i <= (saturation ? 250 : 255); ++i)
    if (run(i, 1)) {
      e.Low = i;
      break;
    }
  for (int32_t n = 255; n >= (saturation ? 4 : 0); --n)
    if (run(n, -1)) {
      e.High = n;
      break;
    }
  // A High of 254 is moved up to 255.
  if (e.High == 254) e.High = 255;
  return e;
}

void DoEqualize(TBitmap& bitmap, TCorrectionState& state, int32_t method) {
  const bool saturation = method == kEqualizeSaturation;
  if (saturation) {
    ResetMaps(state.Maps);
    MeasureWithStats(bitmap, state, true);
  } else {
    // Only the non-saturation methods skip the statistics and measure the histogram alone.
    DoCalcHistogram(bitmap, false, false, state.Hist);
  }
  const TEndPoints e = HistogramEndPoints(saturation ? state.Hist.HistSat : state.Hist.HistGray, saturation);
  state.Param1 = e.Low;
  state.Param2 = e.High;
  if (method == kEqualizeLighting) {
    SetStretchLUT(state.Maps, e.Low, e.High, 1);
    LuminanceFilterBitmap(bitmap, state.Maps);
  } else if (saturation) {
    SetStretchLUT(state.Maps, e.Low, e.High, 1);
    SetGammaLUT(state.Maps, 100, 2, false);
    SaturationFilterBitmap(bitmap, state.Maps);
  } else {
    for (int32_t ch = 0; ch < 3; ++ch) SetStretchLUT(state.Maps, e.Low, e.High, ch);
    ColorFilterBitmap(bitmap, state.Maps);
  }
}

void DoOptimize(TBitmap& bitmap, TCorrectionState& state) {
  THistStats& st = state.Stats;
  std::array<int32_t, 3> means{}, deviations{};
  for (int32_t ch = 0; ch < 3; ++ch) {
    const TChannelSums& sums = SumsForMode(st, ch);
    // HighSum and HighSumOfSquares take each channel's sums in turn, so after the loop they hold
    // blue's.
    st.HighSum = sums.Sum;
    st.HighSumOfSquares = sums.SumOfSquares;
    const long double m = StatsMean(sums, st.PixelCount);
    const long double s = StatsDeviation(sums, st.PixelCount);
    // e grows by one a step, so this ends within 255 steps.
    long double c = 0, e = 0;
    // For example, with m = 128 and s = 40, f first reaches 127 or more at e = 59, c = 29 (f =
    // 128). That gives a target mean of 157 and a deviation of 99.
    for (;;) {
      const long double f = c + s + e;
      if (!(m + f < 255 && m - f > 1)) break;
      c = e / 2;
      e += 1;
    }
    means[ch] = static_cast<int32_t>(Round(static_cast<double>(m + c)));
    deviations[ch] = static_cast<int32_t>(Round(static_cast<double>(s + e)));
  }
  NormalizeEachChannel(bitmap, state, means, deviations);
}

void ZeroMap(TBitmap& bitmap, TCorrectionState& state) {
  DoCalcHistogram(bitmap, false, false, state.Hist);
  const THistogram* hists[] = {&state.Hist.HistRed, &state.Hist.HistGreen, &state.Hist.HistBlue};
  for (int32_t ch = 0; ch < 3; ++ch) {
    TToneMap& map = ChannelMap(state.Maps, ch);
    int32_t below = 0;
    for (size_t i = 0; i < 256; ++i) {
      // Each entry counts the occupied levels below it. With only levels 10, 20 and 30 in use,
      // they map to 0, 1 and 2, which packs the used levels together at the bottom.
      map[i] = static_cast<uint8_t>(below);
      if ((*hists[ch])[i] > 0) ++below;
    }
  }
  ColorFilterBitmap(bitmap, state.Maps);
}

void CenterPeaks(TBitmap& bitmap, TCorrectionState& state) {
  DoCalcHistogram(bitmap, true, false, state.Hist);
  const THistogram* hists[] = {&state.Hist.HistRed, &state.Hist.HistGreen, &state.Hist.HistBlue};
  int32_t top[3] = {};
  for (int32_t ch = 0; ch < 3; ++ch) {
    const THistogram& h = *hists[ch];
    // The top is the highest level, from 254 down, whose count is above 4 and below the count of
    // the level beneath it. It stays 0 if there is none.
    for (int32_t n = 254; n >= 1; --n)
      if (h[n] > 4 && h[n] < h[n - 1]) {
        top[ch] = n;
        break;
      }
  }
  int32_t shift[3] = {};
  // Each pass narrows the search window by 8 on each side, from 16..240 down to 88..168. A
  // channel's peak is the centre of its largest three-bin sum. For example, peaks of 100, 120 and
  // 110 give shifts of 20, 0 and 10.
  for (int32_t lo = 16, hi = 240; lo < 96; lo += 8, hi -= 8) {
    int32_t peak[3] = {};
    for (int32_t ch = 0; ch < 3; ++ch) {
      const THistogram& h = *hists[ch];
      int64_t best = -1;
      for (int32_t j = lo; j <= hi; ++j) {
        const int64_t sum = int64_t{h[j - 1]} + h[j] + h[j + 1];
        if (sum > best) best = sum, peak[ch] = j;
      }
    }
    const int32_t highest = std::max({peak[0], peak[1], peak[2]});
    bool fits = true;
    for (int32_t ch = 0; ch < 3; ++ch) {
      shift[ch] = highest - peak[ch];
      fits = fits && top[ch] + shift[ch] < 256;
    }
    // Stops at the first window where every shifted top stays below 256. Otherwise the last
    // window's shifts are kept and clipped below.
    if (fits) break;
  }
  for (int32_t ch = 0; ch < 3; ++ch) {
    if (top[ch] + shift[ch] >= 256) shift[ch] = 255 - top[ch];
    SetShiftLUT(state.Maps, shift[ch], ch);
  }
  ColorFilterBitmap(bitmap, state.Maps);
}

TConformData MeasureConformData(const TBitmap& bitmap, TCorrectionState& state) {
  ResetMaps(state.Maps);
  MeasureWithStats(bitmap, state, true);
  const THistStats& st = state.Stats;
  const auto mean = [&st](const TChannelSums& c) { return IntMean(c.Sum, st.PixelCount); };
  const auto dev = [&st](const TChannelSums& c) { return IntDeviation(c.Sum, c.SumOfSquares, st.PixelCount); };
  // The values are positional, so their order has to match TConformData's fields: red, green,
  // blue, gray, then saturation, each as mean then deviation.
  return {mean(st.Red), dev(st.Red),   mean(st.Green), dev(st.Green), mean(st.Blue),
          dev(st.Blue), mean(st.Gray), dev(st.Gray),   mean(st.Sat),  dev(st.Sat)};
}

std::vector<std::string> ConformInfoLines(const TConformData& d) {
  const auto line = [](const char* key, int32_t mean, int32_t dev) {
    // For example, red mean 120 and deviation 45 give ">CONFORM_RED=120,45".
    return std::string(">CONFORM_") + key + "=" + std::to_string(mean) + "," + std::to_string(dev);
  };
  return {line("RED", d.RedMean, d.RedDeviation), line("GRN", d.GreenMean, d.GreenDeviation),
          line("BLU", d.BlueMean, d.BlueDeviation), line("LIT", d.GrayMean, d.GrayDeviation),
          line("SAT", d.SatMean, d.SatDeviation)};
}

void UseConformData(TBitmap& bitmap, TCorrectionState& state) {
  ResetMaps(state.Maps);
  MeasureWithStats(bitmap, state, false);
  // Each channel is normalised to the means and deviations stored in ConformData, using statistics
  // measured just before.
  DoNormalizeRGB(bitmap, state);
}

void ConformSaturation(TBitmap& bitmap, TCorrectionState& state) {
  ResetMaps(state.Maps);
  MeasureWithStats(bitmap, state, true);
  state.Param1 = state.ConformData.SatMean;
  state.Param2 = state.ConformData.SatDeviation;
  DoNormalize(bitmap, state, nmSat);
}

void NormalizeToHighest(TBitmap& bitmap, TCorrectionState& state) {
  ResetMaps(state.Maps);
  MeasureWithStats(bitmap, state, false);
  const THistStats& st = state.Stats;
  // The targets come from HighSum and HighSumOfSquares as they stand after measuring, and all
  // three channels are normalised to them.
  const int32_t mean = IntMean(st.HighSum, st.PixelCount);
  const int32_t deviation = IntDeviation(st.HighSum, st.HighSumOfSquares, st.PixelCount);
  NormalizeEachChannel(bitmap, state, {mean, mean, mean}, {deviation, deviation, deviation});
}

}  // namespace kelvra
