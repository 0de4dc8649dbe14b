// The entry point fuzz_psd drives and the core tests replay its corpus through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif_entry.h"
#include "imaging/codecs/packbits.h"
#include "imaging/codecs/psd_graphic.h"

namespace kelvra::fuzz {

// The bytes as a PSD file, and as raw PackBits data. True when a picture came out.
inline bool PsdEntry(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(1 << 12);
  UnpackBits({data, size}, out);
  return LoadGraphicX<TPSDGraphic>(data, size);
}

}  // namespace kelvra::fuzz
