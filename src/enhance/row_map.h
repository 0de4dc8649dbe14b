// Channel lookups over a row of blue-green-red pixels: every byte replaced by its
// channel's table entry, 64 bytes at a time where the processor has byte permutes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra {

void MapRowBgr(uint8_t* row, size_t pixels, const uint8_t* blue, const uint8_t* green, const uint8_t* red);

}  // namespace kelvra
