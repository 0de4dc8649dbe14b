/*
 * Finds the thumbnail JPEG inside a JPEG's EXIF block. ExifTiff walks the marker segments up to
 * the scan to reach the TIFF data of the APP1 "Exif" segment; FindEmbeddedJpeg follows IFD0's link
 * to IFD1 and reads tags 0x0201 and 0x0202 as the thumbnail's offset and length. TTiffView checks
 * every range with Has before reading it.
 */
#include "imaging/jpeg/embedded_jpeg.h"

#include <cstring>

namespace kelvra {
namespace {

struct TTiffView {
  std::span<const uint8_t> b;
  bool little = true;

  // Testing n against size - at only after at <= size means the sum at + n is never formed and
  // cannot wrap.
  bool Has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  uint16_t U16(size_t at) const {
    return little ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
  }
  uint32_t U32(size_t at) const {
    // The top byte is widened to uint32_t before the shift by 24 so it does not land in the sign
    // bit of int.
    return little ? static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24)
                  : static_cast<uint32_t>(uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
  }
};

// The APP1 "Exif" block's TIFF data, found among the segments before the scan.
std::optional<std::span<const uint8_t>> ExifTiff(std::span<const uint8_t> f) {
  if (f.size() < 4 || f[0] != 0xFF || f[1] != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= f.size()) {
    if (f[at] != 0xFF) return std::nullopt;
    const uint8_t marker = f[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    // The length counts its own two bytes but not the marker, so the data after "Exif\0\0" starts
    // 10 bytes past the marker and is length - 8 long: length 100 at position 2 gives bytes
    // 12..103.
    const size_t length = static_cast<size_t>(f[at + 2] << 8 | f[at + 3]);
    if (length < 2 || at + 2 + length > f.size()) return std::nullopt;
    if (marker == 0xE1 && length >= 8 && std::memcmp(&f[at + 4], "Exif\0\0", 6) == 0)
      return f.subspan(at + 10, length - 8);
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::span<const uint8_t>> FindEmbeddedJpeg(std::span<const uint8_t> file) {
  const auto tiff = ExifTiff(file);
  if (!tiff || tiff->size() < 8) return std::nullopt;
  TTiffView t{*tiff};
  if ((*tiff)[0] == 'I' && (*tiff)[1] == 'I')
    t.little = true;
  else if ((*tiff)[0] == 'M' && (*tiff)[1] == 'M')
    t.little = false;
  else
    return std::nullopt;
  // IFD0, then the link to IFD1.
  const uint32_t ifd0 = t.U32(4);
  if (!t.Has(ifd0, 2)) return std::nullopt;
  const uint16_t count0 = t.U16(ifd0);
  // Each IFD entry is 12 bytes after a 2-byte count: IFD0 at 8 with 10 entries puts the link at 8
  // + 2 + 120 = 130.
  const uint64_t link = uint64_t{ifd0} + 2 + uint64_t{count0} * 12;
  if (!t.Has(link, 4)) return std::nullopt;
  const uint32_t ifd1 = t.U32(static_cast<size_t>(link));
  // A zero link ends the chain, and a link back to IFD0 is rejected.
  if (ifd1 == 0 || ifd1 == ifd0 || !t.Has(ifd1, 2)) return std::nullopt;
  const uint16_t count1 = t.U16(ifd1);
  uint32_t offset = 0, length = 0;
  for (uint32_t i = 0; i < count1; ++i) {
    const uint64_t e = uint64_t{ifd1} + 2 + uint64_t{i} * 12;
    if (!t.Has(e, 12)) return std::nullopt;
    const uint16_t tag = t.U16(static_cast<size_t>(e));
    if (tag == 0x0201) offset = t.U32(static_cast<size_t>(e) + 8);
    // A later duplicate of either tag overrides an earlier one.
    if (tag == 0x0202) length = t.U32(static_cast<size_t>(e) + 8);
  }
  // A length of at least 4 makes the two start bytes checked below readable; a missing offset tag
  // leaves offset 0.
  if (length < 4 || !t.Has(offset, length)) return std::nullopt;
  const auto thumb = tiff->subspan(offset, length);
  if (thumb[0] != 0xFF || thumb[1] != 0xD8) return std::nullopt;
  return thumb;
}

}  // namespace kelvra
