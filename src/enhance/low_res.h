// LowRes: the bit-limiting posterize. Every channel byte keeps only its top bits, so a
// picture shows at most 2^bits levels per channel. The posterize of the colour commands
// and the Lab's "POSTERIZE" both run it.
#pragma once

#include <cstdint>

#include "imaging/pixel_store.h"

namespace kelvra {

// The mask for bits 2..6 (0xC0 .. 0xFC); any other value keeps seven bits (0xFE).
uint8_t LowResMask(int bits);

// ANDs every channel byte of a 24-bit picture with LowResMask(bits).
void LowRes(PixelStore& picture, int bits);

}  // namespace kelvra
