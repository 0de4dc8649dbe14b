// What the automatic corrections share between their steps and keep for the run: the
// channel maps, the histograms and their statistics, the three parameters through which
// the building blocks take their arguments and leave their results, the reference
// statistics of the Conform commands, and the second picture. The picture
// document owns one; the corrections never reach a window or the document.
#pragma once

#include <cstdint>
#include <random>
#include <utility>

#include "enhance/histogram.h"
#include "enhance/tone_tables.h"
#include "imaging/bitmap.h"

namespace kelvra {

// Integer means and deviations of red, green, blue, gray and saturation.
struct TConformData {
  int32_t RedMean = 0, RedDeviation = 0;
  int32_t GreenMean = 0, GreenDeviation = 0;
  int32_t BlueMean = 0, BlueDeviation = 0;
  int32_t GrayMean = 0, GrayDeviation = 0;
  int32_t SatMean = 0, SatDeviation = 0;
  friend bool operator==(const TConformData&, const TConformData&) = default;
};

struct TCorrectionState {
  TToneMaps Maps{};
  THistograms Hist{};
  THistStats Stats{};
  // Written by DoCalcMidtones.
  long double MidMedian = 0;
  long double MidMode = 0;
  int32_t Param1 = 0, Param2 = 0, Param3 = 0;
  TConformData ConformData{};
  bool ConformTaken = false;  // "&Use Conform data" and "Conform &saturation" wait for it
  // The second picture of the two-picture commands, 24-bit when not empty. (The gamma
  // searches measure each step without writing the picture, so they keep no copy.)
  TBitmap DuplicateBitmap;
  // The random noise of the run, seeded once.
  std::mt19937 Noise{std::random_device{}()};
};

// The user's duplicate set aside while a composite correction uses DuplicateBitmap as
// working space, and put back when it ends, also by an exception.
class TKeptDuplicate {
 public:
  explicit TKeptDuplicate(TCorrectionState& state) : state_(state) { std::swap(kept_, state.DuplicateBitmap.Store()); }
  ~TKeptDuplicate() { std::swap(kept_, state_.DuplicateBitmap.Store()); }
  TKeptDuplicate(const TKeptDuplicate&) = delete;
  TKeptDuplicate& operator=(const TKeptDuplicate&) = delete;

 private:
  TCorrectionState& state_;
  PixelStore kept_;
};

}  // namespace kelvra
