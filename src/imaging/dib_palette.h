// The six picture formats of TDibGraphic, the palette record and the default palettes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/pixel_store.h"

namespace kelvra {

enum TDibFormat : int {
  dfBlackWhite = 0,
  dfGray16 = 1,
  dfGray256 = 2,
  dfColor16 = 3,
  dfColor256 = 4,
  dfTrueColor = 5,
};

inline bool IsValidDibFormat(int format) { return format >= dfBlackWhite && format <= dfTrueColor; }

// "B/W", "4bpp gray", ...; an empty text for a value outside the enumeration.
const char* DibFormatName(TDibFormat format);

// 1, 4, 8 or 24; 0 for a value outside the enumeration.
int DibFormatBits(TDibFormat format);

inline bool IsPaletteFormat(TDibFormat format) {
  return IsValidDibFormat(format) && format != dfTrueColor;
}

// Version word, entry count and up to 256 DIB colour-table entries (blue, green, red, 0).
struct TPaletteRecord {
  static constexpr uint16_t kVersion = 0x0300;
  static constexpr size_t kMaxEntries = 256;

  uint16_t Version = kVersion;
  uint16_t Count = 0;
  std::array<TRGBQuad, kMaxEntries> Entries{};

  // The entries in use (Count, capped at 256).
  std::span<const TRGBQuad> Used() const {
    return {Entries.data(), Count < kMaxEntries ? Count : kMaxEntries};
  }

  static TPaletteRecord FromEntries(std::span<const TRGBQuad> entries);

  // Version, count, then Count entries, all little-endian: 4 + 4 x Count bytes.
  std::vector<uint8_t> Serialize() const;
  // Nothing when the bytes are too short or the count is above 256.
  static std::optional<TPaletteRecord> Deserialize(std::span<const uint8_t> bytes);
};

// The default palette of a palette format; a record with no entries for dfTrueColor.
// Built on first use and never changed afterwards.
const TPaletteRecord& DefaultPalette(TDibFormat format);

// A colour value 0xRRGGBB from a palette entry and back.
inline uint32_t QuadToColor(const TRGBQuad& q) {
  return uint32_t{q.Blue} | (uint32_t{q.Green} << 8) | (uint32_t{q.Red} << 16);
}
inline TRGBQuad ColorToQuad(uint32_t color) {
  return TRGBQuad{static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                  static_cast<uint8_t>(color >> 16), 0};
}

}  // namespace kelvra
