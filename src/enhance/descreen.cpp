/*
 * Applies one of three fixed 5x5 kernels per channel to a 24-bit picture, reading a copy taken
 * before the pass. Each written row receives its five source rows and the byte range of pixels 2
 * to w - 3. The divide always goes through TByteDivisor's multiply, since the divisors 21 and 31
 * fall inside its fast range.
 */
#include "enhance/descreen.h"

namespace kelvra {

namespace {

// Each divisor equals its kernel's weight sum (3 + 4 + 7 + 4 + 3 = 21 for the first), so a flat
// area keeps its level. The last kernel is not left-right symmetric.
constexpr TDescreenKernel kKernels[] = {
    {{{{0, 1, 1, 1, 0}, {0, 1, 2, 1, 0}, {0, 2, 3, 2, 0}, {0, 1, 2, 1, 0}, {0, 1, 1, 1, 0}}}, 21},
    {{{{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 2, 3, 2, 1}, {1, 1, 2, 1, 1}, {1, 1, 1, 1, 1}}}, 31},
    {{{{1, 1, 2, 1, 1}, {1, 3, 0, 1, 1}, {2, 0, 3, 0, 2}, {1, 3, 0, 1, 1}, {1, 1, 2, 1, 1}}}, 31},
};

__attribute__((target_clones("avx2", "default"))) void DescreenRow(const uint8_t* const* rows, uint8_t* __restrict out,
                                                                   size_t first, size_t end,
                                                                   const TDescreenKernel& k, const TByteDivisor divide) {
  int32_t w[5][5];
  const uint8_t* r[5];
  for (int y = 0; y < 5; ++y) {
    r[y] = rows[y];
    for (int x = 0; x < 5; ++x) w[y][x] = k.Weights[y][x];
  }
  const int32_t limit = divide.Limit;
  const uint32_t reciprocal = divide.Reciprocal;
  // The weights are non-negative, so only the upper limit needs clamping: a flat 100 gives s =
  // 2100 under level 0, and the multiply turns that back into 100.
  for (size_t i = first; i < end; ++i) {
    int32_t s = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) s += w[y][x] * r[y][i + 3 * x - 6];
    out[i] = static_cast<uint8_t>((static_cast<uint32_t>(std::min(s, limit)) * reciprocal) >> 23);
  }
}

}  // namespace

const TDescreenKernel& DescreenKernel(int32_t level) { return kKernels[std::clamp(level, 0, 2)]; }

void DeScreen5x5(TBitmap& bitmap, int32_t level, const TRowProgress* progress) {
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Smaller pictures have no row in 2..h - 4 or no pixel in 2..w - 3.
  if (w < 5 || h < 6) return;
  const TDescreenKernel& kernel = DescreenKernel(level);
  const TByteDivisor divide(kernel.Divisor);
  const TSourceCopy source(bitmap);
  ForEachFilterRow(bitmap, 2, h - 4, progress, [&](int32_t y) {
    const uint8_t* rows[5];
    for (int32_t k = 0; k < 5; ++k) rows[k] = source.Row(y - 2 + k);
    DescreenRow(rows, bitmap.ScanLine(y), 6, 3 * static_cast<size_t>(w - 2), kernel, divide);
  });
}

}  // namespace kelvra
