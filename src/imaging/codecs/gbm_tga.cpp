// TGA in the codec layer: types 1, 2, 3 (raw) and 9, 10, 11 (run-length) at 8, 16, 24
// and 32 bits, rows bottom first or top first.
#include <algorithm>
#include <cstring>

#include "imaging/byte_order.h"
#include "imaging/codecs/gbm_formats.h"

namespace kelvra::gbm {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTopFirst = 0x20;

bool MapType(uint8_t type) { return type == 1 || type == 9; }
bool GrayType(uint8_t type) { return type == 3 || type == 11; }
bool RunLengthType(uint8_t type) { return type >= 9; }

// One file pixel into the picture's layout: an index, or blue, green, red.
void StorePixel(const uint8_t* in, int fileBits, uint8_t* out) {
  switch (fileBits) {
    case 8: out[0] = in[0]; break;
    case 16: {
      const unsigned v = GetLE16(in);
      out[0] = static_cast<uint8_t>((v & 31) * 8);
      out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 8);
      out[2] = static_cast<uint8_t>(((v >> 10) & 31) * 8);
      break;
    }
    default: std::memcpy(out, in, 3); break;  // 24 and 32: the fourth byte is dropped
  }
}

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
  if (t != 1 && t != 2 && t != 3 && t != 9 && t != 10 && t != 11) Fail(GBM_ERR_NOT_SUPP);
  if (w < 1 || ht < 1) Fail(GBM_ERR_BAD_SIZE);
  if (MapType(t) || GrayType(t)) {
    if (p.TgaBits != 8) Fail(GBM_ERR_NOT_SUPP);
  } else if (p.TgaBits != 16 && p.TgaBits != 24 && p.TgaBits != 32) {
    Fail(GBM_ERR_NOT_SUPP);
  }
  if (MapType(t)) {
    if (p.TgaMapEntrySize != 24) Fail(GBM_ERR_NOT_SUPP);
    // Entries land in palette slots first onward: they must stay within 256.
    if (p.TgaHasMap && uint32_t{p.TgaMapFirst} + p.TgaMapLength > 256) Fail(GBM_ERR_BAD_SIZE);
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
  gbm.bpp = p.TgaBits == 8 ? 8 : 24;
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
  if (!MapType(p.TgaType) || !p.TgaHasMap) return;
  std::vector<uint8_t> map(size_t{p.TgaMapLength} * 3);
  SeekTo(fd, p.TgaMapOffset);
  ReadBytes(fd, map.data(), map.size());
  for (size_t i = 0; i < p.TgaMapLength; ++i)
    rgb[p.TgaMapFirst + i] = GBMRGB{map[3 * i + 2], map[3 * i + 1], map[3 * i]};
}

void TgaReadData(TStream& fd, GBM& gbm, uint8_t* data) {
  const GbmPrivate& p = gbm.priv;
  const int fileBytes = p.TgaBits / 8;
  const int outBytes = gbm.bpp / 8;
  const uint64_t stride = GbmRowStride(gbm.w, gbm.bpp);
  const bool topFirst = (p.TgaDescriptor & kTopFirst) != 0;
  auto rowAt = [&](int i) {
    return data + static_cast<uint64_t>(topFirst ? gbm.h - 1 - i : i) * stride;
  };
  SeekTo(fd, p.TgaDataOffset);
  if (!RunLengthType(p.TgaType)) {
    std::vector<uint8_t> line(static_cast<size_t>(gbm.w) * fileBytes);
    for (int i = 0; i < gbm.h; ++i) {
      ReadBytes(fd, line.data(), line.size());
      uint8_t* row = rowAt(i);
      if (fileBytes == outBytes) {
        std::memcpy(row, line.data(), line.size());
      } else {
        for (int x = 0; x < gbm.w; ++x) StorePixel(line.data() + x * fileBytes, p.TgaBits, row + x * outBytes);
      }
    }
    return;
  }
  // Packets run on across row ends but never past the last pixel.
  ByteSource src(fd);
  const uint64_t total = static_cast<uint64_t>(gbm.w) * static_cast<uint64_t>(gbm.h);
  uint64_t done = 0;
  uint8_t pixel[4];
  uint8_t stored[3];
  while (done < total) {
    const uint8_t head = src.Next();
    const unsigned n = (head & 127u) + 1;
    if (done + n > total) Fail(GBM_ERR_READ);
    const bool repeat = (head & 128) != 0;
    if (repeat) {
      for (int b = 0; b < fileBytes; ++b) pixel[b] = src.Next();
      StorePixel(pixel, p.TgaBits, stored);
    }
    for (unsigned k = 0; k < n; ++k, ++done) {
      if (!repeat) {
        for (int b = 0; b < fileBytes; ++b) pixel[b] = src.Next();
        StorePixel(pixel, p.TgaBits, stored);
      }
      const int y = static_cast<int>(done / static_cast<uint64_t>(gbm.w));
      const int x = static_cast<int>(done % static_cast<uint64_t>(gbm.w));
      std::memcpy(rowAt(y) + static_cast<size_t>(x) * outBytes, stored, outBytes);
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
