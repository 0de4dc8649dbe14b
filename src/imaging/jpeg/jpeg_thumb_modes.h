// The JPEG decode modes of thumbnailing: the scale of a size request, the embedded
// picture of a camera file, and the JFIF search for files with junk before the header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvra {

// The DCT scale (0..3: 1/1 .. 1/8) of a size request reqW x reqH: halved while the
// scaled picture is wider than reqW - reqW div 4 or taller than reqH - reqH div 4,
// 1/8 at most. Scaled sizes round up as libjpeg's do.
int SizeRequestScale(int32_t width, int32_t height, int32_t reqW, int32_t reqH);
// Whether a decode at that scale stays within the limit in at least one direction.
bool SizeRequestAllowed(int32_t width, int32_t height, int scale, int32_t limitW, int32_t limitH);

// The embedded picture to decode instead of the file: only for data longer than 111999
// bytes whose EXIF block names a JPEG thumbnail (a start of image followed by a marker
// segment) that starts from byte 8 on, within the first half of the data and not
// beyond byte 44000; at most 32000 bytes of it. Nothing otherwise.
std::optional<std::span<const uint8_t>> EmbeddedThumbnailData(std::span<const uint8_t> data);

// JFIF search: when byte 6 is not 'J', the first "JFIF" from byte 7 on within the
// first half of the data (and the first 44000 bytes) is found and the bytes before it,
// less 6, dropped; the data as they are otherwise.
std::span<const uint8_t> JfifSearch(std::span<const uint8_t> data);

}  // namespace kelvra
