// ImgCopy: nearest-neighbour copies, the smooth separable scaler and the
// two 1-bit reductions.
#include <cmath>
#include <cstring>

#include "imaging/imglib/image.h"

namespace kelvra {

using imglib::EImgError;

namespace {

// The source rectangle after clipping, half-open.
struct Area {
  int32_t X = 0, Y = 0, W = 0, H = 0;
};

// Clips the rectangle to the picture, treating Right and Bottom as inclusive, so the width is
// right - left + 1. A null rect means the whole picture. For example, Left -5 and Right 10 on an
// 8-pixel-wide picture give X 0 and W 8. The call throws if nothing is left after clamping.
Area ClipRect(const PixelStore& p, const TImgRect* rect) {
  if (!rect) return Area{0, 0, p.Width, p.Height};
  const int64_t left = std::max<int64_t>(rect->Left, 0);
  const int64_t top = std::max<int64_t>(rect->Top, 0);
  const int64_t right = std::min<int64_t>(rect->Right, int64_t{p.Width} - 1);
  const int64_t bottom = std::min<int64_t>(rect->Bottom, int64_t{p.Height} - 1);
  if (left > right || top > bottom)
    throw EImgError(kImgErrArgument, "The source rectangle lies outside the picture");
  return Area{static_cast<int32_t>(left), static_cast<int32_t>(top),
              static_cast<int32_t>(right - left + 1), static_cast<int32_t>(bottom - top + 1)};
}

// ---- Weights ----------------------------------------------------------------------

constexpr int kWeightBits = 14;  // weights of one output sum to 1 << 14
constexpr int kInterBits = 6;    // the horizontal pass keeps 6 fraction bits

// For every output position, a window of Taps source positions from Start[i]
// (relative to the area) with fixed-point weights.
struct AxisWeights {
  // Taps is the widest window over all outputs, so every output owns a Weights row of the same
  // length. Slots past its own contributions stay zero.
  int32_t Taps = 1;
  std::vector<int32_t> Start;
  std::vector<int16_t> Weights;  // Start.size() x Taps
};

struct Contribution {
  int32_t Index;
  double Weight;
};

// Keys cubic kernel with a = -0.5 and support 2. The weights of the four taps around a point sum
// to 1.
double CatmullRom(double t) {
  t = std::fabs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

// Area overlap weights (any ratio) in exact integer units: output i covers
// [i S, (i + 1) S) and source j covers [j D, (j + 1) D).
std::vector<Contribution> AreaContributions(int64_t i, int64_t srcLen, int64_t dstLen) {
  std::vector<Contribution> c;
  // Example with srcLen 3 and dstLen 2, output 0: it spans [0, 3). Source 0 spans [0, 2) and
  // overlaps by 2, giving 2/3. Source 1 spans [2, 4) and overlaps by 1, giving 1/3. The weights
  // add up to exactly 1.
  const int64_t lo = i * srcLen, hi = (i + 1) * srcLen;
  for (int64_t j = lo / dstLen; j * dstLen < hi && j < srcLen; ++j) {
    const int64_t overlap = std::min(hi, (j + 1) * dstLen) - std::max(lo, j * dstLen);
    if (overlap > 0)
      c.push_back({static_cast<int32_t>(j), static_cast<double>(overlap) / static_cast<double>(srcLen)});
  }
  return c;
}

std::vector<Contribution> CubicContributions(int64_t i, int64_t srcLen, int64_t dstLen) {
  // Maps the output centre into source coordinates. Example with srcLen 2, dstLen 4, i 0: centre
  // is -0.25 and base is -1, so the taps are -2..1.
  const double center = (static_cast<double>(i) + 0.5) * static_cast<double>(srcLen) /
                            static_cast<double>(dstLen) - 0.5;
  const int64_t base = static_cast<int64_t>(std::floor(center));
  std::vector<Contribution> c;
  for (int64_t j = base - 1; j <= base + 2; ++j) {
    const double w = CatmullRom(center - static_cast<double>(j));
    const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(j, 0, srcLen - 1));
    // Indexes clamped to the edge are merged into one entry. This replicates the edge pixel and
    // keeps each index unique, which the slot assignment in MakeWeights needs. In the example
    // above, index 0 collects about 1.07 and index 1 about -0.07.
    auto it = std::find_if(c.begin(), c.end(), [&](const Contribution& k) { return k.Index == clamped; });
    if (it != c.end())
      it->Weight += w;
    else
      c.push_back({clamped, w});
  }
  return c;
}

// Area averaging where the axis shrinks (or always when areaAlways), bicubic where it grows.
AxisWeights MakeWeights(int32_t srcLen, int32_t dstLen, bool areaAlways) {
  // Area averaging is also used when the length stays the same.
  const bool area = areaAlways || dstLen <= srcLen;
  std::vector<std::vector<Contribution>> all(static_cast<size_t>(dstLen));
  int32_t taps = 1;
  for (int32_t i = 0; i < dstLen; ++i) {
    all[i] = area ? AreaContributions(i, srcLen, dstLen) : CubicContributions(i, srcLen, dstLen);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const Contribution& c : all[i]) {
      lo = std::min(lo, c.Index);
      hi = std::max(hi, c.Index);
    }
    // Every contribution list is built from indexes inside [0, srcLen), so taps never exceeds
    // srcLen.
    taps = std::max(taps, hi - lo + 1);
  }
  AxisWeights w;
  w.Taps = taps;
  w.Start.resize(static_cast<size_t>(dstLen));
  w.Weights.assign(static_cast<size_t>(dstLen) * taps, 0);
  for (int32_t i = 0; i < dstLen; ++i) {
    int32_t lo = INT32_MAX;
    for (const Contribution& c : all[i]) lo = std::min(lo, c.Index);
    // Pulls the window left so that start + taps stays within srcLen. Because taps is at most
    // srcLen, start never goes negative. Start does not decrease as i grows.
    const int32_t start = std::min(lo, srcLen - taps);
    w.Start[i] = start;
    int16_t* row = &w.Weights[static_cast<size_t>(i) * taps];
    // Rounded weights; the rounding remainder goes to the largest so the
    // sum is exact and a flat picture stays flat.
    int32_t sum = 0, largest = 0;
    for (const Contribution& c : all[i]) {
      const int32_t k = c.Index - start;
      // Weights are in units of 1/16384: 2/3 becomes 10923 and 1/3 becomes 5461. Three thirds give
      // 5461 each, sum to 16383, and the missing 1 goes to the largest slot.
      row[k] = static_cast<int16_t>(std::lround(c.Weight * (1 << kWeightBits)));
      sum += row[k];
      if (row[k] > row[largest]) largest = k;
    }
    row[largest] = static_cast<int16_t>(row[largest] + ((1 << kWeightBits) - sum));
  }
  return w;
}

// ---- Rows of the source as 8-bit samples ------------------------------------------

// Hands out source rows of the area as one (grey) or three (BGR) bytes per
// pixel: 24-bit rows directly, palette rows expanded into a scratch row.
struct RowSource {
  const PixelStore* Src;
  Area A;
  bool Gray;
  uint8_t Levels[256];  // grey level of each palette entry

