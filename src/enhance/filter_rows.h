// What the neighbourhood filters share: the source copy they read, the band of rows they
// write, the row progress with its stop, and the byte limit.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "enhance/pixel_walk.h"
#include "imaging/bitmap.h"
#include "platform/large_buffer.h"

namespace kelvra {

// Told the percentage of rows done, once per row of the caller's band; false stops the
// pass, which then throws EFilterStopped (the caller's undo copy restores the picture).
using TRowProgress = std::function<bool(int32_t percent)>;

struct EFilterStopped : std::runtime_error {
  EFilterStopped() : std::runtime_error("Stopped.") {}
};

// A buffer for a copy of the picture whose pages are present before it is filled (first
// touches cost more than the filter), handed on to the next pass when done.
class TPassBuffer {
 public:
  explicit TPassBuffer(size_t bytes) : data_(ReserveLargeBuffer(bytes)) { data_.resize(bytes); }
  ~TPassBuffer() { KeepSpareBuffer(std::move(data_)); }
  TPassBuffer(const TPassBuffer&) = delete;
  TPassBuffer& operator=(const TPassBuffer&) = delete;
  uint8_t* Data() { return data_.data(); }
  const uint8_t* Data() const { return data_.data(); }

 private:
  std::vector<uint8_t> data_;
};

// The picture as it was when the pass began: results never feed back into the pass.
class TSourceCopy {
 public:
  explicit TSourceCopy(const TBitmap& bitmap)
      : data_(bitmap.Store().Data.size()), stride_(bitmap.Store().Stride), height_(bitmap.Height()) {
    std::copy(bitmap.Store().Data.begin(), bitmap.Store().Data.end(), data_.Data());
  }
  const uint8_t* Row(int32_t y) const { return data_.Data() + static_cast<size_t>(height_ - 1 - y) * stride_; }

 private:
  TPassBuffer data_;
  size_t stride_;
  int32_t height_;
};

inline uint8_t ToByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// s div d limited to 0..255 through a multiply, which vector code can do: for
// 0 <= s < 256 * d with d at most 180, (s * ceil(2^23 / d)) >> 23 equals s div d and stays
// inside 32 bits. Larger divisors are not Fast; callers divide those plainly.
struct TByteDivisor {
  explicit TByteDivisor(int32_t d)
      : Fast(d > 0 && d <= 180),
        Reciprocal(Fast ? ((1u << 23) + static_cast<uint32_t>(d) - 1) / static_cast<uint32_t>(d) : 0),
        Limit(256 * d - 1) {}
  bool Fast;
  uint32_t Reciprocal;
  int32_t Limit;
  uint8_t operator()(int32_t s) const {
    return static_cast<uint8_t>((static_cast<uint32_t>(std::clamp(s, 0, Limit)) * Reciprocal) >> 23);
  }
};

// Calls row(y) for y from first to last (inclusive) in bands across the cores. Each row
// written depends on the source copy alone, so bands give the same result as one pass.
template <typename Row>
void ForEachFilterRow(TBitmap& target, int32_t first, int32_t last, const TRowProgress* progress, Row row) {
  RequireTwentyFourBits(target);
  if (first > last) return;
  std::atomic<bool> stop{false};
  ForEachRowBand(target, [&](int32_t bandFirst, int32_t count) {
    const int32_t from = std::max(first, bandFirst);
    const int32_t to = std::min(last, bandFirst + count - 1);
    // The caller's own band (the one at the top) reports; the others only look at the stop.
    const bool reports = progress != nullptr && *progress && bandFirst == 0;
    for (int32_t y = from; y <= to; ++y) {
      if (stop.load(std::memory_order_relaxed)) return;
      row(y);
      if (reports && !(*progress)(static_cast<int32_t>(int64_t{y - from + 1} * 100 / (to - from + 1))))
        stop.store(true, std::memory_order_relaxed);
    }
  });
  if (stop.load()) throw EFilterStopped();
}

}  // namespace kelvra
