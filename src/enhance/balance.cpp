#include "enhance/balance.h"

#include <algorithm>
#include <array>

#include "enhance/hls.h"
#include "enhance/pixel_walk.h"

namespace kelvra {

namespace {

uint8_t Byte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// step(p) for every pixel of the rows of each band.
template <typename Step>
void ForEachPixelInBands(TBitmap& bitmap, Step step) {
  const size_t rowBytes = static_cast<size_t>(std::max(bitmap.Width(), 0)) * 3;
  ForEachRowBand(bitmap, [&](int32_t first, int32_t count) {
    for (int32_t y = first; y < first + count; ++y) {
      uint8_t* p = bitmap.ScanLine(y);
      for (uint8_t* end = p + rowBytes; p != end; p += 3) step(p);
    }
  });
}

// step(p, q) for the pixels at the same place of the written picture and the other one;
// nothing when the two are not comparable.
template <typename Step>
void ForEachPixelPair(TBitmap& written, const TBitmap& other, Step step) {
  if (!Comparable(written, other)) return;
  const size_t rowBytes = static_cast<size_t>(written.Width()) * 3;
  ForEachRowBand(written, [&](int32_t first, int32_t count) {
    for (int32_t y = first; y < first + count; ++y) {
      uint8_t* p = written.ScanLine(y);
      const uint8_t* q = other.ScanLine(y);
      for (uint8_t* end = p + rowBytes; p != end; p += 3, q += 3) step(p, q);
    }
  });
}

}  // namespace

TWhitePoint WhiteMax(const TBitmap& bitmap) {
  RequireTwentyFourBits(bitmap);
  int32_t candH = 3599, candL = 0, candS = 3599;
  // The order decides which of several qualifying pixels wins, so it is the design's. A
  // candidate of hue or saturation 0 can no longer be beaten: the scan ends there.
  for (int32_t y = bitmap.Height() - 1; y >= 0 && candH > 0 && candS > 0; --y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = bitmap.Width() - 1; x >= 0 && candH > 0 && candS > 0; --x) {
      const uint8_t* p = row + 3 * x;
      int32_t h, l, s;
      RGBToHLS(p[2], p[1], p[0], h, l, s);
      if (h < candH && s < candS) candH = h, candL = l, candS = s;
    }
  }
  int32_t r, g, b;
  HLSToRGB(candH, candL, candS, r, g, b);
  return {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
}

void WhiteProfile(TBitmap& bitmap) {
  ForEachPixelInBands(bitmap, [](uint8_t* p) {
    int32_t h, l, s;
    RGBToHLS(p[2], p[1], p[0], h, l, s);
    if (s > 900) p[0] = p[1] = p[2] = 0;
  });
}

namespace {

// The HLS round trip of a balanced colour. Scaled so its largest channel is 255, the
// colour has one channel at 255 (or is black), so three tables of the other two channels
// hold every round trip: table[c][a][b] for channel c at 255 and the others a, b in order.
class TBalancedColours {
 public:
  TBalancedColours() : table_(3 * 256 * 256) {
    for (int32_t c = 0; c < 3; ++c)
      for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b) {
          int32_t rgb[3];
          rgb[c] = 255;
          rgb[c == 0 ? 1 : 0] = a;
          rgb[c == 2 ? 1 : 2] = b;
          int32_t h, l, s, r, g, bl;
          RGBToHLS(rgb[0], rgb[1], rgb[2], h, l, s);
          HLSToRGB(h, l, s, r, g, bl);
          table_[Index(c, a, b)] = {Byte(r), Byte(g), Byte(bl)};
        }
  }
  // dR, dG, dB scaled, one of them 255.
  const std::array<uint8_t, 3>& RoundTrip(int32_t dR, int32_t dG, int32_t dB) const {
    if (dR == 255) return table_[Index(0, dG, dB)];
    if (dG == 255) return table_[Index(1, dR, dB)];
    return table_[Index(2, dR, dG)];
  }

 private:
  static size_t Index(int32_t c, int32_t a, int32_t b) { return (static_cast<size_t>(c) * 256 + a) * 256 + b; }
  std::vector<std::array<uint8_t, 3>> table_;
};

}  // namespace

