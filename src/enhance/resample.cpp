/*
 * Nearest-neighbour scaling and three in-place operations on 24-bit PixelStore pictures.
 * Interpolate works out each destination column's source byte offset once, then copies 3-byte
 * pixels row by row from the row InterpolateRow picks. Distill2x2 chains Interpolate,
 * AverageBlocks2x2 and Interpolate again. Tile reads from a copy of the picture so its block sums
 * never see values it has already written. DoAverageField returns false on a mismatch, while the
 * other entry points throw std::invalid_argument through Require24.
 */
#include "enhance/resample.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>


namespace kelvra {
namespace {

// An empty picture is rejected along with any depth other than 24 bits.
void Require24(const PixelStore& p, const char* what) {
  if (p.Empty() || p.BitsPerPixel != 24) throw std::invalid_argument(std::string(what) + " needs a 24-bit picture");
}

}  // namespace

int32_t InterpolateColumn(int32_t x, int32_t sourceWidth, int32_t width) {
  if (width < 2) throw std::invalid_argument("Interpolate needs a width of 2 pixels or more");
  // Divides by width - 1, so a width below 2 must be refused first. Example: sourceWidth 4, width
  // 3 gives x 0 → 0, x 1 → 2, x 2 → 4, limited to 3.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{sourceWidth} * x / (width - 1), sourceWidth - 1));
}

int32_t InterpolateRow(int32_t y, int32_t sourceHeight, int32_t height) {
  // Has no check of its own, so the caller must pass height >= 1. Example: sourceHeight 4, height
  // 2 gives rows 0 and 2, and source row 3 is never taken.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{sourceHeight} * y / height, sourceHeight - 1));
}

PixelStore Interpolate(const PixelStore& source, int32_t width, int32_t height) {
  Require24(source, "Interpolate");
  if (width < 2 || height < 1)
    throw std::invalid_argument("Interpolate cannot make a picture of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels");
  PixelStore out;
  out.Allocate(width, height, 24);
  out.XPelsPerMeter = source.XPelsPerMeter;
  out.YPelsPerMeter = source.YPelsPerMeter;
  // Holds byte offsets (column × 3), so the inner loop below is a single 3-byte copy per pixel.
  std::vector<size_t> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) columns[x] = static_cast<size_t>(InterpolateColumn(x, source.Width, width)) * 3;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source.Row(InterpolateRow(y, source.Height, height));
    uint8_t* o = out.Row(y);
    for (int32_t x = 0; x < width; ++x, o += 3) std::memcpy(o, in + columns[x], 3);
  }
  return out;
}

void AverageBlocks2x2(PixelStore& p) {
  Require24(p, "Distill");
  // The bound y + 1 < Height skips an odd last row, and likewise x + 1 < Width skips an odd last
  // column.
  for (int32_t y = 0; y + 1 < p.Height; y += 2) {
    uint8_t* a = p.Row(y);
    uint8_t* b = p.Row(y + 1);
    for (int32_t x = 0; x + 1 < p.Width; x += 2) {
      for (int c = 0; c < 3; ++c) {
        const size_t i = static_cast<size_t>(x) * 3 + c, j = i + 3;
        // Four bytes sum to at most 1020, so int arithmetic is exact; the shift floors the mean,
        // e.g. 10, 11, 12, 13 → 46 >> 2 = 11.
        const uint8_t mean = static_cast<uint8_t>((a[i] + a[j] + b[i] + b[j]) >> 2);
        a[i] = a[j] = b[i] = b[j] = mean;
      }
    }
  }
}

// Height comes before width here; the final Interpolate takes them in width, height order.
PixelStore Distill2x2(const PixelStore& source, int32_t twiceWidth, int32_t twiceHeight, int32_t height,
                      int32_t width) {
  PixelStore twice = Interpolate(source, twiceWidth, twiceHeight);
  AverageBlocks2x2(twice);
  return Interpolate(twice, width, height);
}

void Tile(PixelStore& p, int32_t n) {
  Require24(p, "Tile");
  if (n < 1) throw std::invalid_argument("Tile needs a block size of 1 or more");
  const int32_t w = p.Width, h = p.Height;
  // Sums read from this copy, because row y is overwritten block by block and then copied down
  // into the rows the next band reads.
  const PixelStore copy = p;
  // Blocks start only below the last row and at byte offsets below 3W - 7: the last row
  // and the last two columns of each block row can stay untiled. Kept as it is, since
  // the similarity measures compare mosaics and their values depend on this edge.
  const int64_t lastOffset = int64_t{w} * 3 - 7;
  // Has w + n slots because x0 stays below w and dx below n. Example: w 5 maps x 5 → 3 and x 6 →
  // 2; max(0, …) keeps very narrow pictures at column 0.
  std::vector<int32_t> columnOf(static_cast<size_t>(w) + static_cast<size_t>(n));
  for (int32_t x = 0; x < w + n; ++x)
    columnOf[x] = x < w ? x : std::max(0, 2 * (w - 1) - x);  // past the right edge: mirrored back
  // Every block sums exactly n × n samples, since mirrored columns and clamped rows fill edge
  // blocks, so dividing by the full area stays a mean.
  const int64_t area = int64_t{n} * n;
  for (int32_t y = 0; y < h - 1; y += n) {
    uint8_t* row = p.Row(y);
    for (int32_t x0 = 0; int64_t{x0} * 3 < lastOffset; x0 += n) {
      int64_t sum[3] = {0, 0, 0};
      for (int32_t dy = 0; dy < n; ++dy) {
        const uint8_t* in = copy.Row(std::min(y + dy, h - 1));
        for (int32_t dx = 0; dx < n; ++dx) {
          const uint8_t* px = in + static_cast<size_t>(columnOf[x0 + dx]) * 3;
          sum[0] += px[0];
          sum[1] += px[1];
          sum[2] += px[2];
        }
      }
      for (int32_t dx = 0; dx < n && x0 + dx < w; ++dx)
        for (int c = 0; c < 3; ++c)
          row[static_cast<size_t>(x0 + dx) * 3 + c] = static_cast<uint8_t>(std::min<int64_t>(sum[c] / area, 255));
    }
    // The rest of the band gets whole copies of row y, including any columns row y left untiled.
    for (int32_t r = y + 1; r < y + n && r < h; ++r) std::memcpy(p.Row(r), row, static_cast<size_t>(w) * 3);
  }
}

bool DoAverageField(PixelStore& p, const PixelStore& q, int field, int32_t weight) {
  if (p.Empty() || q.Empty() || p.BitsPerPixel != 24 || q.BitsPerPixel != 24 || p.Width != q.Width ||
      p.Height != q.Height)
    return false;
  // Example: weight 30 with a 200 and b 100 gives 200 × 70 / 100 + 100 × 30 / 100 = 170.
  const int64_t keep = 100 - int64_t{weight};
  const size_t rowBytes = static_cast<size_t>(p.Width) * 3;
  for (int32_t r = 0; r < p.Height; ++r) {
    // Field 0 changes odd rows and field 1 changes even rows.
    if (((field + r) & 1) == 0) continue;
    uint8_t* a = p.Row(r);
    const uint8_t* b = q.Row(r);
    for (size_t i = 0; i < rowBytes; ++i) {
      // A weight above 100 makes the first term negative: limited below too, not wrapped.
      const int64_t v = a[i] * keep / 100 + b[i] * int64_t{weight} / 100;
      a[i] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }
  }
  return true;
}

}  // namespace kelvra
