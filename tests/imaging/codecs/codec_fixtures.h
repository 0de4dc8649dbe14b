// Small pictures and hand-built files for the codec tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/byte_order.h"
#include "imaging/dib_graphic.h"

namespace kelvra::test {

// Bytes assembled field by field.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(std::initializer_list<int> xs) {
    for (int x : xs) v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Bytes& u16(uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
    return *this;
  }
  Bytes& u32(uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    return *this;
  }
  Bytes& fill(size_t n, uint8_t x = 0) {
    v.insert(v.end(), n, x);
    return *this;
  }
  Bytes& add(const std::vector<uint8_t>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return *this;
  }
  size_t size() const { return v.size(); }
};

// Decodes bytes into pic through its LoadFromStream.
inline void Load(TDibGraphic& pic, const std::vector<uint8_t>& bytes) {
  TMemoryStream in = TMemoryStream::View(bytes);
  pic.LoadFromStream(in);
}

// A palette that is not the default one, so a writer that drops it is caught.
inline TPaletteRecord OddPalette(int entries) {
  TPaletteRecord p;
  p.Count = static_cast<uint16_t>(entries);
  for (int i = 0; i < entries; ++i)
    p.Entries[i] = TRGBQuad{static_cast<uint8_t>(i * 7 + 3), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(i * 13 + 1), 0};
  return p;
}

// A picture with every pixel set from its position; palette formats get OddPalette,
// or their default palette when oddPalette is false.
inline void FillPattern(TDibGraphic& pic, TDibFormat format, int w, int h, bool oddPalette = true) {
  const int bits = DibFormatBits(format);
  const TPaletteRecord palette = OddPalette(bits == 24 ? 0 : 1 << bits);
  pic.NewImage(w, h, format, bits == 24 || !oddPalette ? nullptr : &palette, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = x * 31 + y * 17 + x * y;
      if (bits == 24)
        pic.SetPixel(x, y, static_cast<uint32_t>((v * 2654435761u) & 0xFFFFFF));
      else
        pic.SetPixelIndex(x, y, v % (1 << bits));
    }
}

}  // namespace kelvra::test
