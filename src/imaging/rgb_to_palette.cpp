/*
 * Finds a palette index for a colour by a linear search of the palette's used entries, caching
 * each answer in a direct-mapped table.
 */
#include "imaging/rgb_to_palette.h"

#include <limits>

namespace kelvra {

int TRgbToPaletteConverter::NearestIndex(uint32_t color) {
  // Slots are shared: colours 5 and 1025 both land in slot 5, and the later lookup overwrites the
  // earlier.
  Slot& slot = cache_[color % kCacheSlots];
  if (slot.Index != -1 && slot.Color == color) return slot.Index;

  const int b = static_cast<int>(color & 0xFF);
  const int g = static_cast<int>((color >> 8) & 0xFF);
  const int r = static_cast<int>((color >> 16) & 0xFF);
  const auto entries = palette_->Used();
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < entries.size(); ++i) {
    const int db = b - entries[i].Blue;
    const int dg = g - entries[i].Green;
    const int dr = r - entries[i].Red;
    const int distance = db * db + dg * dg + dr * dr;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
      if (distance == 0) break;
    }
  }
  slot = Slot{color, best};
  return best;
}

}  // namespace kelvra