  // y is relative to the area. The pointer returned is either into the source row or into scratch,
  // which must hold A.W bytes for grey and 3 × A.W for colour.
  const uint8_t* Get(int32_t y, uint8_t* scratch) const {
    const uint8_t* row = Src->Row(A.Y + y);
    // 24-bit rows are used in place. Grey mode is only chosen for palette sources.
    if (Src->BitsPerPixel == 24) return row + static_cast<size_t>(A.X) * 3;
    const int bits = Src->BitsPerPixel;
    const std::vector<TRGBQuad>& pal = Src->Palette;
    if (Gray) {
      for (int32_t x = 0; x < A.W; ++x) scratch[x] = Levels[imglib::IndexAt(row, bits, A.X + x)];
    } else {
      for (int32_t x = 0; x < A.W; ++x) {
        const TRGBQuad& q = pal[imglib::IndexAt(row, bits, A.X + x)];
        scratch[3 * x] = q.Blue;
        scratch[3 * x + 1] = q.Green;
        scratch[3 * x + 2] = q.Red;
      }
    }
    return scratch;
  }
};

// Each output value is the weighted sum shifted right by 8, so it keeps the sample times 64. A
// flat 200 gives 200 × 16384 + 128, which becomes 12800 after the shift.
template <int C>
void HorizontalPass(const uint8_t* in, const AxisWeights& w, int32_t dstW, int16_t* out) {
  const int32_t taps = w.Taps;
  const int16_t* weights = w.Weights.data();
  constexpr int32_t kRound = 1 << (kWeightBits - kInterBits - 1);
  for (int32_t i = 0; i < dstW; ++i, weights += taps) {
    const uint8_t* p = in + static_cast<size_t>(w.Start[i]) * C;
    int32_t acc[C] = {};
    for (int32_t k = 0; k < taps; ++k)
      for (int c = 0; c < C; ++c) acc[c] += weights[k] * p[k * C + c];
    for (int c = 0; c < C; ++c)
      out[i * C + c] = static_cast<int16_t>((acc[c] + kRound) >> (kWeightBits - kInterBits));
  }
}

// Separable resampling of the area into dst (8 bits when C is 1, 24 when 3).
template <int C>
void Resample(const RowSource& source, const AxisWeights& wx, const AxisWeights& wy, PixelStore& dst) {
  const int32_t dstW = dst.Width;
  const size_t rowValues = static_cast<size_t>(dstW) * C;
  // The cost grows with the vertical reduction factor, so heavy shrinks split into more, smaller
  // parallel row ranges.
  const uint64_t costPerRow = static_cast<uint64_t>(dstW) * C * (wx.Taps + wy.Taps) *
                              std::max<int32_t>(1, source.A.H / dst.Height);
  imglib::ParallelRows(dst.Height, costPerRow, [&](int32_t begin, int32_t end) {
    std::vector<uint8_t> scratch(static_cast<size_t>(source.A.W) * C);
    std::vector<int16_t> inter;
    std::vector<int32_t> acc(rowValues);
    // Output rows go in chunks whose source rows are filtered horizontally once.
    int32_t y = begin;
    // A chunk grows while its source rows span at most max(64, Taps) rows. With Taps 4 and starts
    // 0, 2, 4, …, one chunk takes the outputs starting at 0..60 and filters 64 source rows once.
    // Source rows shared with the next chunk are filtered again there.
    while (y < end) {
      const int32_t first = wy.Start[y];
      int32_t chunkEnd = y + 1;
      while (chunkEnd < end && wy.Start[chunkEnd] + wy.Taps - first <= std::max(64, wy.Taps))
        ++chunkEnd;
      const int32_t last = wy.Start[chunkEnd - 1] + wy.Taps;  // exclusive
      inter.resize(static_cast<size_t>(last - first) * rowValues);
      for (int32_t sy = first; sy < last; ++sy)
        HorizontalPass<C>(source.Get(sy, scratch.data()), wx, dstW,
                          &inter[static_cast<size_t>(sy - first) * rowValues]);
      for (; y < chunkEnd; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int16_t* weights = &wy.Weights[static_cast<size_t>(y) * wy.Taps];
        for (int32_t k = 0; k < wy.Taps; ++k) {
          const int32_t wk = weights[k];
          // Zero weights come from padding slots and from cubic taps that landed exactly on zero.
          if (wk == 0) continue;
          const int16_t* h = &inter[static_cast<size_t>(wy.Start[y] + k - first) * rowValues];
          for (size_t i = 0; i < rowValues; ++i) acc[i] += wk * h[i];
        }
        uint8_t* out = dst.Row(y);
        // The shift of 20 removes the 14 weight bits and the 6 intermediate fraction bits. 12800 ×
        // 16384 plus half of 1 << 20, shifted right by 20, gives back 200. The clamp absorbs cubic
        // overshoot below 0 or above 255.
        constexpr int kShift = kWeightBits + kInterBits;
        for (size_t i = 0; i < rowValues; ++i)
          out[i] = static_cast<uint8_t>(std::clamp((acc[i] + (1 << (kShift - 1))) >> kShift, 0, 255));
      }
    }
  });
}

std::vector<TRGBQuad> GrayRamp256() {
  std::vector<TRGBQuad> p(256);
  for (int i = 0; i < 256; ++i)
    p[i] = TRGBQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
  return p;
}

// areaAlways: area weights on both axes and grey output (the 1-bit fax reduction).
PixelStore SmoothCopy(const PixelStore& src, const Area& a, int32_t w, int32_t h, bool areaAlways) {
  // Grey output is used for palette sources with a grey palette, or for any palette source when
  // areaAlways is set. 24-bit sources always stay 24-bit.
  const bool gray = src.BitsPerPixel <= 8 && (areaAlways || imglib::IsGrayPalette(src.Palette));
  PixelStore dst;
  imglib::AllocatePixels(dst, w, h, gray ? 8 : 24);
  // The same-size shortcut applies only to 24-bit sources. Palette sources still pass through
  // Resample, which expands them to grey or BGR.
  if (!gray && src.BitsPerPixel == 24 && a.W == w && a.H == h) {
    // Same size: every weight is 1, so the rows are the result.
    imglib::ParallelRows(h, static_cast<uint64_t>(w) * 3, [&](int32_t begin, int32_t end) {
      for (int32_t y = begin; y < end; ++y)
        std::memcpy(dst.Row(y), src.Row(a.Y + y) + static_cast<size_t>(a.X) * 3, static_cast<size_t>(w) * 3);
    });
    return dst;
  }
  if (gray) dst.Palette = GrayRamp256();
  const AxisWeights wx = MakeWeights(a.W, w, areaAlways);
  const AxisWeights wy = MakeWeights(a.H, h, areaAlways);
  RowSource source{&src, a, gray, {}};
  // Levels is filled only for existing palette entries. Higher slots stay zero from the
  // initializer.
  for (size_t i = 0; i < src.Palette.size(); ++i)
    source.Levels[i] = imglib::GrayOf(src.Palette[i].Red, src.Palette[i].Green, src.Palette[i].Blue);
  if (gray)
    Resample<1>(source, wx, wy, dst);
  else
    Resample<3>(source, wx, wy, dst);
  return dst;
}

// Source index of output i along an axis: the pixel under the output's centre.
std::vector<int32_t> NearestMap(int32_t srcLen, int32_t dstLen, int32_t offset) {
  std::vector<int32_t> map(static_cast<size_t>(dstLen));
  // Computes floor((i + 0.5) × srcLen / dstLen) in integers. With srcLen 3 and dstLen 2 it picks
  // sources 0 and 2.
  for (int64_t i = 0; i < dstLen; ++i)
    map[i] = offset + static_cast<int32_t>((2 * i + 1) * srcLen / (2 * int64_t{dstLen}));
  return map;
}

// Keeps bit depth and palette. Each output pixel copies one source pixel chosen per axis by
// NearestMap.
PixelStore PlainCopy(const PixelStore& src, const Area& a, int32_t w, int32_t h) {
  PixelStore dst;
  imglib::AllocatePixels(dst, w, h, src.BitsPerPixel);
  dst.Palette = src.Palette;
  const std::vector<int32_t> xs = NearestMap(a.W, w, a.X);
  const std::vector<int32_t> ys = NearestMap(a.H, h, a.Y);
  const int bits = src.BitsPerPixel;
  imglib::ParallelRows(h, static_cast<uint64_t>(w), [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      const uint8_t* in = src.Row(ys[y]);
      uint8_t* out = dst.Row(y);
      if (bits == 24) {
        for (int32_t x = 0; x < w; ++x) std::memcpy(out + 3 * x, in + 3 * static_cast<size_t>(xs[x]), 3);
      } else if (bits == 8) {
        for (int32_t x = 0; x < w; ++x) out[x] = in[xs[x]];
      } else {
        for (int32_t x = 0; x < w; ++x) imglib::SetIndexAt(out, bits, x, imglib::IndexAt(in, bits, xs[x]));
      }
    }
  });
  return dst;
}

