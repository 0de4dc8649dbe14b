// PackBits run-length decoding (PSD image data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvra {

struct TPackBitsResult {
  size_t Consumed = 0;  // input bytes used
  size_t Produced = 0;  // output bytes written
};

// Control byte n (signed): -128 is skipped, n < 0 repeats the next byte 1 - n times,
// n >= 0 copies the next n + 1 bytes. Runs are cut to the output room and copies also
// to the input left; decoding ends when either is used up.
TPackBitsResult UnpackBits(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace kelvra
