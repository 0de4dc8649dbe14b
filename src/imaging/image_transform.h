// Operations that change a whole TDibGraphic, with progress reports.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/dib_graphic.h"

namespace kelvra {

class TImageTransform {
 public:
  using TProgressEvent = std::function<void(int percent)>;

  virtual ~TImageTransform() = default;

  virtual const char* ClassName() const { return "TImageTransform"; }

  // In place: ApplyOnDest into a temporary picture, then the picture takes the result.
  virtual void Apply(TDibGraphic& picture);
  // Raises "Method %s not implemented for %s class" in the base class.
  virtual void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest);

  TProgressEvent OnProgress;

 protected:
  // Reports (position - lo) * 100 div (hi - lo), kept to 0..100, when it differs from the
  // last report. An empty range (hi <= lo) counts as done: 100 once position reaches hi.
  void Progress(int64_t position, int64_t lo, int64_t hi);

 private:
  int lastPercent_ = -1;
};

// The negative: grey and black-and-white pictures have every stored byte complemented
// (their ordered palettes make that the negative), true colour has each channel
// complemented, and the colour palette formats keep their pixels and get a
// complemented palette.
class TNegativeTransform : public TImageTransform {
 public:
  const char* ClassName() const override { return "TNegativeTransform"; }

  void Apply(TDibGraphic& picture) override;
  void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
};

}  // namespace kelvra
