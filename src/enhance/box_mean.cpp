/*
 * Computes one row of box means in two steps. The window's rows are first summed column by column
 * into columns_. Then a running sum slides along each channel, adding the column that enters and
 * dropping the one that leaves.
 */
#include "enhance/box_mean.h"

namespace kelvra {

namespace {

__attribute__((target_clones("avx2", "default"))) void SumColumns(const uint8_t* const* rows, int32_t count,
                                                                  size_t bytes, int32_t* __restrict columns) {
  for (size_t i = 0; i < bytes; ++i) columns[i] = rows[0][i];
  for (int32_t r = 1; r < count; ++r) {
    const uint8_t* __restrict row = rows[r];
    for (size_t i = 0; i < bytes; ++i) columns[i] += row[i];
  }
}

}  // namespace

TBoxMeanRow::TBoxMeanRow(int32_t width, int32_t radius)
    : width_(width), radius_(radius), columns_(3 * static_cast<size_t>(width)), means_(3 * static_cast<size_t>(width)) {}

void TBoxMeanRow::Compute(const uint8_t* const* rows) {
  const int32_t side = 2 * radius_ + 1;
  SumColumns(rows, side, columns_.size(), columns_.data());
  const TByteDivisor divide(side * side);
  const size_t first = 3 * static_cast<size_t>(radius_);
  const size_t end = 3 * static_cast<size_t>(width_ - radius_);
  // A row no wider than 2r has no pixel with a full window, so means_ is left as it was.
  if (end <= first) return;
  // A running sum along the row for each channel.
  for (int c = 0; c < 3; ++c) {
    int32_t s = 0;
    for (int32_t k = 0; k < side; ++k) s += columns_[3 * static_cast<size_t>(k) + c];
    for (size_t i = first + c;; i += 3) {
      means_[i] = divide(s);
      if (i + 3 >= end) break;
      // i is 3x + c, so the column added belongs to pixel x + r + 1 and the one removed to pixel x
      // - r. Example with r = 2 and w = 6: first = 6 and end = 12, so means are written for pixels
      // 2 and 3 only.
      s += columns_[i + 3 * radius_ + 3] - columns_[i - 3 * radius_];
    }
  }
}

}  // namespace kelvra
