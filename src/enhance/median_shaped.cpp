/*
 * Applies a median filter over shaped windows, in place on a 24-bit bitmap. MedianTaps lists the
 * window offsets, and MedianNetwork builds a comparison network that finds the middle of that many
 * values. TPaddedSource copies the picture with repeated edges so every tap reads without bounds
 * checks. Median runs MedianRow per row, taking each channel byte's median across the taps 32
 * bytes at a time.
 */
#include "enhance/median_shaped.h"

#include <cstdlib>
#include <cstring>

namespace kelvra {

namespace {

// The groups a window loses, by offset from the centre.
bool InCorner(int32_t ax, int32_t ay, int32_t radius) {
  // Only shapes 3, 4, 5, 7 and 8 call these, with radius 2 for shapes 3 and 4 and radius 3 for the
  // others.
  if (radius == 2) return ax == 2 && ay == 2;
  return (ax == 3 && ay >= 2) || (ay == 3 && ax >= 2);
}
bool InRing(int32_t ax, int32_t ay, int32_t radius) {
  if (radius == 2) return (ax == 2 && ay == 1) || (ax == 1 && ay == 2);
  return (ax == 3 && ay == 1) || (ax == 1 && ay == 3) || (ax == 2 && ay == 2);
}
bool InInner(int32_t ax, int32_t ay, int32_t radius) {
  if (radius == 2) return ax == 1 && ay == 1;
  return (ax == 2 && ay == 1) || (ax == 1 && ay == 2);
}

// One step of the selection network on slots of vectors: both outputs, or only the one
// still read afterwards.
enum class TKeep : uint8_t { Both, Min, Max };
struct TCompare {
  uint8_t A, B;  // A receives the smaller value, B the larger
  TKeep Keep;
};

struct TNetwork {
  std::vector<TCompare> Steps;
  uint8_t MedianSlot = 0;
};

// Batcher's odd-even merge sort over the next power of two, the wires past count
// standing for values above all others, cut down to the steps the median depends on.
TNetwork MedianNetwork(int32_t count) {
  int32_t n = 1;
  while (n < count) n <<= 1;
  std::vector<int32_t> slot(static_cast<size_t>(n));
  std::vector<bool> infinite(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    slot[static_cast<size_t>(i)] = i;
    infinite[static_cast<size_t>(i)] = i >= count;
  }
  std::vector<TCompare> steps;
  for (int32_t p = 1; p < n; p <<= 1)
    for (int32_t k = p; k >= 1; k >>= 1)
      for (int32_t j = k % p; j + k < n; j += 2 * k)
        for (int32_t i = 0; i < std::min(k, n - j - k); ++i) {
          // Pairs in different blocks of 2p are skipped, because the merge at this level must not
          // compare them.
          if ((i + j) / (2 * p) != (i + j + k) / (2 * p)) continue;
          const auto a = static_cast<size_t>(i + j), b = static_cast<size_t>(i + j + k);
          // A comparison whose second wire is larger than all values moves nothing, so it is
          // dropped. One whose first wire is the larger-than-all one would swap, so the labels are
          // swapped and no step is emitted. Emitted steps therefore name only slots below count,
          // and kMaxTaps rows are enough.
          if (infinite[b]) continue;
          if (infinite[a]) {
            std::swap(slot[a], slot[b]);
            infinite[a] = false;
            infinite[b] = true;
            continue;
          }
          steps.push_back({static_cast<uint8_t>(slot[a]), static_cast<uint8_t>(slot[b]), TKeep::Both});
        }
  TNetwork network;
  // Position (count - 1) / 2 of the sorted order is the median. Every shape gives an odd count,
  // for example 5 for shape 1 and 49 for shape 9.
  network.MedianSlot = static_cast<uint8_t>(slot[static_cast<size_t>((count - 1) / 2)]);
  std::vector<bool> live(static_cast<size_t>(n));
  live[network.MedianSlot] = true;
  // Walking backwards from the median keeps only steps that write a slot read later: Min when only
  // A is needed, Max when only B is, Both otherwise.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const bool a = live[it->A], b = live[it->B];
    if (!a && !b) continue;
    it->Keep = a && b ? TKeep::Both : a ? TKeep::Min : TKeep::Max;
    live[it->A] = live[it->B] = true;
    network.Steps.push_back(*it);
  }
  std::reverse(network.Steps.begin(), network.Steps.end());
  return network;
}

constexpr size_t kChunk = 32;
constexpr int32_t kMaxTaps = 49;

struct TMedianRow {
  const uint8_t* Taps[kMaxTaps];  // each tap's source bytes, lined up with the output
  int32_t TapCount;
  const uint8_t* Centre;
  uint8_t* Out;
  size_t Bytes;
};

__attribute__((target_clones("avx2", "default"))) void MedianRow(const TMedianRow& row, const TNetwork& network,
                                                                 int32_t threshold) {
  alignas(32) uint8_t v[kMaxTaps][kChunk];
  // Example: threshold 10 gives limit 40. With a positive threshold, a centre of 200 over a median
  // of 120 becomes 120, while a centre of 30 stays.
  const uint8_t limit = static_cast<uint8_t>(std::min(255, std::abs(4 * threshold)));
  for (size_t off = 0; off < row.Bytes; off += kChunk) {
    for (int32_t t = 0; t < row.TapCount; ++t) std::memcpy(v[t], row.Taps[t] + off, kChunk);
    for (const TCompare& c : network.Steps) {
      uint8_t* __restrict a = v[c.A];
      uint8_t* __restrict b = v[c.B];
      switch (c.Keep) {
        case TKeep::Both:
          for (size_t i = 0; i < kChunk; ++i) {
            const uint8_t x = a[i], y = b[i];
            const uint8_t lo = x < y ? x : y;
            a[i] = lo;
            b[i] = static_cast<uint8_t>(x ^ y ^ lo);  // the other one: a single select keeps it vector code
          }
          break;
        case TKeep::Min:
          for (size_t i = 0; i < kChunk; ++i) a[i] = std::min(a[i], b[i]);
          break;
        case TKeep::Max:
          for (size_t i = 0; i < kChunk; ++i) b[i] = std::max(a[i], b[i]);
          break;
      }
    }
    const uint8_t* median = v[network.MedianSlot];
    const uint8_t* centre = row.Centre + off;
    alignas(32) uint8_t result[kChunk];
    // With a positive threshold, only centres above limit and above the median are lowered to it.
    // With a negative threshold, centres above limit but below the median are raised to it.
    if (threshold == 0) {
      std::memcpy(result, median, kChunk);
    } else if (threshold > 0) {
      for (size_t i = 0; i < kChunk; ++i)
        result[i] = centre[i] > limit && centre[i] > median[i] ? median[i] : centre[i];
    } else {
      for (size_t i = 0; i < kChunk; ++i)
        result[i] = centre[i] > limit && centre[i] < median[i] ? median[i] : centre[i];
    }
    // Lanes are independent, so bytes read past the row end only reach result bytes that this
    // shorter copy drops.
    std::memcpy(row.Out + off, result, std::min(kChunk, row.Bytes - off));
  }
}

// The source with every row and pixel beyond the edges repeating the nearest one, and
// room after each row for the last chunk's reads.
class TPaddedSource {
 public:
  TPaddedSource(const TBitmap& bitmap, int32_t radius)
      : radius_(radius),
        rowBytes_(3 * static_cast<size_t>(bitmap.Width() + 2 * radius) + kChunk),
        data_(rowBytes_ * static_cast<size_t>(bitmap.Height() + 2 * radius)) {
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    for (int32_t py = 0; py < h + 2 * radius; ++py) {
      const uint8_t* in = bitmap.ScanLine(std::clamp(py - radius, 0, h - 1));
      uint8_t* out = data_.Data() + rowBytes_ * static_cast<size_t>(py);
      for (int32_t k = 0; k < radius; ++k) std::memcpy(out + 3 * k, in, 3);
      std::memcpy(out + 3 * radius, in, 3 * static_cast<size_t>(w));
      for (int32_t k = 0; k < radius; ++k) std::memcpy(out + 3 * static_cast<size_t>(radius + w + k), in + 3 * (w - 1), 3);
    }
  }
  // Byte 0 of pixel x = dx of row y + dy, with x counted from the picture's left edge.
  const uint8_t* At(int32_t y, int32_t dx, int32_t dy) const {
    return data_.Data() + rowBytes_ * static_cast<size_t>(y + dy + radius_) + 3 * static_cast<ptrdiff_t>(dx + radius_);
  }

