/*
 * Builds the 3x3 kernels of the filter family and runs them over a 24-bit picture. Spatial3x3
 * copies the picture first, turns the column-by-column kernel into row-major weights and hands
 * each written row, with its three source rows, to one of two row loops. The fast loop divides
 * through TByteDivisor's multiply and serves divisors 1..180; the plain loop divides with C++
 * truncation and then clamps. The named filters all divide by the kernel's own sum, which is
 * positive for every kernel built here.
 */
#include "enhance/convolve3x3.h"

#include <numeric>

namespace kelvra {

namespace {

// Bytes starts at byte 3 because pixel 0 is the left border; the loops read offsets i - 3 and i +
// 3, the same channel of the left and right neighbours.
struct TRowTaps {
  const uint8_t* Rows[3];  // source rows above, at and below the written row
  uint8_t* Out;
  size_t Bytes;  // bytes written, from byte 3 of the row
};

// The weights in row-major order: w[r][c] with r the row offset + 1, c the column offset + 1.
using TWeights = std::array<std::array<int32_t, 3>, 3>;

// Clamping s to 0..Limit before the multiply turns negative sums into 0 and sums of 256 x divisor
// or more into 255, and keeps the product inside 32 bits; Spatial3x3 calls this only when
// divide.Fast holds.
__attribute__((target_clones("avx2", "default"))) void ConvolveRowFast(const TRowTaps& t, const TWeights& w,
                                                                       const TByteDivisor divide) {
  // Locals, so the byte stores cannot be taken to change them and the loop vectorizes.
  const uint8_t* __restrict a = t.Rows[0];
  const uint8_t* __restrict b = t.Rows[1];
  const uint8_t* __restrict c = t.Rows[2];
  uint8_t* __restrict out = t.Out;
  const int32_t a0 = w[0][0], a1 = w[0][1], a2 = w[0][2], b0 = w[1][0], b1 = w[1][1], b2 = w[1][2], c0 = w[2][0],
                c1 = w[2][1], c2 = w[2][2];
  const int32_t limit = divide.Limit;
  const uint32_t reciprocal = divide.Reciprocal;
  const size_t end = t.Bytes + 3;
  for (size_t i = 3; i < end; ++i) {
    const int32_t s = a0 * a[i - 3] + a1 * a[i] + a2 * a[i + 3] + b0 * b[i - 3] + b1 * b[i] + b2 * b[i + 3] +
                      c0 * c[i - 3] + c1 * c[i] + c2 * c[i + 3];
    const int32_t clamped = s < 0 ? 0 : s > limit ? limit : s;
    out[i] = static_cast<uint8_t>((static_cast<uint32_t>(clamped) * reciprocal) >> 23);
  }
}

// Serves the divisors the multiply cannot, such as the DeFocus level 1000 sum of 532. C++ division
// truncates towards zero, so a sum of -5 over 4 gives -1 before ToByte makes it 0.
void ConvolveRowPlain(const TRowTaps& t, const TWeights& w, int32_t divisor) {
  for (size_t i = 3; i < t.Bytes + 3; ++i) {
    int32_t s = 0;
    for (int r = 0; r < 3; ++r)
      s += w[r][0] * t.Rows[r][i - 3] + w[r][1] * t.Rows[r][i] + w[r][2] * t.Rows[r][i + 3];
    t.Out[i] = ToByte(s / divisor);
  }
}

}  // namespace

int32_t SpatialKernel::Sum() const { return std::accumulate(Weights.begin(), Weights.end(), 0); }

SpatialKernel SymmetricKernel(int16_t corner, int16_t edge, int16_t centre) {
  return {{corner, edge, corner, edge, centre, edge, corner, edge, corner}};
}

SpatialKernel MeanRemovalKernel(int32_t strength) {
  // Every weight is -1 except the centre, so the divisor is 9 - a: strength 2 gives centre 15 and
  // divisor 7.
  return SymmetricKernel(-1, -1, static_cast<int16_t>(17 - std::clamp(strength, 1, 5)));
}

SpatialKernel HighPassMediumKernel(int32_t strength) {
  // The divisor is 5 - a after clamping: strength 1 gives centre 8 and divisor 4.
  return SymmetricKernel(0, -1, static_cast<int16_t>(9 - std::clamp(strength, 1, 3)));
}

// The sum is 4 - 8 + 8 = 4.
SpatialKernel HighPassLightKernel() { return SymmetricKernel(1, -2, 8); }

SpatialKernel SoftenKernel(int32_t type) {
  switch (std::clamp(type, 1, 10)) {
    case 8: return SymmetricKernel(10, 15, 20);
    case 9: return SymmetricKernel(12, 14, 16);
    case 10: return SymmetricKernel(13, 14, 15);
    default: {
      // The sum is 12 plus the centre: type 1 divides by 44, type 7 by 15.
      constexpr int16_t kCentres[] = {32, 16, 8, 6, 5, 4, 3};
      return SymmetricKernel(1, 2, kCentres[std::clamp(type, 1, 7) - 1]);
    }
  }
}

SpatialKernel DeFocusKernel(int32_t level) {
  // d is the largest of 1..12 with 25 d <= level (1 below 50). c then grows from d squared until
  // 100 c / (4 d) reaches level. Level 100 gives d 4, c 16 and sum 36; level 1000 gives d 12, c
  // 480 and sum 532.
  int32_t d = 12;
  while (d > 1 && 25 * d > level) --d;
  int32_t c = d * d;
  while ((100 * c) / (4 * d) < level) ++c;
  return SymmetricKernel(1, static_cast<int16_t>(d), static_cast<int16_t>(c));
}

void Spatial3x3(TBitmap& bitmap, const SpatialKernel& kernel, int32_t divisor, const TRowProgress* progress) {
  if (divisor == 0) throw std::invalid_argument("The kernel's divisor must not be 0");
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // With fewer than three columns or four rows, the written ranges 1..w - 2 and 1..h - 3 hold no
  // pixel.
  if (w < 3 || h < 4) return;
  TWeights weights{};
  // SpatialKernel stores its weights column by column, so the indices are swapped; this matters
  // only for kernels that are not symmetric.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) weights[row][col] = kernel.Weights[col * 3 + row];
  // The copy is taken before any row is written, so every row reads unfiltered neighbours and the
  // bands may run in any order.
  const TSourceCopy source(bitmap);
  const size_t bytes = static_cast<size_t>(w - 2) * 3;
  const TByteDivisor divide(divisor);
  ForEachFilterRow(bitmap, 1, h - 3, progress, [&](int32_t y) {
    const TRowTaps taps{{source.Row(y - 1), source.Row(y), source.Row(y + 1)}, bitmap.ScanLine(y), bytes};
    if (divide.Fast)
      ConvolveRowFast(taps, weights, divide);
    else
      ConvolveRowPlain(taps, weights, divisor);
  });
}

namespace {

void ApplyKernel(TBitmap& bitmap, const SpatialKernel& kernel, const TRowProgress* progress) {
  Spatial3x3(bitmap, kernel, kernel.Sum(), progress);
}

}  // namespace

void MeanRemoval(TBitmap& b, int32_t strength, const TRowProgress* p) { ApplyKernel(b, MeanRemovalKernel(strength), p); }
void HighPassMedium(TBitmap& b, int32_t strength, const TRowProgress* p) {
  ApplyKernel(b, HighPassMediumKernel(strength), p);
}
void HighPassLight(TBitmap& b, const TRowProgress* p) { ApplyKernel(b, HighPassLightKernel(), p); }
// Divided by the kernel's own sum, so a flat picture stays flat for every type.
void Soften(TBitmap& b, int32_t type, const TRowProgress* p) { ApplyKernel(b, SoftenKernel(type), p); }
void DeFocus(TBitmap& b, int32_t level, const TRowProgress* p) { ApplyKernel(b, DeFocusKernel(level), p); }

}  // namespace kelvra
