/*
 * Blends 2x2 blocks of a 24-bit picture in place, reading from a copy taken first. Each row pair
 * goes to BlendPair, which computes one value per byte position from a pixel and its left
 * neighbour in both source rows, and stores that value in both output rows.
 */
#include "enhance/demosaic.h"

namespace kelvra {

namespace {

__attribute__((target_clones("avx2", "default"))) void BlendPair(const uint8_t* __restrict top, const uint8_t* __restrict bottom,
                                                                 uint8_t* __restrict outTop, uint8_t* __restrict outBottom, size_t bytes,
                                                                 int32_t wTL, int32_t wBL) {
  // Mirroring the weights gives either 2, 1, 1, 2 or 1, 2, 2, 1, both summing to 6.
  const int32_t wTR = wBL, wBR = wTL;
  for (size_t j = 0; j < bytes; ++j) {
    // Largest sum 6 * 255; (s * 10923) >> 16 equals s div 6 below 3 * 2^15.
    const int32_t s = wTL * top[j] + wBL * bottom[j] + wTR * top[j + 3] + wBR * bottom[j + 3];
    const uint8_t v = static_cast<uint8_t>((s * 10923) >> 16);
    outTop[j + 3] = v;
    outBottom[j + 3] = v;
  }
}

}  // namespace

void DeMosaic2x2(TBitmap& bitmap, bool diagonal, const TRowProgress* progress) {
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w < 2 || h < 4) return;
  const TSourceCopy source(bitmap);
  // Byte j reads pixel j / 3 and the pixel to its right and writes the right one, so pixel 0 of
  // each row is never written.
  const size_t bytes = 3 * static_cast<size_t>(w) - 3;
  // Example: h = 10 gives 4 pairs, with first rows 0, 2, 4 and 6.
  const int32_t pairs = (h - 3 + 1) / 2;  // first rows 0, 2, ... below h - 3
  // The pair index, not a row number, passes through ForEachFilterRow, so each pair runs once, in
  // the band whose range holds that index.
  ForEachFilterRow(bitmap, 0, pairs - 1, progress, [&](int32_t pair) {
    const int32_t r = 2 * pair;
    BlendPair(source.Row(r), source.Row(r + 1), bitmap.ScanLine(r), bitmap.ScanLine(r + 1), bytes, diagonal ? 1 : 2,
              diagonal ? 2 : 1);
  });
}

}  // namespace kelvra
