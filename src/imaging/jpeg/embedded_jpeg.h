// The thumbnail a camera embeds in a JPEG's EXIF block (IFD1's JPEG offset and length).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kelvra {

// The embedded JPEG's bytes inside file, or nothing when there is none or the EXIF
// block is malformed. Every offset is checked against the block.
std::optional<std::span<const uint8_t>> FindEmbeddedJpeg(std::span<const uint8_t> file);

}  // namespace kelvra