void BalanceFilter(TBitmap& bitmap, const TToneMaps& maps) {
  static const TBalancedColours balanced;
  ForEachPixelInBands(bitmap, [&maps](uint8_t* p) {
    const int32_t b = p[0], g = p[1], r = p[2];
    int32_t dR = maps.RedGainMap[r], dG = maps.GreenGainMap[g], dB = maps.BlueGainMap[b];
    const int32_t top = std::max({dR, dG, dB});
    int32_t nR = 0, nG = 0, nB = 0;  // black goes round the HLS grid to black
    if (top != 0) {
      dR = std::min(255, dR * 255 / top);
      dG = std::min(255, dG * 255 / top);
      dB = std::min(255, dB * 255 / top);
      const std::array<uint8_t, 3>& n = balanced.RoundTrip(dR, dG, dB);
      nR = n[0], nG = n[1], nB = n[2];
    }
    const int32_t t = std::min(255, MaskLuminance(r, g, b));
    const auto mix = [t](int32_t c, int32_t n) { return Byte(std::min(255, c * (255 - t) / 255 + n * t / 255)); };
    p[0] = mix(b, nB);
    p[1] = mix(g, nG);
    p[2] = mix(r, nR);
  });
}

TBalanceGammaTable BalanceGammaTable(const TToneMap& greenMap) {
  TBalanceGammaTable table(256);
  for (int32_t t = 0; t < 256; ++t)
    for (int32_t c = 0; c < 256; ++c) table[t][c] = Byte(std::min(255, c * t / 255 + greenMap[c] * (255 - t) / 255));
  return table;
}

void BalanceGammaFilter(TBitmap& bitmap, const TToneMaps& maps) {
  // One table per luminance: the pass is then three lookups a pixel.
  const TBalanceGammaTable table = BalanceGammaTable(maps.GreenMap);
  ForEachPixelInBands(bitmap, [&table](uint8_t* p) {
    const auto& row = table[std::min(255, MaskLuminance(p[2], p[1], p[0]))];
    p[0] = row[p[0]];
    p[1] = row[p[1]];
    p[2] = row[p[2]];
  });
}

bool Comparable(const TBitmap& picture, const TBitmap& other) {
  return !picture.Empty() && !other.Empty() && picture.PixelFormat() == pf24bit && other.PixelFormat() == pf24bit &&
         picture.Width() == other.Width() && picture.Height() == other.Height();
}

void DoCompositeMask(TBitmap& picture, TBitmap& other, TToneMaps& maps, int32_t gamma, int32_t blend, bool invert,
                     bool swap) {
  SetGammaLUT(maps, gamma, 1, false);
  const TToneMap& mask = maps.GreenMap;
  TBitmap& target = swap ? other : picture;
  const TBitmap& source = swap ? picture : other;
  ForEachPixelPair(target, source, [&](uint8_t* t, const uint8_t* s) {
    int64_t f = MaskLuminance(t[2], t[1], t[0]);
    if (blend < 99) {
      const int64_t o = MaskLuminance(s[2], s[1], s[0]);
      f = blend == 0 ? o : std::min<int64_t>(255, f * blend / 99 + o * (99 - int64_t{blend}) / 99);
    }
    f = std::clamp<int64_t>(f, 0, 255);  // a script's blend below 0 can take it outside
    const int32_t m = invert ? mask[255 - f] : mask[f];
    for (int i = 0; i < 3; ++i) t[i] = Byte(std::min(255, m * t[i] / 255 + s[i] * (255 - m) / 255));
  });
}

void DoAverageBitmap(TBitmap& picture, const TBitmap& other, int32_t weight) {
  // A weight above 100 takes the main picture negatively; results are limited to 0..255.
  const int64_t w = weight;
  ForEachPixelPair(picture, other, [w](uint8_t* p, const uint8_t* q) {
    for (int i = 0; i < 3; ++i) p[i] = Byte(p[i] * (100 - w) / 100 + q[i] * w / 100);
  });
}

void MaximumBitmap(TBitmap& picture, const TBitmap& other) {
  ForEachPixelPair(picture, other, [](uint8_t* p, const uint8_t* q) {
    for (int i = 0; i < 3; ++i) p[i] = std::max(p[i], q[i]);
  });
}

}  // namespace kelvra
