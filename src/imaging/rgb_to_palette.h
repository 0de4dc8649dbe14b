// Nearest palette entry of a colour, with the cache every palette picture keeps for SetPixel.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/dib_palette.h"

namespace kelvra {

class TRgbToPaletteConverter {
 public:
  static constexpr size_t kCacheSlots = 1020;

  // Keeps a reference: the palette must outlive the converter. Whoever changes
  // the palette's entries calls ClearCache.
  explicit TRgbToPaletteConverter(const TPaletteRecord& palette) : palette_(&palette) {}

  // Index of the entry nearest to colour (0xRRGGBB) by squared distance; the
  // first of equally near entries wins. 0 for a palette without entries.
  int NearestIndex(uint32_t color);

  void ClearCache() { cache_.fill(Slot{}); }

 private:
  struct Slot {
    uint32_t Color = 0;
    int Index = -1;  // -1: empty
  };

  const TPaletteRecord* palette_;
  std::array<Slot, kCacheSlots> cache_{};
};

}  // namespace kelvra
