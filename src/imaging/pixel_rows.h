// Row-at-a-time pixel helpers shared by the bitmap conversions and the drawing code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "imaging/pixel_store.h"

namespace kelvra {

// A palette padded with black to 256 entries, so any stored index can be looked up.
std::array<TRGBQuad, 256> FullPalette(std::span<const TRGBQuad> palette);

// One index byte per pixel from a 1-, 4- or 8-bit row (leftmost pixel in the high bits).
void UnpackIndices(const uint8_t* row, int bitsPerPixel, int32_t width, uint8_t* indices);

// The reverse of UnpackIndices over whole bytes: for 1 bit any nonzero index sets the
// bit, for 4 bits the low nibble is kept. Bits of the last byte past width become 0.
void PackIndices(const uint8_t* indices, int bitsPerPixel, int32_t width, uint8_t* row);

// Blue, green, red of each index through a full palette.
void IndicesToBgr(const uint8_t* indices, int32_t width, const std::array<TRGBQuad, 256>& palette,
                  uint8_t* bgr);

// Fills dst (allocated, the size of src) with src's pixels in dst's depth and palette:
// through src's palette to 24 bits, by index when both palettes are the same, else by
// the nearest entry of dst's palette.
void ConvertPixels(const PixelStore& src, PixelStore& dst);

// True when the store's fields agree: a bit count of 1, 4, 8 or 24, the stride of the
// width, Height x Stride bytes (or no bytes and no size), no more palette entries
// than the bit count can index, and none for 24 bits.
bool IsWellFormed(const PixelStore& store);

}  // namespace kelvra
