// The LZW decoder of GIF image data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvra {

// Decodes the concatenated sub-block data of one GIF image into out and returns the
// number of bytes produced (at most out.size()). minCodeSize must be 0..11. Decoding
// stops at the end code, at a code the table does not hold yet, when the input is used
// up or when out is full. The table holds at most 4096 entries; once full, codes keep
// their 12 bits and no entries are added until a clear code (a deferred clear).
size_t DecodeGifLzw(std::span<const uint8_t> in, int minCodeSize, std::span<uint8_t> out);

}  // namespace kelvra
