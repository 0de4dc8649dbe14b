// TGA in the codec layer: types 1, 2, 3 (raw) and 9, 10, 11 (run-length); 8 or 16-bit
// indices into maps of 15, 16, 24 or 32-bit entries, grey with or without alpha, and 16,
// 24 and 32-bit colour; rows bottom or top first, pixels left or right first.
#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/byte_order.h"
#include "imaging/codecs/gbm_formats.h"

namespace kelvra::gbm {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kRightFirst = 0x10;
constexpr uint8_t kTopFirst = 0x20;

bool MapType(uint8_t type) { return type == 1 || type == 9; }
bool GrayType(uint8_t type) { return type == 3 || type == 11; }
bool RunLengthType(uint8_t type) { return type >= 9; }
bool ValidEntrySize(uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// 5 bits to 8 with the high bits repeated below, so 31 gives 255.
uint8_t Five(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

// A 15/16-bit value (x, red, green, blue from the top) or 24/32 bits as blue, green,
// red(, alpha) into blue, green, red.
void StoreColour(const uint8_t* in, int bits, uint8_t* out) {
  if (bits <= 16) {
    const unsigned v = GetLE16(in);
    out[0] = Five(v & 31);
    out[1] = Five((v >> 5) & 31);
    out[2] = Five((v >> 10) & 31);
  } else {
    std::memcpy(out, in, 3);
  }
}

// Bytes one map entry takes in the file.
unsigned EntryBytes(uint8_t entryBits) { return entryBits == 15 ? 2u : (entryBits + 7u) / 8u; }

// The colour map as blue, green, red triples, one per entry from the first one.
std::vector<uint8_t> ReadMap(TStream& fd, const GbmPrivate& p) {
  if (!p.TgaHasMap) return {};
  const unsigned bytes = EntryBytes(p.TgaMapEntrySize);
  std::vector<uint8_t> raw(size_t{p.TgaMapLength} * bytes);
  SeekTo(fd, p.TgaMapOffset);
  ReadBytes(fd, raw.data(), raw.size());
  std::vector<uint8_t> map(size_t{p.TgaMapLength} * 3);
  for (size_t i = 0; i < p.TgaMapLength; ++i) StoreColour(raw.data() + i * bytes, p.TgaMapEntrySize, &map[3 * i]);
  return map;
}

// One file pixel into the picture's layout: an index or grey level (grey and alpha
// keep the grey), or blue, green, red; 16-bit indices look their colour up in the map.
class PixelStorer {
 public:
  PixelStorer(const GbmPrivate& p, std::vector<uint8_t> map) : p_(p), map_(std::move(map)) {}
  void operator()(const uint8_t* in, uint8_t* out) const {
    if (p_.TgaBits == 8 || GrayType(p_.TgaType)) {
      out[0] = in[0];
    } else if (MapType(p_.TgaType)) {
      const unsigned i = GetLE16(in);
      if (i < p_.TgaMapFirst || 3 * size_t{i - p_.TgaMapFirst} >= map_.size()) {
        std::memset(out, 0, 3);  // outside the map: black
      } else {
        std::memcpy(out, &map_[3 * size_t{i - p_.TgaMapFirst}], 3);
      }
    } else {
      StoreColour(in, p_.TgaBits, out);
    }
  }

 private:
  const GbmPrivate& p_;
  std::vector<uint8_t> map_;
};

}  // namespace

void TgaReadHeader(TStream& fd, GBM& gbm) {
  GbmPrivate& p = gbm.priv;
  uint8_t h[kHeaderSize];
  ReadBytes(fd, h, sizeof h);
  const uint8_t idLength = h[0];
  p.TgaHasMap = h[1] != 0;
  p.TgaType = h[2];
  p.TgaMapFirst = GetLE16(h + 3);
  p.TgaMapLength = GetLE16(h + 5);
  p.TgaMapEntrySize = h[7];
  const int w = GetLE16(h + 12);
  const int ht = GetLE16(h + 14);
  p.TgaBits = h[16];
  p.TgaDescriptor = h[17];
  const uint8_t t = p.TgaType;
  if (t != 1 && t != 2 && t != 3 && t != 9 && t != 10 && t != 11)
    Fail(GBM_ERR_NOT_SUPP, "image type " + std::to_string(t) + " not supported");
  if (w < 1 || ht < 1) Fail(GBM_ERR_BAD_SIZE, "width or height is 0");
  const bool indexOrGrey = MapType(t) || GrayType(t);
  // Indices and grey levels of 8 bits; 16-bit indices, or grey with alpha.
  if (indexOrGrey ? p.TgaBits != 8 && p.TgaBits != 16 : p.TgaBits != 16 && p.TgaBits != 24 && p.TgaBits != 32)
    Fail(GBM_ERR_NOT_SUPP,
         std::to_string(p.TgaBits) + " bits per pixel do not fit image type " + std::to_string(t));
  if (MapType(t)) {
    if (p.TgaHasMap && !ValidEntrySize(p.TgaMapEntrySize))
      Fail(GBM_ERR_NOT_SUPP, "colour map entry size " + std::to_string(p.TgaMapEntrySize) + " not supported");
    // 8-bit entries land in palette slots first onward: they must stay within 256.
    if (p.TgaHasMap && p.TgaBits == 8 && uint32_t{p.TgaMapFirst} + p.TgaMapLength > 256)
      Fail(GBM_ERR_BAD_SIZE, "colour map entries beyond 256 for 8-bit indices");
  }
  p.TgaMapOffset = kHeaderSize + idLength;
  uint64_t mapBytes = 0;
  if (p.TgaHasMap) {
    const unsigned entryBits = p.TgaMapEntrySize == 15 ? 16 : p.TgaMapEntrySize;
    mapBytes = (uint64_t{p.TgaMapLength} * entryBits + 7) / 8;
  }
  p.TgaDataOffset = p.TgaMapOffset + mapBytes;
  gbm.w = w;
  gbm.h = ht;
  gbm.bpp = p.TgaBits == 8 || GrayType(t) ? 8 : 24;
}

uint64_t TgaMinFileSize(const GBM& gbm) {
  const GbmPrivate& p = gbm.priv;
  const uint64_t pixels = static_cast<uint64_t>(gbm.w) * static_cast<uint64_t>(gbm.h);
  const uint64_t bytes = p.TgaBits / 8;
  // A run-length packet gives at most 128 pixels for its header and one pixel.
  const uint64_t data = RunLengthType(p.TgaType) ? (pixels + 127) / 128 * (1 + bytes) : pixels * bytes;
  return p.TgaDataOffset + data;
}

void TgaReadPalette(TStream& fd, GBM& gbm, GBMRGB* rgb) {
  const GbmPrivate& p = gbm.priv;
  if (GrayType(p.TgaType)) {
    for (int i = 0; i < 256; ++i) rgb[i] = GBMRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
    return;
  }
  if (!MapType(p.TgaType) || gbm.bpp != 8) return;
  const std::vector<uint8_t> map = ReadMap(fd, p);
  for (size_t i = 0; i < map.size() / 3; ++i)
    rgb[p.TgaMapFirst + i] = GBMRGB{map[3 * i + 2], map[3 * i + 1], map[3 * i]};
}

void TgaReadData(TStream& fd, GBM& gbm, uint8_t* data) {
  const GbmPrivate& p = gbm.priv;
  const int fileBytes = p.TgaBits / 8;
  const int outBytes = gbm.bpp / 8;
  const uint64_t stride = GbmRowStride(gbm.w, gbm.bpp);
  const bool topFirst = (p.TgaDescriptor & kTopFirst) != 0;
  const bool rightFirst = (p.TgaDescriptor & kRightFirst) != 0;
  const PixelStorer store(p, MapType(p.TgaType) && gbm.bpp == 24 ? ReadMap(fd, p) : std::vector<uint8_t>{});
  // The i-th pixel in file order lands at its place in the picture.
  auto at = [&](uint64_t i) {
    const uint64_t row = i / static_cast<uint64_t>(gbm.w);
    const uint64_t col = i % static_cast<uint64_t>(gbm.w);
    const uint64_t y = topFirst ? static_cast<uint64_t>(gbm.h) - 1 - row : row;
    const uint64_t x = rightFirst ? static_cast<uint64_t>(gbm.w) - 1 - col : col;
    return data + y * stride + x * static_cast<uint64_t>(outBytes);
  };
  SeekTo(fd, p.TgaDataOffset);
  const uint64_t total = static_cast<uint64_t>(gbm.w) * static_cast<uint64_t>(gbm.h);
  if (!RunLengthType(p.TgaType)) {
    std::vector<uint8_t> line(static_cast<size_t>(gbm.w) * fileBytes);
    for (uint64_t i = 0; i < total;) {
      ReadBytes(fd, line.data(), line.size());
      for (int x = 0; x < gbm.w; ++x, ++i) store(line.data() + x * fileBytes, at(i));
    }
    return;
  }
  // Packets run on across row ends but never past the last pixel.
  ByteSource src(fd);
  uint64_t done = 0;
  uint8_t pixel[4];
  uint8_t stored[3];
  while (done < total) {
    const uint8_t head = src.Next();
    const unsigned n = (head & 127u) + 1;
    if (done + n > total) Fail(GBM_ERR_READ, "a run-length packet runs past the last pixel");
    const bool repeat = (head & 128) != 0;
    if (repeat) {
      for (int b = 0; b < fileBytes; ++b) pixel[b] = src.Next();
      store(pixel, stored);
    }
    for (unsigned k = 0; k < n; ++k, ++done) {
      if (!repeat) {
        for (int b = 0; b < fileBytes; ++b) pixel[b] = src.Next();
        store(pixel, stored);
      }
      std::memcpy(at(done), stored, outBytes);
    }
  }
}

void TgaWrite(TStream& fd, const GBM& gbm, const GBMRGB* rgb, const uint8_t* data) {
  if (gbm.bpp != 8 && gbm.bpp != 24) Fail(GBM_ERR_NOT_SUPP);
  if (gbm.w > 65535 || gbm.h > 65535) Fail(GBM_ERR_BAD_SIZE);
  uint8_t h[kHeaderSize] = {};
  const bool mapped = gbm.bpp == 8;
  h[1] = mapped ? 1 : 0;
  h[2] = mapped ? 1 : 2;
  PutLE16(h + 5, mapped ? 256 : 0);
  h[7] = mapped ? 24 : 0;
  PutLE16(h + 12, static_cast<uint16_t>(gbm.w));
  PutLE16(h + 14, static_cast<uint16_t>(gbm.h));
  h[16] = static_cast<uint8_t>(gbm.bpp);
  ByteSink out(fd);
  out.Put(h, sizeof h);
  if (mapped)
    for (int i = 0; i < 256; ++i) out.Put(std::array<uint8_t, 3>{rgb[i].b, rgb[i].g, rgb[i].r}.data(), 3);
  const uint64_t stride = GbmRowStride(gbm.w, gbm.bpp);
  const size_t rowBytes = static_cast<size_t>(gbm.w) * (gbm.bpp / 8);
  for (int y = 0; y < gbm.h; ++y) out.Put(data + static_cast<uint64_t>(y) * stride, rowBytes);
  out.Flush();
}

}  // namespace kelvra::gbm
