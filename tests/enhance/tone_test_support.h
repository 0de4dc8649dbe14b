// Small pictures and map fixtures for the tone-table tests.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "enhance/tone_tables.h"
#include "imaging/bitmap.h"

namespace kelvra {

struct TRgb {
  int32_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

inline void PutPixel(TBitmap& b, int32_t x, int32_t y, TRgb c) {
  uint8_t* p = b.ScanLine(y) + 3 * x;
  p[0] = static_cast<uint8_t>(c.B);
  p[1] = static_cast<uint8_t>(c.G);
  p[2] = static_cast<uint8_t>(c.R);
}

inline TRgb GetPixel(const TBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

// A 24-bit picture one row high with the given pixels.
inline void MakeRow(TBitmap& b, std::initializer_list<TRgb> pixels) {
  b.SetSize(static_cast<int32_t>(pixels.size()), 1);
  int32_t x = 0;
  for (const TRgb& c : pixels) PutPixel(b, x++, 0, c);
}

// Maps that are nothing like the identity, so a builder's writes show: entry i = 255 - i.
inline TToneMaps InvertedMaps() {
  TToneMaps maps;
  for (int i = 0; i < 256; ++i)
    maps.RedMap[i] = maps.GreenMap[i] = maps.BlueMap[i] = static_cast<uint8_t>(255 - i);
  return maps;
}

inline TToneMaps IdentityMaps() {
  TToneMaps maps;
  ResetMaps(maps);
  return maps;
}

}  // namespace kelvra
