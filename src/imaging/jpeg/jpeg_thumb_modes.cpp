#include "imaging/jpeg/jpeg_thumb_modes.h"

#include <stdexcept>

namespace kelvra {

int SizeRequestScale(int32_t, int32_t, int32_t, int32_t) { throw std::logic_error("not built yet"); }
bool SizeRequestAllowed(int32_t, int32_t, int, int32_t, int32_t) { throw std::logic_error("not built yet"); }
std::optional<std::span<const uint8_t>> EmbeddedThumbnailData(std::span<const uint8_t>) {
  throw std::logic_error("not built yet");
}
std::span<const uint8_t> JfifSearch(std::span<const uint8_t> data) { return data; }

}  // namespace kelvra