// The source pixels output i covers: [First, End), at least one pixel.
struct Cover {
  std::vector<int32_t> First, End;
};

Cover Covers(int32_t srcLen, int32_t dstLen, int32_t offset) {
  Cover c;
  c.First.resize(static_cast<size_t>(dstLen));
  c.End.resize(static_cast<size_t>(dstLen));
  for (int64_t i = 0; i < dstLen; ++i) {
    const int64_t first = i * srcLen / dstLen;
    // First is floor(i × S / D) and End is ceil((i + 1) × S / D), at least one past First. With S
    // 5 and D 2, outputs cover [0, 3) and [2, 5), so pixel 2 counts for both. When enlarging,
    // neighbouring outputs can share a single source pixel.
    const int64_t end = std::max(first + 1, ((i + 1) * srcLen + dstLen - 1) / dstLen);
    c.First[i] = offset + static_cast<int32_t>(first);
    c.End[i] = offset + static_cast<int32_t>(end);
  }
  return c;
}

// 1-bit: a target pixel takes the kept colour when any covered pixel has it.
PixelStore PreserveCopy(const PixelStore& src, const Area& a, int32_t w, int32_t h, bool black) {
  const unsigned g0 = imglib::GrayOf(src.Palette[0].Red, src.Palette[0].Green, src.Palette[0].Blue);
  const unsigned g1 = imglib::GrayOf(src.Palette[1].Red, src.Palette[1].Green, src.Palette[1].Blue);
  // For black, the darker palette entry is kept, with ties keeping index 0. For white, the lighter
  // entry is kept, with ties keeping index 1. The palette needs at least two entries.
  const unsigned kept = black ? (g1 < g0 ? 1u : 0u) : (g0 > g1 ? 0u : 1u);
  PixelStore dst;
  imglib::AllocatePixels(dst, w, h, 1);
  dst.Palette = src.Palette;
  const Cover cx = Covers(a.W, w, a.X);
  const Cover cy = Covers(a.H, h, a.Y);
  const uint8_t flip = kept ? 0x00 : 0xFF;  // makes the kept colour's bits 1
  const size_t firstByte = static_cast<size_t>(a.X) >> 3;
  // Whole bytes covering the area's columns are ORed. Bits of neighbouring columns in the edge
  // bytes are never read, because Covers stays inside the area.
  const size_t endByte = (static_cast<size_t>(a.X) + a.W + 7) >> 3;
  imglib::ParallelRows(h, static_cast<uint64_t>(a.W) * a.H / h / 8 + w, [&](int32_t begin, int32_t end) {
    // any has the source row layout, with the leftmost pixel in the high bit. After the loop over
    // rows, a set bit means the kept colour appears somewhere in that column's covered rows.
    std::vector<uint8_t> any(src.Stride);
    for (int32_t y = begin; y < end; ++y) {
      std::fill(any.begin(), any.end(), 0);
      for (int32_t sy = cy.First[y]; sy < cy.End[y]; ++sy) {
        const uint8_t* in = src.Row(sy);
        for (size_t b = firstByte; b < endByte; ++b) any[b] |= in[b] ^ flip;
      }
      uint8_t* out = dst.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        bool hit = false;
        for (int32_t sx = cx.First[x]; sx < cx.End[x] && !hit; ++sx)
          hit = (any[sx >> 3] >> (7 - (sx & 7))) & 1;
        imglib::SetIndexAt(out, 1, x, hit ? kept : 1u - kept);
      }
    }
  });
  return dst;
}

}  // namespace

