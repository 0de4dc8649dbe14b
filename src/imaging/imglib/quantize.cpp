// ImgReduceColors (palettes: fixed, median cut, Wu; dithers: none, Bayer,
// Floyd-Steinberg; grey ramps) and ImgIncreaseColors.
#include <array>
#include <cmath>

#include "imaging/imglib/image.h"

namespace kelvra {

using imglib::EImgError;

namespace {

// Takes red, green, blue in the usual order but fills the quad in its stored blue, green, red
// order with the reserved byte zero; callers pass values already in 0..255, so the narrowing casts
// lose nothing.
TRGBQuad Rgb(int r, int g, int b) {
  return TRGBQuad{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

// ---- Palettes -----------------------------------------------------------------------

std::vector<TRGBQuad> GrayPalette(int levels) {
  std::vector<TRGBQuad> p;
  for (int i = 0; i < levels; ++i) {
    // Rounded even steps from 0 to 255 inclusive, so levels must be at least 2 (it divides by
    // levels - 1); for 4 levels the entries are 0, 85, 170, 255, and for 16 they are i x 17.
    const int v = (i * 255 + (levels - 1) / 2) / (levels - 1);
    p.push_back(Rgb(v, v, v));
  }
  return p;
}

std::vector<TRGBQuad> FixedPalette(int colors) {
  // Exactly 16 colours gets the 16 VGA colours; every other count builds a colour cube below.
  if (colors == 16) {
    static const uint8_t vga[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
        {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::vector<TRGBQuad> p;
    for (const auto& c : vga) p.push_back(Rgb(c[0], c[1], c[2]));
    return p;
  }
  // n ends as the largest cube side with n^3 <= colors: 256 gives n = 6 (216 entries, 40 left for
  // greys), 100 gives n = 4 (64 plus 36 greys), and 2..7 give n = 1, which falls back to a plain
  // grey ramp.
  int n = 1;
  while ((n + 1) * (n + 1) * (n + 1) <= colors) ++n;
  if (n < 2) return GrayPalette(colors);
  std::vector<TRGBQuad> p;
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b) p.push_back(Rgb(r * 255 / (n - 1), g * 255 / (n - 1), b * 255 / (n - 1)));
  const int rest = colors - n * n * n;
  for (int i = 1; i <= rest; ++i) {
    // The extra greys skip 0 and 255 because black and white are already cube corners; with rest =
    // 40 the ramp runs 6, 12, ... up to 248.
    const int v = i * 255 / (rest + 1);
    p.push_back(Rgb(v, v, v));
  }
  return p;
}

// Median cut over a histogram of 5 bits per channel: split the most populous
// box along its longest side at the median pixel, until there are enough.
std::vector<TRGBQuad> MedianCutPalette(const PixelStore& src, int colors) {
  // One cell per 5-bit red/green/blue triple, indexed red << 10 | green << 5 | blue; the full
  // 8-bit values are summed per cell so each palette entry is the true mean colour of its pixels,
  // not a cell centre. The source must be 24-bit BGR.
  constexpr int kCells = 32 * 32 * 32;
  std::vector<uint32_t> count(kCells);
  std::vector<std::array<uint64_t, 3>> sum(kCells);
  for (int32_t y = 0; y < src.Height; ++y) {
    const uint8_t* row = src.Row(y);
    for (int32_t x = 0; x < src.Width; ++x) {
      const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      const int cell = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      ++count[cell];
      sum[cell][0] += r;
      sum[cell][1] += g;
      sum[cell][2] += b;
    }
  }
  struct Box {
    int Lo[3], Hi[3];  // inclusive, in cells; channel 0 = red
    uint64_t Pixels;
  };
  auto cellOf = [](int r, int g, int b) { return (r << 10) | (g << 5) | b; };
  // Shrinks a box to its occupied cells and counts its pixels.
  auto fit = [&](Box& box) {
    // If the box holds no pixels, its bounds are left as they were and Pixels stays 0.
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    box.Pixels = 0;
    for (int r = box.Lo[0]; r <= box.Hi[0]; ++r)
      for (int g = box.Lo[1]; g <= box.Hi[1]; ++g)
        for (int b = box.Lo[2]; b <= box.Hi[2]; ++b) {
          const uint32_t n = count[cellOf(r, g, b)];
          if (!n) continue;
          box.Pixels += n;
          const int v[3] = {r, g, b};
          for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
          }
        }
    if (box.Pixels)
      for (int k = 0; k < 3; ++k) {
        box.Lo[k] = lo[k];
        box.Hi[k] = hi[k];
      }
  };
  // An empty picture leaves this box empty, so the output holds only the single black entry.
  std::vector<Box> boxes{Box{{0, 0, 0}, {31, 31, 31}, 0}};
  fit(boxes[0]);
  // Each pass picks the most populous box that still spans more than one cell on some side; when
  // none is left the loop stops early and the palette has fewer than colors entries.
  while (static_cast<int>(boxes.size()) < colors) {
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      const bool splittable = b.Lo[0] < b.Hi[0] || b.Lo[1] < b.Hi[1] || b.Lo[2] < b.Hi[2];
      if (splittable && (pick < 0 || b.Pixels > boxes[pick].Pixels)) pick = static_cast<int>(i);
    }
    if (pick < 0) break;
    Box box = boxes[pick];
    // The longest side in cells wins, with ties going to the lower channel (red, then green, then
    // blue).
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (box.Hi[k] - box.Lo[k] > box.Hi[axis] - box.Lo[axis]) axis = k;
    // Pixel count of each slice of the box across the chosen axis.
    std::vector<uint64_t> along(32, 0);
    for (int r = box.Lo[0]; r <= box.Hi[0]; ++r)
      for (int g = box.Lo[1]; g <= box.Hi[1]; ++g)
        for (int b = box.Lo[2]; b <= box.Hi[2]; ++b) along[axis == 0 ? r : axis == 1 ? g : b] += count[cellOf(r, g, b)];
    // The cut leaves at least one slice on each side.
    uint64_t acc = 0;
    int cut = box.Lo[axis];
    // v stops one short of Hi, so high always keeps at least the last slice. Because fit left Lo
    // and Hi on occupied slices, both halves hold pixels. Example: slices 0..2 with counts 1, 1, 8
    // give acc 1, then 2, never reaching half of 10, so cut = 1 and high is slice 2 alone.
    for (int v = box.Lo[axis]; v < box.Hi[axis]; ++v) {
      acc += along[v];
      cut = v;
      if (2 * acc >= box.Pixels) break;
    }
    Box low = box, high = box;
    low.Hi[axis] = cut;
    high.Lo[axis] = cut + 1;
    fit(low);
    fit(high);
    boxes[pick] = low;
    boxes.push_back(high);
  }
  std::vector<TRGBQuad> palette;
  for (const Box& box : boxes) {
    // Empty boxes add no entry; each other box contributes the rounded mean of the colours that
    // fell into it.
    if (!box.Pixels) continue;
    uint64_t s[3] = {0, 0, 0};
    for (int r = box.Lo[0]; r <= box.Hi[0]; ++r)
      for (int g = box.Lo[1]; g <= box.Hi[1]; ++g)
        for (int b = box.Lo[2]; b <= box.Hi[2]; ++b)
          for (int k = 0; k < 3; ++k) s[k] += sum[cellOf(r, g, b)][k];
    const uint64_t n = box.Pixels;
    palette.push_back(Rgb(static_cast<int>((s[0] + n / 2) / n), static_cast<int>((s[1] + n / 2) / n),
                          static_cast<int>((s[2] + n / 2) / n)));
  }
  if (palette.empty()) palette.push_back(Rgb(0, 0, 0));
  return palette;
}

// Wu's quantiser: cumulative moments over a 33^3 histogram, boxes cut where
// the sum of squared errors drops most.
class WuQuantizer {
 public:
  // The histogram arrays are accumulated and then turned into prefix sums in place, so each
  // WuQuantizer object serves exactly one Run.
  std::vector<TRGBQuad> Run(const PixelStore& src, int colors) {
    Histogram(src);
    Moments();
    std::vector<Cube> cubes(static_cast<size_t>(colors));
    std::vector<double> vv(static_cast<size_t>(colors), 0.0);
    // Cubes use exclusive lower bounds, so 0..32 covers every histogram cell 1..32.
    cubes[0] = Cube{0, 32, 0, 32, 0, 32};
    int count = colors, next = 0;
    // Each pass splits cube next into itself and cubes[i]. When a split fails, that cube's
    // variance is zeroed and i is retried with the next candidate. next then becomes the cube of
    // largest variance among those made so far.
    for (int i = 1; i < colors; ++i) {
      if (Cut(cubes[next], cubes[i])) {
        // A one-cell cube cannot be split further, so its variance counts as 0 and it is never
        // picked again.
        vv[next] = cubes[next].Volume() > 1 ? Var(cubes[next]) : 0.0;
        vv[i] = cubes[i].Volume() > 1 ? Var(cubes[i]) : 0.0;
      } else {
        vv[next] = 0.0;
        --i;
      }
      next = 0;
      double best = vv[0];
      for (int k = 1; k <= i; ++k)
        if (vv[k] > best) {
          best = vv[k];
          next = k;
        }
      // Once no cube has variance left, only cubes 0..i exist and the palette stops there,
      // possibly below colors.
      if (best <= 0.0) {
        count = i + 1;
        break;
      }
    }
    std::vector<TRGBQuad> palette;
    for (int k = 0; k < count; ++k) {
      // Vol over wt_ is the pixel count of the cube; empty cubes are skipped and the others give
      // their rounded mean colour.
      const int64_t weight = Vol(cubes[k], wt_);
      if (weight <= 0) continue;
      palette.push_back(Rgb(static_cast<int>((Vol(cubes[k], mr_) + weight / 2) / weight),
                            static_cast<int>((Vol(cubes[k], mg_) + weight / 2) / weight),
                            static_cast<int>((Vol(cubes[k], mb_) + weight / 2) / weight)));
    }
    if (palette.empty()) palette.push_back(Rgb(0, 0, 0));
    return palette;
  }

 private:
  static constexpr int kSide = 33;
  static constexpr int kSize = kSide * kSide * kSide;
  // Cell coordinates are 0..32 on each axis; coordinate 0 is never filled by the histogram and
  // stays zero through Moments, which is what lets Vol use a lower bound of 0.
  static int Index(int r, int g, int b) { return (r * kSide + g) * kSide + b; }

  // Lower bounds exclusive, upper inclusive.
  struct Cube {
    int R0, R1, G0, G1, B0, B1;
    int Volume() const { return (R1 - R0) * (G1 - G0) * (B1 - B0); }
  };
  enum Dir { kRed, kGreen, kBlue };

  // Per-cell pixel count, per-channel sums and sum of squared channel values; after Moments each
  // holds the sum over all cells at or below it on every axis.
  std::vector<int64_t> wt_ = std::vector<int64_t>(kSize), mr_ = wt_, mg_ = wt_, mb_ = wt_;
  std::vector<double> m2_ = std::vector<double>(kSize);

  void Histogram(const PixelStore& src) {
    for (int32_t y = 0; y < src.Height; ++y) {
      const uint8_t* row = src.Row(y);
      for (int32_t x = 0; x < src.Width; ++x) {
        const int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        // Shifted by one so that plane 0 stays empty for the prefix sums.
        const int i = Index((r >> 3) + 1, (g >> 3) + 1, (b >> 3) + 1);
        ++wt_[i];
        mr_[i] += r;
        mg_[i] += g;
        mb_[i] += b;
        m2_[i] += static_cast<double>(r * r + g * g + b * b);
      }
    }
  }

  // Builds 3-D prefix sums in one sweep: line runs along blue, area[b] adds the lines of earlier
  // green rows in this red plane, and the plane below at r - 1 supplies the rest.
  void Moments() {
    for (int r = 1; r < kSide; ++r) {
      int64_t area[kSide] = {}, areaR[kSide] = {}, areaG[kSide] = {}, areaB[kSide] = {};
      double area2[kSide] = {};
      for (int g = 1; g < kSide; ++g) {
        int64_t line = 0, lineR = 0, lineG = 0, lineB = 0;
        double line2 = 0;
        for (int b = 1; b < kSide; ++b) {
          const int i = Index(r, g, b);
          line += wt_[i];
          lineR += mr_[i];
          lineG += mg_[i];
          lineB += mb_[i];
          line2 += m2_[i];
          area[b] += line;
          areaR[b] += lineR;
          areaG[b] += lineG;
          areaB[b] += lineB;
          area2[b] += line2;
          const int below = Index(r - 1, g, b);
          wt_[i] = wt_[below] + area[b];
          mr_[i] = mr_[below] + areaR[b];
          mg_[i] = mg_[below] + areaG[b];
          mb_[i] = mb_[below] + areaB[b];
          m2_[i] = m2_[below] + area2[b];
        }
      }
    }
  }

  template <typename T>
  static T Vol(const Cube& c, const std::vector<T>& m) {
    // Inclusion-exclusion of the eight corner prefix sums gives the total over the cells in (R0,
    // R1] x (G0, G1] x (B0, B1].
    return m[Index(c.R1, c.G1, c.B1)] - m[Index(c.R1, c.G1, c.B0)] - m[Index(c.R1, c.G0, c.B1)] +
           m[Index(c.R1, c.G0, c.B0)] - m[Index(c.R0, c.G1, c.B1)] + m[Index(c.R0, c.G1, c.B0)] +
           m[Index(c.R0, c.G0, c.B1)] - m[Index(c.R0, c.G0, c.B0)];
  }

  // The part of Vol that does not depend on the cut position along dir.
  static int64_t Bottom(const Cube& c, Dir dir, const std::vector<int64_t>& m) {
    // Together with Top at the cube's upper bound this adds up to Vol, so Bottom + Top(pos) is the
    // total of the sub-cube cut off at pos.
    switch (dir) {
      case kRed:
        return -m[Index(c.R0, c.G1, c.B1)] + m[Index(c.R0, c.G1, c.B0)] + m[Index(c.R0, c.G0, c.B1)] -
               m[Index(c.R0, c.G0, c.B0)];
      case kGreen:
        return -m[Index(c.R1, c.G0, c.B1)] + m[Index(c.R1, c.G0, c.B0)] + m[Index(c.R0, c.G0, c.B1)] -
               m[Index(c.R0, c.G0, c.B0)];
      default:
        return -m[Index(c.R1, c.G1, c.B0)] + m[Index(c.R1, c.G0, c.B0)] + m[Index(c.R0, c.G1, c.B0)] -
               m[Index(c.R0, c.G0, c.B0)];
    }
  }

  // The part of Vol at cut position pos along dir.
  static int64_t Top(const Cube& c, Dir dir, int pos, const std::vector<int64_t>& m) {
    switch (dir) {
      case kRed:
        return m[Index(pos, c.G1, c.B1)] - m[Index(pos, c.G1, c.B0)] - m[Index(pos, c.G0, c.B1)] +
               m[Index(pos, c.G0, c.B0)];
      case kGreen:
        return m[Index(c.R1, pos, c.B1)] - m[Index(c.R1, pos, c.B0)] - m[Index(c.R0, pos, c.B1)] +
               m[Index(c.R0, pos, c.B0)];
      default:
        return m[Index(c.R1, c.G1, pos)] - m[Index(c.R1, c.G0, pos)] - m[Index(c.R0, c.G1, pos)] +
               m[Index(c.R0, c.G0, pos)];
    }
  }

  // The sum of squared deviations from the mean within the cube: the sum of squares minus |channel
  // sums|^2 / count.
  double Var(const Cube& c) const {
    const double dr = static_cast<double>(Vol(c, mr_)), dg = static_cast<double>(Vol(c, mg_)),
                 db = static_cast<double>(Vol(c, mb_));
    return Vol(c, m2_) - (dr * dr + dg * dg + db * db) / static_cast<double>(Vol(c, wt_));
  }

  // Tries each cut in [first, last) and scores sum^2 / weight for both halves. Since the squared
  // total is fixed, the largest score leaves the smallest total error. Positions leaving an empty
  // half are skipped, and cut stays -1 when none qualifies.
  double Maximize(const Cube& c, Dir dir, int first, int last, int& cut, int64_t wholeR, int64_t wholeG,
                  int64_t wholeB, int64_t wholeW) const {
    const int64_t baseR = Bottom(c, dir, mr_), baseG = Bottom(c, dir, mg_), baseB = Bottom(c, dir, mb_),
                  baseW = Bottom(c, dir, wt_);
    double best = 0.0;
    cut = -1;
    for (int i = first; i < last; ++i) {
      int64_t halfR = baseR + Top(c, dir, i, mr_), halfG = baseG + Top(c, dir, i, mg_),
              halfB = baseB + Top(c, dir, i, mb_), halfW = baseW + Top(c, dir, i, wt_);
      if (halfW == 0) continue;
      double temp = (static_cast<double>(halfR) * halfR + static_cast<double>(halfG) * halfG +
                     static_cast<double>(halfB) * halfB) / static_cast<double>(halfW);
      halfR = wholeR - halfR;
      halfG = wholeG - halfG;
      halfB = wholeB - halfB;
      halfW = wholeW - halfW;
      if (halfW == 0) continue;
      temp += (static_cast<double>(halfR) * halfR + static_cast<double>(halfG) * halfG +
               static_cast<double>(halfB) * halfB) / static_cast<double>(halfW);
      if (temp > best) {
        best = temp;
        cut = i;
      }
    }
    return best;
  }

  bool Cut(Cube& a, Cube& b) const {
    const int64_t wholeR = Vol(a, mr_), wholeG = Vol(a, mg_), wholeB = Vol(a, mb_), wholeW = Vol(a, wt_);
    int cutR, cutG, cutB;
    const double maxR = Maximize(a, kRed, a.R0 + 1, a.R1, cutR, wholeR, wholeG, wholeB, wholeW);
    const double maxG = Maximize(a, kGreen, a.G0 + 1, a.G1, cutG, wholeR, wholeG, wholeB, wholeW);
    const double maxB = Maximize(a, kBlue, a.B0 + 1, a.B1, cutB, wholeR, wholeG, wholeB, wholeW);
    Dir dir;
    // If all three scores are 0, red wins the comparison and cutR is -1, so this one check catches
    // every cube that cannot be split. A green or blue win means a positive score and so a valid
    // cut.
    if (maxR >= maxG && maxR >= maxB) {
      dir = kRed;
      if (cutR < 0) return false;  // nothing to split
    } else if (maxG >= maxR && maxG >= maxB) {
      dir = kGreen;
    } else {
      dir = kBlue;
    }
    b.R1 = a.R1;
    b.G1 = a.G1;
    b.B1 = a.B1;
    switch (dir) {
      // a keeps the part up to and including the cut; b takes the part from the cut up to a's old
      // upper bounds.
      case kRed: b.R0 = a.R1 = cutR; b.G0 = a.G0; b.B0 = a.B0; break;
      case kGreen: b.G0 = a.G1 = cutG; b.R0 = a.R0; b.B0 = a.B0; break;
      case kBlue: b.B0 = a.B1 = cutB; b.R0 = a.R0; b.G0 = a.G0; break;
    }
    return true;
  }
};

// ---- Mapping colours to a palette ------------------------------------------------------

// Exact nearest palette entry: each 8x8x8 cell of colour space keeps the
// entries that can be nearest to some colour in it.
class NearestMap {
 public:
  // The map keeps a reference to palette, so the palette must outlive it and stay unchanged while
  // Nearest is used.
  explicit NearestMap(const std::vector<TRGBQuad>& palette) : palette_(palette) {
    offsets_.resize(kCells + 1);
    std::vector<int64_t> minDistance(palette.size());
    for (int cell = 0; cell < kCells; ++cell) {
      offsets_[cell] = static_cast<uint32_t>(candidates_.size());
      // Lowest 8-bit corner of the 8x8x8 cube of colours this cell covers.
      const int lo[3] = {(cell >> 10) << 3, ((cell >> 5) & 31) << 3, (cell & 31) << 3};
      int64_t bound = INT64_MAX;
      for (size_t i = 0; i < palette.size(); ++i) {
        const int v[3] = {palette[i].Red, palette[i].Green, palette[i].Blue};
        int64_t dmin = 0, dmax = 0;
        for (int k = 0; k < 3; ++k) {
          const int hi = lo[k] + 7;
          const int below = v[k] < lo[k] ? lo[k] - v[k] : (v[k] > hi ? v[k] - hi : 0);
          const int far = std::max(std::abs(v[k] - lo[k]), std::abs(v[k] - hi));
          dmin += below * below;
          dmax += far * far;
        }
        minDistance[i] = dmin;
        // Every colour in the cell is within bound of some entry, so an entry whose nearest
        // possible distance exceeds bound can never win there. Any entry that ties the winner is
        // kept, so results match a scan of the whole palette.
        bound = std::min(bound, dmax);
      }
      for (size_t i = 0; i < palette.size(); ++i)
        if (minDistance[i] <= bound) candidates_.push_back(static_cast<uint8_t>(i));
    }
    offsets_[kCells] = static_cast<uint32_t>(candidates_.size());
  }

  // The first entry with the smallest squared distance.
  unsigned Nearest(int r, int g, int b) const {
    // r, g and b must be 0..255, or the cell index leaves the table.
    const int cell = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    unsigned best = 0;
    int bestDistance = INT32_MAX;
    for (uint32_t k = offsets_[cell]; k < offsets_[cell + 1]; ++k) {
      const TRGBQuad& q = palette_[candidates_[k]];
      const int dr = q.Red - r, dg = q.Green - g, db = q.Blue - b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = candidates_[k];
      }
    }
    return best;
  }

 private:
  static constexpr int kCells = 32 * 32 * 32;
  const std::vector<TRGBQuad>& palette_;
  // Cell c's candidates are candidates_[offsets_[c]] up to offsets_[c + 1], hence the extra
  // closing offset.
  std::vector<uint32_t> offsets_;
  std::vector<uint8_t> candidates_;
};

constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// Threshold offset in -spread/2 .. spread/2 for pixel (x, y).
inline int BayerOffset(int32_t x, int32_t y, int spread) {
  // Maps matrix value k in 0..63 onto a centred range. With spread 85 (four greys), k = 0 gives 0
  // - 42 = -42 and k = 63 gives 84 - 42 = 42.
  return ((2 * kBayer8[y & 7][x & 7] + 1) * spread) / 128 - spread / 2;
}

// Typical distance between neighbouring palette entries: the step the ordered dither spans.
int PaletteSpread(const std::vector<TRGBQuad>& palette) {
  // With fewer than two entries there is no step, so the ordered dither adds no offset.
  if (palette.size() < 2) return 0;
  double total = 0;
  for (size_t i = 0; i < palette.size(); ++i) {
    int best = INT32_MAX;
    for (size_t j = 0; j < palette.size(); ++j) {
      if (i == j) continue;
      const int dr = palette[i].Red - palette[j].Red, dg = palette[i].Green - palette[j].Green,
                db = palette[i].Blue - palette[j].Blue;
      best = std::min(best, dr * dr + dg * dg + db * db);
    }
    total += std::sqrt(static_cast<double>(best));
  }
  // Mean distance from each entry to its closest other entry, capped at 255. Black and white alone
  // are 441 apart and so give 255; duplicate entries pull the mean down.
  return std::min(255, static_cast<int>(total / static_cast<double>(palette.size())));
}

enum class Dither { None, Ordered, Floyd };

// One channel per pixel (grey) or three (colour) mapped through `nearest`,
// which takes clamped 0..255 values and returns an index.
template <int C, typename Nearest>
void MapPixels(const PixelStore& src, PixelStore& dst, Dither dither, int spread,
               const std::vector<TRGBQuad>& palette, Nearest nearest) {
  const int bits = dst.BitsPerPixel;
  auto sample = [](const uint8_t* px, int v[3]) {
    // The grey path reads only Red from palette entries, so it expects a grey palette.
    if constexpr (C == 1) {
      v[0] = imglib::GrayOf(px[2], px[1], px[0]);
    } else {
      v[0] = px[2];
      v[1] = px[1];
      v[2] = px[0];
    }
  };
  auto entry = [&](unsigned index, int v[3]) {
    const TRGBQuad& q = palette[index];
    if constexpr (C == 1) {
      v[0] = q.Red;
    } else {
      v[0] = q.Red;
      v[1] = q.Green;
      v[2] = q.Blue;
    }
  };
  if (dither != Dither::Floyd) {
    // Without error diffusion every row is independent, so rows are mapped in parallel.
    imglib::ParallelRows(src.Height, static_cast<uint64_t>(src.Width) * 8, [&](int32_t begin, int32_t end) {
      for (int32_t y = begin; y < end; ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* out = dst.Row(y);
        for (int32_t x = 0; x < src.Width; ++x) {
          int v[3];
          sample(in + 3 * static_cast<size_t>(x), v);
          if (dither == Dither::Ordered) {
            const int off = BayerOffset(x, y, spread);
            for (int c = 0; c < C; ++c) v[c] = std::clamp(v[c] + off, 0, 255);
          }
          imglib::SetIndexAt(out, bits, x, nearest(v));
        }
      }
    });
    return;
  }
  // Floyd-Steinberg, errors kept in sixteenths for this row and the next.
  const size_t width = static_cast<size_t>(src.Width);
  // One slot of padding at each end: slot x + 1 belongs to pixel x, so errors pushed past either
  // edge land in padding and are never read.
  std::vector<int32_t> current((width + 2) * C, 0), next((width + 2) * C, 0);
  for (int32_t y = 0; y < src.Height; ++y) {
    const uint8_t* in = src.Row(y);
    uint8_t* out = dst.Row(y);
    std::fill(next.begin(), next.end(), 0);
    for (size_t x = 0; x < width; ++x) {
      int v[3];
      sample(in + 3 * x, v);
      // Errors are stored as whole multiples and divided by 16 with rounding only when applied;
      // the error passed on is measured from this clamped value.
      for (int c = 0; c < C; ++c) v[c] = std::clamp(v[c] + ((current[(x + 1) * C + c] + 8) >> 4), 0, 255);
      const unsigned index = nearest(v);
      imglib::SetIndexAt(out, bits, static_cast<int32_t>(x), index);
      int p[3];
      entry(index, p);
      for (int c = 0; c < C; ++c) {
        const int e = v[c] - p[c];
        // Weights 7/16 to the right, then 3/16, 5/16 and 1/16 to the lower left, below and lower
        // right. Every row is scanned left to right.
        current[(x + 2) * C + c] += e * 7;
        next[x * C + c] += e * 3;
        next[(x + 1) * C + c] += e * 5;
        next[(x + 2) * C + c] += e;
      }
    }
    // After the swap, current holds the errors sent down from the row just done, and next is
    // zeroed before it is reused.
    std::swap(current, next);
  }
}

}  // namespace

ImgHandle ImgReduceColors(const ImgHandle& h, int colors, int method) {
  // Per the library convention, errors thrown in the body become the status and the empty handle
  // is returned.
  return imglib::Guard(ImgHandle(), [&] {
    const ImgImage& image = imglib::Need(h);
    if (colors < 2 || colors > 256)
      throw EImgError(kImgErrArgument, "Invalid colour count " + std::to_string(colors));
    // 127 is all seven method bits set together.
    if (method < 0 || method > 127)
      throw EImgError(kImgErrArgument, "Invalid colour reduction method " + std::to_string(method));
    // The strongest dither bit wins; with no dither bit set, colours go straight to the nearest
    // entry.
    const Dither dither = (method & kImgDitherFloyd)     ? Dither::Floyd
                          : (method & kImgDitherOrdered) ? Dither::Ordered
                                                         : Dither::None;
    PixelStore converted;
    const PixelStore* src = &image.Pixels;
    // Every source is first made 24-bit BGR so the quantisers and the mapping read three bytes per
    // pixel.
    if (src->BitsPerPixel != 24) {
      converted = imglib::ToBgr24(*src);
      src = &converted;
    }
    const bool paletteBits = method & (kImgPaletteFixed | kImgPaletteMedianCut | kImgPaletteWu);
    // Example: colors 2 with method 4 gives the grey pair {0, 255} with Floyd-Steinberg. Method 20
    // has a palette bit, but FixedPalette(2) falls back to the same greys anyway.
    const bool gray = (method & kImgReduceGray) || (colors == 2 && !paletteBits);
    std::vector<TRGBQuad> palette;
    if (gray)
      palette = GrayPalette(colors);
    else if (method & kImgPaletteWu || !paletteBits)
      palette = WuQuantizer().Run(*src, colors);
    else if (method & kImgPaletteMedianCut)
      palette = MedianCutPalette(*src, colors);
    else
      palette = FixedPalette(colors);

    PixelStore out;
    // 2 colours give 1 bit, 3..16 give 4 bits, 17..256 give 8 bits.
    const int bits = colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
    imglib::AllocatePixels(out, src->Width, src->Height, bits);
    out.XPelsPerMeter = src->XPelsPerMeter;
    out.YPelsPerMeter = src->YPelsPerMeter;
    if (gray) {
      const int levels = colors;
      // Even grey steps let the index be computed directly, rounding v x (levels - 1) / 255. For 4
      // levels, v = 128 gives 1023 / 510 = 2 (grey 170) and v = 127 gives 1 (grey 85). The dither
      // spread is one grey step.
      MapPixels<1>(*src, out, dither, 255 / (levels - 1), palette, [levels](const int v[3]) {
        return static_cast<unsigned>((v[0] * (levels - 1) * 2 + 255) / 510);
      });
    } else {
      // The map and its borrowed palette are used only inside this block; the palette is resized
      // afterwards.
      const NearestMap map(palette);
      MapPixels<3>(*src, out, dither, PaletteSpread(palette), palette,
                   [&map](const int v[3]) { return map.Nearest(v[0], v[1], v[2]); });
    }
    // Quantisers may return fewer entries than asked (and 10 fixed colours still need 16 slots),
    // so the palette is padded with black to 2^bits entries.
    palette.resize(size_t{1} << bits);
    out.Palette = std::move(palette);
    return imglib::MakeResult(image, std::move(out));
  });
}

ImgHandle ImgIncreaseColors(const ImgHandle& h, int bits) {
  return imglib::Guard(ImgHandle(), [&] {
    const ImgImage& image = imglib::Need(h);
    const PixelStore& src = image.Pixels;
    // Only 4, 8 and 24 bits are accepted; the same depth as the source is allowed and simply
    // copies it.
    if (bits != 4 && bits != 8 && bits != 24)
      throw EImgError(kImgErrArgument, "Invalid colour depth " + std::to_string(bits));
    // A 24-bit source fails here for 4 and 8 bits, so the index copy below only ever sees palette
    // pictures.
    if (bits < src.BitsPerPixel)
      throw EImgError(kImgErrArgument, "The picture already has more than " + std::to_string(bits) +
                                           " bits per pixel");
    if (bits == 24) return imglib::MakeResult(image, imglib::ToBgr24(src));
    PixelStore out;
    imglib::AllocatePixels(out, src.Width, src.Height, bits);
    out.XPelsPerMeter = src.XPelsPerMeter;
    out.YPelsPerMeter = src.YPelsPerMeter;
    out.Palette = src.Palette;
    // Indices are copied unchanged; each fits the wider depth, and the new palette slots are
    // black. Example: index 1 of a 1-bit picture stays index 1 in a 4-bit one.
    out.Palette.resize(size_t{1} << bits);
    for (int32_t y = 0; y < src.Height; ++y) {
      const uint8_t* in = src.Row(y);
      uint8_t* o = out.Row(y);
      for (int32_t x = 0; x < src.Width; ++x)
        imglib::SetIndexAt(o, bits, x, imglib::IndexAt(in, src.BitsPerPixel, x));
    }
    return imglib::MakeResult(image, std::move(out));
  });
}

}  // namespace kelvra
