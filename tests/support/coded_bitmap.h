// A 24-bit test picture whose every pixel differs from its neighbours: blue x, green y,
// red x + y, so any moved, lost or turned pixel shows.
#pragma once

#include "imaging/bitmap.h"

namespace kelvra::test {

inline void FillCoded(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x + y);
    }
}

}  // namespace kelvra::test
