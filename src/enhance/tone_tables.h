// Tone tables: builders that fill a 256-entry table per colour channel, and the passes
// that replace every channel value of a 24-bit bitmap by its table entry.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/bitmap.h"

namespace kelvra {

using TToneMap = std::array<uint8_t, 256>;
using TGainMap = std::array<uint16_t, 256>;

// The channel maps every tonal operation works through. Builders fill one map chosen by
// a channel number (0 red, 1 green, anything else blue); many also set entry 0 of all
// three maps to 0. Maps keep their contents between operations.
struct TToneMaps {
  TToneMap RedMap{};
  TToneMap GreenMap{};
  TToneMap BlueMap{};
  // Filled only by SetBrightLUTex; entries never exceed 255.
  TGainMap RedGainMap{};
  TGainMap GreenGainMap{};
  TGainMap BlueGainMap{};
};

TToneMap& ChannelMap(TToneMaps& maps, int32_t ch);
TGainMap& ChannelGainMap(TToneMaps& maps, int32_t ch);

// Builders. Integer arguments are as the callers give them; table indices a range puts
// outside 0..255 are skipped and entries are limited to 0..255.
void ResetMaps(TToneMaps& maps);
void SetGammaLUT(TToneMaps& maps, int32_t a, int32_t ch, bool blend);  // a in hundredths
void SetBrightLUT(TToneMaps& maps, int32_t a, int32_t ch);
void SetBrightLUTex(TToneMaps& maps, int32_t a, int32_t ch);  // fills a gain map
void SetShiftLUT(TToneMaps& maps, int32_t a, int32_t ch);
void SetContrastLUT(TToneMaps& maps, int32_t a, int32_t ch);
void SetGammaContrastLUT(TToneMaps& maps, int32_t a, int32_t ch);  // a in 1/256
void SetSupressLUT(TToneMaps& maps, int32_t low, int32_t high, int32_t ch);
void SetStretchLUT(TToneMaps& maps, int32_t low, int32_t high, int32_t ch);
void SetLoRemap(TToneMaps& maps, int32_t low, int32_t high, int32_t ch);
void SetHiRemap(TToneMaps& maps, int32_t high, int32_t low, int32_t ch);  // high first
void SetEqLUT(TToneMaps& maps, int32_t c, int32_t w, int32_t s, int32_t ch);
void SetMidToneLUT(TToneMaps& maps, int32_t a);  // GreenMap entries 0..127 only

// Passes over a 24-bit bitmap (std::invalid_argument for a non-empty bitmap of another
// depth). They change pixels only; the caller does the window's finishing step.
void ColorFilterBitmap(TBitmap& bitmap, const TToneMaps& maps);
// Every channel value v becomes 255 - Map[255 - v]: the maps run on the negative.
void NegColorFilterBitmap(TBitmap& bitmap, const TToneMaps& maps);
// GreenMap applied to the HLS lightness.
void LuminanceFilterBitmap(TBitmap& bitmap, const TToneMaps& maps);
// GreenMap then BlueMap applied to the HLS saturation.
void SaturationFilterBitmap(TBitmap& bitmap, const TToneMaps& maps);

// The view gamma (hundredths) on a freshly opened picture: 1-bit pictures are left alone
// (false); anything else becomes 24 bits and goes through SetGammaLUT(viewGamma, ch,
// blend) for all three channels (true). Callers skip a view gamma of 100.
bool DoGamma(TBitmap& bitmap, int32_t viewGamma, TToneMaps& maps);

}  // namespace kelvra