 private:
  int32_t radius_;
  size_t rowBytes_;
  TPassBuffer data_;
};

}  // namespace

std::vector<TMedianTap> MedianTaps(int32_t shape) {
  // Shapes outside 2..9 become shape 1, the 3x3 window without its corners, which has 5 taps.
  // Shapes 6 and 9 keep the full 5x5 and 7x7 squares.
  if (shape < 2 || shape > 9) shape = 1;
  const int32_t radius = shape <= 2 ? 1 : (shape == 3 || shape == 4 || shape == 6) ? 2 : 3;
  std::vector<TMedianTap> taps;
  for (int32_t dy = -radius; dy <= radius; ++dy)
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      const int32_t ax = std::abs(dx), ay = std::abs(dy);
      bool keep = true;
      if (shape == 1) keep = !(ax == 1 && ay == 1);
      // Taps kept: shape 3 keeps 9, shape 4 keeps 13, shape 5 keeps 17, shape 7 keeps 25 and shape
      // 8 keeps 37.
      if (shape == 3 || shape == 5) keep = !InCorner(ax, ay, radius) && !InRing(ax, ay, radius) && !InInner(ax, ay, radius);
      if (shape == 4 || shape == 7) keep = !InCorner(ax, ay, radius) && !InRing(ax, ay, radius);
      if (shape == 8) keep = !InCorner(ax, ay, radius);
      if (keep) taps.push_back({dx, dy});
    }
  return taps;
}

void Median(TBitmap& bitmap, int32_t shape, int32_t threshold, const TRowProgress* progress) {
  RequireTwentyFourBits(bitmap);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const std::vector<TMedianTap> taps = MedianTaps(shape);
  int32_t radius = 0;
  // Every shape keeps a tap at full distance on the horizontal axis, so the largest |Dx| is the
  // radius.
  for (const TMedianTap& t : taps) radius = std::max(radius, std::abs(t.Dx));
  const TNetwork network = MedianNetwork(static_cast<int32_t>(taps.size()));
  const TPaddedSource source(bitmap, radius);
  // Each row reads only the padded copy and writes only the bitmap, so no output feeds another
  // row's window.
  ForEachFilterRow(bitmap, 0, h - 1, progress, [&](int32_t y) {
    TMedianRow row{};
    row.TapCount = static_cast<int32_t>(taps.size());
    for (size_t t = 0; t < taps.size(); ++t) row.Taps[t] = source.At(y, taps[t].Dx, taps[t].Dy);
    row.Centre = source.At(y, 0, 0);
    row.Out = bitmap.ScanLine(y);
    row.Bytes = 3 * static_cast<size_t>(w);
    MedianRow(row, network, threshold);
  });
}

}  // namespace kelvra
