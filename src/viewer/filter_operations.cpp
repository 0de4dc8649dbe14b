/*
 * Implements the filter operation rows as functions that run one enhance pass on a bitmap. Each
 * one goes through Filter, where a TFilterStatus shows a status window and feeds the pass a
 * progress callback for pictures of at least kFilterStatusPixels pixels, and a null callback
 * otherwise. Several rows turn the strength argument around as 255 - a[0] before passing it on.
 */
#include "viewer/filter_operations.h"

#include <new>

#include "enhance/airbrush.h"
#include "enhance/blur_threshold.h"
#include "enhance/clean.h"
#include "enhance/convolve3x3.h"
#include "enhance/demosaic.h"
#include "enhance/descreen.h"
#include "enhance/median_shaped.h"
#include "enhance/unsharp.h"
#include "platform/dialogs.h"

namespace kelvra {

namespace {

// The status window over one long pass: the row percentage on its first bar, its Cancel
// polled whenever the percentage moves. Small pictures get no window.
class TFilterStatus {
 public:
  // The product is taken in 64 bits, so a 50000 x 50000 picture (2.5e9 pixels) cannot wrap a
  // 32-bit int.
  explicit TFilterStatus(const TBitmap& b) : shown_(int64_t{b.Width()} * b.Height() >= kFilterStatusPixels) {
    if (!shown_) return;
    ShowStatusWindow("Filtering");
    // The callback captures this, which is why copying is deleted below. It returns true while the
    // pass should go on. A repeated percentage returns true at once, so the bar and Cancel are
    // touched only when the number moves.
    progress_ = [this](int32_t percent) {
      if (percent == last_) return true;
      last_ = percent;
      SetStatusProgress(0, percent);
      return !StatusCancel();
    };
  }
  ~TFilterStatus() {
    if (shown_) CloseStatusWindow();
  }
  TFilterStatus(const TFilterStatus&) = delete;
  TFilterStatus& operator=(const TFilterStatus&) = delete;
  // Null for small pictures, so their passes run with no callback at all. The pointer is valid
  // only while this object lives.
  const TRowProgress* Progress() const { return shown_ ? &progress_ : nullptr; }

 private:
  bool shown_;
  int32_t last_ = -1;
  TRowProgress progress_;
};

// Runs pass(bitmap, progress) under the status window.
template <typename Pass>
void Filter(TBitmap& b, Pass pass) {
  // The status lives until the pass returns, and its destructor closes the window even when the
  // pass throws.
  const TFilterStatus status(b);
  pass(b, status.Progress());
}

}  // namespace

void RunDescreenLight(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  Filter(b, [](TBitmap& p, const TRowProgress* r) { Soften(p, 7, r); });
}
void RunDescreenMedium(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  Filter(b, [](TBitmap& p, const TRowProgress* r) { DeScreen5x5(p, 0, r); });
}
void RunDescreenStrong(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  Filter(b, [](TBitmap& p, const TRowProgress* r) { DeScreen5x5(p, 1, r); });
}
void RunDescreenHigh(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  Filter(b, [](TBitmap& p, const TRowProgress* r) { DeScreen5x5(p, 2, r); });
}
void RunDefocus(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  // The inversion means a[0] = 255 passes 0 and a[0] = 0 passes 255. The Gaussian, outlier and
  // unsharp rows do the same.
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { DeFocus(p, 255 - a[0], r); });
}
void RunGaussian(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { GaussianBlur3x3(p, 255 - a[0], false, 9, r); });
}
void RunOutlier(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  // The same 3x3 blur as RunGaussian, but with true and 8 in place of false and 9.
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { GaussianBlur3x3(p, 255 - a[0], true, 8, r); });
}
void RunSoften(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { Soften(p, a[0], r); });
}
void RunDespeckle(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { Median(p, a[0], 0, r); });
}
void RunUnSpot(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  // Despeckle and UnSpot call the same Median but put a[0] in different places: second argument
  // with 0 after it, or third argument after a fixed 1.
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { Median(p, 1, a[0], r); });
}
void RunMeanRemoval(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { MeanRemoval(p, a[0], r); });
}
void RunHighPassMedium(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { HighPassMedium(p, a[0], r); });
}
void RunHighPassLight(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  Filter(b, [](TBitmap& p, const TRowProgress* r) { HighPassLight(p, r); });
}
void RunUnsharpMask(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) {
    // A nonzero a[2] picks the 3x3 mask and zero picks the 5x5. a[1] goes through unchanged.
    if (a[2] != 0)
      UnSharpMask3x3(p, 255 - a[0], a[1], r);
    else
      UnSharpMask5x5(p, 255 - a[0], a[1], r);
  });
}
void RunClean(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { SharpGaussianBlur5x5(p, a[0], 0, a[1], 25, r); });
}
void RunAirbrush(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  const THlsBand hue = THlsBand::Unpack(a[0]), lightness = THlsBand::Unpack(a[1]), saturation = THlsBand::Unpack(a[2]);
  // The half-widths are written before the pass runs, so they are set even when the pass runs out
  // of memory below.
  if (env.Corrections != nullptr) {
    env.Corrections->Param1 = hue.HalfWidth;
    env.Corrections->Param2 = lightness.HalfWidth;
    env.Corrections->Param3 = saturation.HalfWidth;
  }
  // A pass that finds no memory for its copies leaves the picture as it was.
  try {
    Filter(b, [&](TBitmap& p, const TRowProgress* r) { AirBrush(p, hue, lightness, saturation, r); });
  } catch (const std::bad_alloc&) {
  }
}
void RunDepixelate(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  // A zero a[0] passes true, and any other value passes false.
  Filter(b, [&a](TBitmap& p, const TRowProgress* r) { DeMosaic2x2(p, a[0] == 0, r); });
}

}  // namespace kelvra