ImgHandle ImgCopy(const ImgHandle& h, int32_t width, int32_t height, const TImgRect* rect,
                  uint32_t flags) {
  return imglib::Guard(ImgHandle(), [&] {
    const ImgImage& image = imglib::Need(h);
    const PixelStore& src = image.Pixels;
    if (width < 1 || height < 1)
      throw EImgError(kImgErrArgument, "Invalid size " + std::to_string(width) + " x " +
                                           std::to_string(height));
    const Area a = ClipRect(src, rect);
    const bool oneBit = src.BitsPerPixel == 1;
    PixelStore out;
    // flags must equal exactly one constant. Any other value, including combinations, reaches the
    // default and throws.
    switch (flags) {
      case kImgCopyPlain: out = PlainCopy(src, a, width, height); break;
      case kImgCopyPreserveBlack:
      case kImgCopyPreserveWhite:
        // The preserve modes apply only to 1-bit sources. Other depths get the smooth scaler.
        out = oneBit ? PreserveCopy(src, a, width, height, flags == kImgCopyPreserveBlack)
                     : SmoothCopy(src, a, width, height, false);
        break;
      case kImgCopySmooth: out = SmoothCopy(src, a, width, height, false); break;
      // For 1-bit sources, averages areas on both axes into 8-bit grey. Other depths behave
      // exactly like kImgCopySmooth.
      case kImgCopyGrayAverage: out = SmoothCopy(src, a, width, height, oneBit); break;
      default: throw EImgError(kImgErrArgument, "Invalid copy flags " + std::to_string(flags));
    }
    // Resolution is carried over unchanged, even though the pixel size may differ.
    out.XPelsPerMeter = src.XPelsPerMeter;
    out.YPelsPerMeter = src.YPelsPerMeter;
    return imglib::MakeResult(image, std::move(out));
  });
}

}  // namespace kelvra
