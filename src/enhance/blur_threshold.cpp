/*
 * Runs the thresholded 3x3 box average. Each output row is computed from three rows of an
 * untouched copy of the picture, so a byte already written never feeds a neighbour's sum. BoxRow
 * handles one row, and GaussianBlur3x3 checks the arguments and walks the rows.
 */
#include "enhance/blur_threshold.h"

#include <cstdlib>

namespace kelvra {

namespace {

struct TBoxRow {
  const uint8_t* Rows[3];
  uint8_t* Out;
  size_t Bytes;
};

// An AVX2 and a default version are built and one is chosen at run time. Bytes i and i ± 3 are the
// same channel of neighbouring pixels, so starting at 3 skips pixel 0 and ending at Bytes + 3
// stops before the last pixel. Example with the centre counted and divisor 9: a centre of 200 and
// eight neighbours of 100 give s = 1000 and v = 111, and the change of 89 is written only when
// threshold is below 89.
__attribute__((target_clones("avx2", "default"))) void BoxRow(const TBoxRow& t, int32_t threshold, int32_t centreWeight,
                                                              const TByteDivisor divide) {
  const uint8_t* __restrict a = t.Rows[0];
  const uint8_t* __restrict b = t.Rows[1];
  const uint8_t* __restrict c = t.Rows[2];
  uint8_t* __restrict out = t.Out;
  const uint32_t reciprocal = divide.Reciprocal;
  const int32_t limit = divide.Limit;
  const size_t end = t.Bytes + 3;
  for (size_t i = 3; i < end; ++i) {
    const int32_t s = a[i - 3] + a[i] + a[i + 3] + b[i - 3] + centreWeight * b[i] + b[i + 3] + c[i - 3] + c[i] + c[i + 3];
    const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(std::min(s, limit)) * reciprocal) >> 23);
    const int32_t old = b[i];
    const int32_t change = old > v ? old - v : v - old;
    out[i] = static_cast<uint8_t>(change > threshold ? v : old);
  }
}

}  // namespace

void GaussianBlur3x3(TBitmap& bitmap, int32_t threshold, bool excludeCentre, int32_t divisor,
                     const TRowProgress* progress) {
  if (divisor < 1 || divisor > 180) throw std::invalid_argument("The divisor must lie in 1..180");
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Smaller pictures have no interior pixel (w < 3) or no row in 1..h - 3 (h < 4), so they are
  // left as they are.
  if (w < 3 || h < 4) return;
  const TSourceCopy source(bitmap);
  const TByteDivisor divide(divisor);
  const size_t bytes = static_cast<size_t>(w - 2) * 3;
  ForEachFilterRow(bitmap, 1, h - 3, progress, [&](int32_t y) {
    BoxRow({{source.Row(y - 1), source.Row(y), source.Row(y + 1)}, bitmap.ScanLine(y), bytes}, threshold,
           excludeCentre ? 0 : 1, divide);
  });
}

}  // namespace kelvra
