// HLS passes over a row of blue-green-red pixels: each pixel to hue, lightness and
// saturation, one of them replaced through a 256-entry table (indexed by HlsToIndex),
// and back. Sixteen pixels at a time where the processor has 512-bit integer vectors;
// the bytes are those of RGBToHLS and StoreHLS on every pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvra {

enum class THlsPart { Lightness, Saturation };

// table[i]: the new lightness or saturation (0..3600) for index i of the old one.
void RecolourRowHls(uint8_t* row, size_t pixels, THlsPart part, const std::array<int32_t, 256>& table);

}  // namespace kelvra
