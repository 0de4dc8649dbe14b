// Small pictures and packed DIBs built in the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "imaging/imglib/imglib.h"

namespace kelvra::test {

// Fields follow a 24-bit pixel's memory order, B then G then R, which is why Rgb below reorders
// its arguments. operator< orders by R, then G, then B, so Bgr can key a std::set.
struct Bgr {
  uint8_t B = 0, G = 0, R = 0;
  friend bool operator==(const Bgr&, const Bgr&) = default;
  friend bool operator<(const Bgr& a, const Bgr& b) {
    return (a.R << 16 | a.G << 8 | a.B) < (b.R << 16 | b.G << 8 | b.B);
  }
};

inline Bgr Rgb(uint8_t r, uint8_t g, uint8_t b) { return Bgr{b, g, r}; }

// Every pixel gets the fill colour, black by default. Row(y) gives the start of row y, and each
// pixel takes three bytes.
inline PixelStore MakeBgr(int32_t w, int32_t h, Bgr fill = {}) {
  PixelStore p;
  p.Allocate(w, h, 24);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* px = p.Row(y) + 3 * x;
      px[0] = fill.B;
      px[1] = fill.G;
      px[2] = fill.R;
    }
  return p;
}

inline void Put(PixelStore& p, int32_t x, int32_t y, Bgr c) {
  uint8_t* px = p.Row(y) + 3 * x;
  px[0] = c.B;
  px[1] = c.G;
  px[2] = c.R;
}

// In 1-bit rows the leftmost pixel is in the top bit, so x = 10 reads byte 1, bit 5. At 4 bits an
// even x is the high nibble and an odd x the low one.
inline unsigned Index(const PixelStore& p, int32_t x, int32_t y) {
  const uint8_t* row = p.Row(y);
  switch (p.BitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

inline void PutIndex(PixelStore& p, int32_t x, int32_t y, unsigned v) {
  uint8_t* row = p.Row(y);
  switch (p.BitsPerPixel) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      // Sets or clears only this pixel's bit and leaves the other seven.
      row[x >> 3] = v ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
      break;
    }
    case 4:
      // Keeps the neighbouring nibble; v is expected to be below 16.
      row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | v)
                            : static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
      break;
    default: row[x] = static_cast<uint8_t>(v);
  }
}

// The colour of a pixel at any depth.
inline Bgr At(const PixelStore& p, int32_t x, int32_t y) {
  if (p.BitsPerPixel == 24) {
    const uint8_t* px = p.Row(y) + 3 * x;
    return Bgr{px[0], px[1], px[2]};
  }
  // at throws when an index has no palette entry.
  const TRGBQuad& q = p.Palette.at(Index(p, x, y));
  return Bgr{q.Blue, q.Green, q.Red};
}

inline std::set<Bgr> Colours(const PixelStore& p) {
  std::set<Bgr> s;
  for (int32_t y = 0; y < p.Height; ++y)
    for (int32_t x = 0; x < p.Width; ++x) s.insert(At(p, x, y));
  return s;
}

// A palette picture with the given palette, all pixels index 0.
inline PixelStore MakeIndexed(int32_t w, int32_t h, int bits, std::vector<TRGBQuad> palette) {
  PixelStore p;
  p.Allocate(w, h, bits);
  // Short palettes are padded with zero entries up to 2^bits, and longer ones are cut.
  palette.resize(size_t{1} << bits);
  p.Palette = std::move(palette);
  return p;
}

inline std::vector<TRGBQuad> BlackWhite() { return {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}}; }

inline ImgHandle Handle(PixelStore p) { return ImgFromPixels(std::move(p)); }

// ---- Packed DIBs ----------------------------------------------------------------------

inline void Le16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = x >> 8;
}
inline void Le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// Field order matches the header and is relied on by the tests' brace initialisers.
struct DibLayout {
  int32_t Width = 2, Height = 2;
  uint16_t Planes = 1, Bits = 24;
  uint32_t Compression = 0, ColorsUsed = 0;
  uint32_t TableEntries = 0;  // colour table written
  bool WritePixels = true;    // false: the header claims pixels that are not there
};

// Header, table of TableEntries (entry i = grey i * 40), pixel bytes with
// stride x |height| bytes where byte k = k & 0xFF.
inline std::vector<uint8_t> MakeDib(const DibLayout& s) {
  // Rows are rounded up to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes. A negative width gives a zero stride. A negative height means top-down rows;
  // it is negated in 64 bits so INT32_MIN works.
  const uint64_t stride = (static_cast<uint64_t>(s.Width > 0 ? s.Width : 0) * s.Bits + 31) / 32 * 4;
  const int64_t rows = s.Height < 0 ? -int64_t{s.Height} : s.Height;
  std::vector<uint8_t> v(40 + 4 * s.TableEntries + (s.WritePixels ? stride * rows : 0));
  Le32(v, 0, 40);
  Le32(v, 4, static_cast<uint32_t>(s.Width));
  Le32(v, 8, static_cast<uint32_t>(s.Height));
  Le16(v, 12, s.Planes);
  Le16(v, 14, s.Bits);
  Le32(v, 16, s.Compression);
  // This is the pixel size the header states, even when WritePixels leaves the bytes out. Offset
  // 36 stays zero.
  Le32(v, 20, static_cast<uint32_t>(stride * static_cast<uint64_t>(rows)));
  Le32(v, 24, 2835);
  Le32(v, 28, 2835);
  Le32(v, 32, s.ColorsUsed);
  for (uint32_t i = 0; i < s.TableEntries; ++i) {
    // Blue, green and red all equal i*40 and the fourth byte stays zero. The value wraps above
    // entry 6.
    const uint8_t g = static_cast<uint8_t>(i * 40);
    v[40 + 4 * i] = g;
    v[41 + 4 * i] = g;
    v[42 + 4 * i] = g;
  }
  const size_t pixels = 40 + 4 * s.TableEntries;
  // Pixel bytes count up from the start of the pixel data, wrapping at 256.
  for (size_t k = pixels; k < v.size(); ++k) v[k] = static_cast<uint8_t>((k - pixels) & 0xFF);
  return v;
}

// A BMP file around a packed DIB.
inline std::vector<uint8_t> MakeBmpFile(const std::vector<uint8_t>& dib, uint32_t tableEntries) {
  std::vector<uint8_t> v(14 + dib.size());
  std::copy(dib.begin(), dib.end(), v.begin() + 14);
  v[0] = 'B';
  v[1] = 'M';
  Le32(v, 2, static_cast<uint32_t>(14 + dib.size()));
  // The pixel data offset assumes the 40-byte header that MakeDib writes.
  Le32(v, 10, 14 + 40 + 4 * tableEntries);
  return v;
}

}  // namespace kelvra::test
