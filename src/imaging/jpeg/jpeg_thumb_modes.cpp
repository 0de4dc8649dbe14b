/*
 * Stateless functions that choose how a JPEG is decoded for a thumbnail. The first picks a DCT
 * scale from a requested size and checks a decode against a limit. The second takes the embedded
 * picture that FindEmbeddedJpeg reports, but only at an accepted offset and when it opens with a
 * segment marker. The third skips junk bytes before a JFIF header. Each result is either a number
 * or a span into the caller's data, so that data must outlive the returned spans.
 */
#include "imaging/jpeg/jpeg_thumb_modes.h"

#include <algorithm>
#include <string_view>

#include "imaging/jpeg/embedded_jpeg.h"

namespace kelvra {

namespace {

// libjpeg's scaled size: the division rounded up.
int32_t Scaled(int32_t size, int scale) { return static_cast<int32_t>((int64_t{size} + (1 << scale) - 1) >> scale); }

constexpr size_t kEmbeddedMinFile = 112000;
constexpr size_t kEmbeddedFirstByte = 8;
constexpr size_t kEmbeddedLastStart = 44000;
constexpr size_t kEmbeddedMaxBytes = 32000;
constexpr size_t kJfifSearchEnd = 44000;

// A start of image followed by a marker that opens a segment.
bool OpensSegment(std::span<const uint8_t> d) {
  if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8 || d[2] != 0xFF) return false;
  const uint8_t m = d[3];
  return m == 0xDB || m == 0xC4 || m == 0xDD || m == 0xFE || (m >= 0xE0 && m <= 0xEF) || m == 0xC0 || m == 0xC1 ||
         m == 0xC2;
}

}  // namespace

// Example: 1000 x 750 asked at 800 x 600 gives limits 600 x 450. Scale 0 fails because 1000 > 600,
// and scale 1 gives 500 x 375, which fits, so the result is 1. A 4000 x 3000 picture at 400 x 300
// never fits and stops at 3.
int SizeRequestScale(int32_t width, int32_t height, int32_t reqW, int32_t reqH) {
  const int32_t lw = reqW - reqW / 4, lh = reqH - reqH / 4;
  int scale = 0;
  while (scale < 3 && (Scaled(width, scale) > lw || Scaled(height, scale) > lh)) ++scale;
  return scale;
}

bool SizeRequestAllowed(int32_t width, int32_t height, int scale, int32_t limitW, int32_t limitH) {
  // A decode is refused only when both scaled sides pass the limit. For example, 3000 x 100
  // against a 2000 x 2000 limit is allowed because the height fits.
  return !(Scaled(width, scale) > limitW && Scaled(height, scale) > limitH);
}

std::optional<std::span<const uint8_t>> EmbeddedThumbnailData(std::span<const uint8_t> data) {
  if (data.size() < kEmbeddedMinFile) return std::nullopt;
  const auto found = FindEmbeddedJpeg(data);
  if (!found || found->empty()) return std::nullopt;
  // The offset of the found picture from the start of data, checked against the bounds below.
  const size_t at = static_cast<size_t>(found->data() - data.data());
  if (at < kEmbeddedFirstByte || at >= data.size() / 2 || at > kEmbeddedLastStart) return std::nullopt;
  if (!OpensSegment(*found)) return std::nullopt;
  return found->first(std::min(found->size(), kEmbeddedMaxBytes));
}

std::span<const uint8_t> JfifSearch(std::span<const uint8_t> data) {
  // A JFIF header's tag starts at byte 6, so data that already has 'J' there is returned whole, as
  // is data of 7 bytes or fewer.
  if (data.size() <= 7 || data[6] == 'J') return data;
  const size_t end = std::min(data.size() / 2, kJfifSearchEnd);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), end);
  const size_t at = text.find("JFIF", 7);
  if (at == std::string_view::npos) return data;
  // The search starts at byte 7, so at - 6 is at least 1. For example, "JFIF" at byte 20 gives
  // data from byte 14 on, the six header bytes before the tag.
  return data.subspan(at - 6);
}

}  // namespace kelvra
