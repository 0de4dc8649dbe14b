// White point, colour balance and the blends of a picture with a second one through a
// luminance mask: the building blocks of the automatic corrections that mix a corrected
// picture with the one they started from. Passes take 24-bit bitmaps (std::invalid_argument
// otherwise) and walk them in row bands where each pixel's result is its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "enhance/tone_tables.h"
#include "imaging/bitmap.h"

namespace kelvra {

// R · 3 div 10 + G · 6 div 10 + B div 10: the weighting the masks use (at most 254).
constexpr int32_t MaskLuminance(int32_t r, int32_t g, int32_t b) { return r * 3 / 10 + g * 6 / 10 + b / 10; }

struct TWhitePoint {
  int32_t Red = 0, Green = 0, Blue = 0;
  // red + 256 · green + 65536 · blue
  int32_t Packed() const { return Red + 256 * Green + 65536 * Blue; }
  friend bool operator==(const TWhitePoint&, const TWhitePoint&) = default;
};

// Scans from the last row up and the last pixel of a row to the first; a pixel replaces
// the candidate (hue 3599, lightness 0, saturation 3599) when both its hue and its
// saturation are lower. The candidate converted back is the white point.
TWhitePoint WhiteMax(const TBitmap& bitmap);
// Pixels whose saturation exceeds 900 become black.
void WhiteProfile(TBitmap& bitmap);
// The gain maps give each pixel a balanced colour, scaled so its largest channel is 255
// and quantised by an HLS round trip; bright pixels take it, dark ones keep their own.
void BalanceFilter(TBitmap& bitmap, const TToneMaps& maps);
// GreenMap on every channel, full in the shadows and fading out towards the highlights.
void BalanceGammaFilter(TBitmap& bitmap, const TToneMaps& maps);
// What BalanceGammaFilter makes of a channel value c of a pixel of mask luminance t:
// table[t][c].
using TBalanceGammaTable = std::vector<std::array<uint8_t, 256>>;
TBalanceGammaTable BalanceGammaTable(const TToneMap& greenMap);

// Two 24-bit pictures of the same size: what the blends below need; they do nothing to
// pictures that are not comparable.
bool Comparable(const TBitmap& picture, const TBitmap& other);

// Blends target with source through the mask GreenMap[f] (GreenMap built here with
// SetGammaLUT(gamma, green, no blend)); f is the target's luminance, mixed with the
// source's by blend/99 when blend < 99 (the source's alone at 0); invert reads
// GreenMap[255 - f]. With swap the roles change and other is written instead.
void DoCompositeMask(TBitmap& picture, TBitmap& other, TToneMaps& maps, int32_t gamma, int32_t blend, bool invert,
                     bool swap);
// picture = picture · (100 - weight) div 100 + other · weight div 100, per channel.
void DoAverageBitmap(TBitmap& picture, const TBitmap& other, int32_t weight);
// The larger of the two values, per channel.
void MaximumBitmap(TBitmap& picture, const TBitmap& other);

}  // namespace kelvra
