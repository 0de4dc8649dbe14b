// BMP in the codec layer: OS/2 bitmap arrays and 1.x headers, Windows 3.0, 4 and 5 and
// OS/2 2.x info headers, raw rows and RLE8 / RLE4.
#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/byte_order.h"
#include "imaging/codecs/gbm_formats.h"

namespace kelvra::gbm {

namespace {

// The BMP compression field: 0 raw rows, 1 RLE8, 2 RLE4.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2;
// The OS/2 1.x info header, whose width and height are 16-bit.
constexpr uint32_t kOs2OneInfoSize = 12;
constexpr const char* kRunOutside = "run-length data reaches outside the picture";

// Windows 3.0 and OS/2 2.x headers, and the 108 and 124-byte Windows ones that only add
// fields after those.
bool ValidInfoSize(uint32_t size) {
  // Sizes 12 (OS/2 1.x) are handled before this check; every accepted size fits the 124-byte
  // buffer in BmpReadHeader.
  return (size >= 16 && size <= 64 && size % 4 == 0) || size == 42 || size == 46 || size == 108 || size == 124;
}

void SetNibble(uint8_t* row, int x, uint8_t v) {
  // An even x uses the high nibble. Example: x 3 writes the low nibble of byte 1.
  uint8_t& b = row[x >> 1];
  b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
              : static_cast<uint8_t>((b & 0x0F) | (v << 4));
}

// Runs and literals may not leave the row's padded bytes, deltas not the picture; a
// missing end of bitmap when the bytes run out is an error like any other short read.
// Some writers encode the padding of each row as pixels: those are read and dropped.
void DecodeRle(TStream& fd, const GBM& gbm, uint8_t* data, bool fourBit) {
  const uint64_t stride = GbmRowStride(gbm.w, gbm.bpp);
  // Counted in pixels: the padded row's bytes, or twice that in nibbles. Example: w 5 at 8 bits
  // has stride 8, so a run may reach x 8 and its pixels 5 to 7 are dropped.
  const int64_t rowLimit = static_cast<int64_t>(fourBit ? stride * 2 : stride);
  ByteSource src(fd);
  int64_t x = 0, y = 0;
  auto row = [&] { return data + static_cast<uint64_t>(y) * stride; };
  // How many of n pixels from x lie inside the picture's row.
  auto inside = [&](int n) { return static_cast<int>(std::clamp<int64_t>(gbm.w - x, 0, n)); };
  for (;;) {
    const uint8_t count = src.Next();
    const uint8_t value = src.Next();
    if (count != 0) {
      // y may reach h after the last end-of-line, but no pixels may be written there.
      if (y >= gbm.h || x + count > rowLimit) Fail(GBM_ERR_READ, kRunOutside);
      uint8_t* r = row();
      // Only the part inside the width is stored; x still advances by the whole count.
      const int shown = inside(count);
      if (fourBit) {
        for (int i = 0; i < shown; ++i)
          SetNibble(r, static_cast<int>(x + i), (i & 1) ? (value & 0x0F) : (value >> 4));
      } else {
        std::memset(r + x, value, static_cast<size_t>(shown));
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        // One end-of-line past the last row is allowed, so y may equal h; a second one fails.
        if (++y > gbm.h) Fail(GBM_ERR_READ, kRunOutside);
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta
        const uint8_t dx = src.Next();
        const uint8_t dy = src.Next();
        x += dx;
        y += dy;
        // A delta may stop at the row's end, or at y equal to h only with x 0, the position after
        // the last row.
        if (x > gbm.w || y > gbm.h || (y == gbm.h && x > 0)) Fail(GBM_ERR_READ, kRunOutside);
        break;
      }
      default: {  // literal pixels, padded to a 16-bit boundary
        const int n = value;
        if (y >= gbm.h || x + n > rowLimit) Fail(GBM_ERR_READ, kRunOutside);
        uint8_t* r = row();
        const int shown = inside(n);
        if (fourBit) {
          uint8_t b = 0;
          for (int i = 0; i < n; ++i) {
            if ((i & 1) == 0) b = src.Next();
            if (i < shown) SetNibble(r, static_cast<int>(x + i), (i & 1) ? (b & 0x0F) : (b >> 4));
          }
          // Example: 5 nibbles take 3 bytes; 3 is odd, so one pad byte is skipped to reach a
          // 16-bit boundary.
          if (((n + 1) / 2) & 1) src.Next();
        } else {
          for (int i = 0; i < n; ++i) {
            const uint8_t v = src.Next();
            if (i < shown) r[x + i] = v;
          }
          // An odd count of 8-bit literals is followed by one pad byte.
          if (n & 1) src.Next();
        }
        x += n;
        break;
      }
    }
  }
}

}  // namespace

void BmpReadHeader(TStream& fd, GBM& gbm) {
  GbmPrivate& p = gbm.priv;
  uint8_t fh[14];
  ReadBytes(fd, fh, 2);
  if (fh[0] == 'B' && fh[1] == 'A') {
    // The array's first bitmap starts after a 14-byte array header, which the palette seek adds
    // back through BmpBase.
    p.BmpBase = 14;
    SeekTo(fd, p.BmpBase);
    ReadBytes(fd, fh, 2);
  }
  if (fh[0] != 'B' || fh[1] != 'M') Fail(GBM_ERR_BAD_MAGIC, "no \"BM\" file header");
  ReadBytes(fd, fh + 2, 12);
  p.BmpOffBits = GetLE32(fh + 10);
  uint8_t ih[124] = {};
  ReadBytes(fd, ih, 4);
  p.BmpInfoSize = GetLE32(ih);
  int64_t width = 0, height = 0;
  uint16_t planes = 0, bits = 0;
  if (p.BmpInfoSize == kOs2OneInfoSize) {
    ReadBytes(fd, ih + 4, 8);
    // 16-bit unsigned fields, so an OS/2 1.x size is never negative; such a header has no
    // compression or resolution.
    width = GetLE16(ih + 4);
    height = GetLE16(ih + 6);
    planes = GetLE16(ih + 8);
    bits = GetLE16(ih + 10);
  } else if (ValidInfoSize(p.BmpInfoSize)) {
    ReadBytes(fd, ih + 4, p.BmpInfoSize - 4);
    // Read signed, so a top-down (negative height) bitmap fails the size check below.
    width = static_cast<int32_t>(GetLE32(ih + 4));
    height = static_cast<int32_t>(GetLE32(ih + 8));
    planes = GetLE16(ih + 12);
    bits = GetLE16(ih + 14);
    // Fields are read only when the header is long enough: compression from 20 bytes, resolution
    // from 32, colours used from 36. Example: a 16-byte OS/2 2.x header keeps the screen's
    // resolution.
    if (p.BmpInfoSize >= 20) p.BmpCompression = GetLE32(ih + 16);
    if (p.BmpInfoSize >= 32) {
      p.BmpHasResolution = true;
      p.BmpXPelsPerMeter = static_cast<int32_t>(GetLE32(ih + 24));
      p.BmpYPelsPerMeter = static_cast<int32_t>(GetLE32(ih + 28));
    }
    if (p.BmpInfoSize >= 36) p.BmpColorsUsed = GetLE32(ih + 32);
  } else {
    Fail(GBM_ERR_NOT_SUPP, "info header size " + std::to_string(p.BmpInfoSize) + " not supported");
  }
  if (width <= 0 || height <= 0)
    Fail(GBM_ERR_BAD_SIZE, "size " + std::to_string(width) + " x " + std::to_string(height) + " not supported");
  if (planes != 1) Fail(GBM_ERR_NOT_SUPP, "planes " + std::to_string(planes) + " not supported");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    Fail(GBM_ERR_NOT_SUPP, std::to_string(bits) + " bits per pixel not supported");
  // RLE8 is accepted only at 8 bits and RLE4 only at 4; any other compression fails.
  if (p.BmpCompression != kRgb && !(p.BmpCompression == kRle8 && bits == 8) &&
      !(p.BmpCompression == kRle4 && bits == 4))
    Fail(GBM_ERR_NOT_SUPP, "compression " + std::to_string(p.BmpCompression) + " not supported at " +
                               std::to_string(bits) + " bits per pixel");
  gbm.w = static_cast<int>(width);
  gbm.h = static_cast<int>(height);
  gbm.bpp = bits;
}

uint64_t BmpMinFileSize(const GBM& gbm) {
  const GbmPrivate& p = gbm.priv;
  // Run-length data may skip rows, so only the two-byte end mark is certain.
  if (p.BmpCompression == kRle8 || p.BmpCompression == kRle4) return uint64_t{p.BmpOffBits} + 2;
  // Example: 10 x 10 at 8 bits with OffBits 1078 has stride 12, so at least 1198 bytes.
  return p.BmpOffBits + GbmRowStride(gbm.w, gbm.bpp) * static_cast<uint64_t>(gbm.h);
}

void BmpReadPalette(TStream& fd, GBM& gbm, GBMRGB* rgb) {
  const GbmPrivate& p = gbm.priv;
  const uint32_t full = 1u << gbm.bpp;
  const bool os2One = p.BmpInfoSize == kOs2OneInfoSize;
  // OS/2 1.x always holds the full table; otherwise colours used, with 0 meaning the full table,
  // capped at 2^bpp. Example: 8 bits with 16 used reads 16 entries and leaves 240 black.
  const uint32_t entries = os2One || p.BmpColorsUsed == 0 ? full : std::min(p.BmpColorsUsed, full);
  const size_t entrySize = os2One ? 3 : 4;
  std::vector<uint8_t> table(entries * entrySize);
  // The table follows the info header directly, not at OffBits; OS/2 1.x entries are 3 bytes,
  // others 4.
  SeekTo(fd, p.BmpBase + 14 + p.BmpInfoSize);
  ReadBytes(fd, table.data(), table.size());
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = table.data() + i * entrySize;
    rgb[i] = GBMRGB{e[2], e[1], e[0]};
  }
  // Without "inv" a 1-bit picture is turned round: palette exchanged here, bits in the data.
  if (gbm.bpp == 1 && !p.Inv) std::swap(rgb[0], rgb[1]);
}

void BmpReadData(TStream& fd, GBM& gbm, uint8_t* data) {
  const GbmPrivate& p = gbm.priv;
  SeekTo(fd, p.BmpOffBits);
  if (p.BmpCompression == kRle8 || p.BmpCompression == kRle4) {
    // Cleared first because deltas and early ends of line skip pixels, which then stay index 0.
    std::memset(data, 0, GbmRowStride(gbm.w, gbm.bpp) * static_cast<uint64_t>(gbm.h));
    DecodeRle(fd, gbm, data, p.BmpCompression == kRle4);
    return;
  }
  const uint64_t bytes = GbmRowStride(gbm.w, gbm.bpp) * static_cast<uint64_t>(gbm.h);
  ReadBytes(fd, data, bytes);
  // Paired with the palette swap in BmpReadPalette, so the picture shows the same colours.
  if (gbm.bpp == 1 && !p.Inv)
    for (uint64_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(~data[i]);
}

void BmpWriteLayout(TStream& fd, int w, int h, int bpp, int32_t xPelsPerMeter, int32_t yPelsPerMeter,
                    const std::vector<uint8_t>& colorTable, const uint8_t* data) {
  const uint64_t image = GbmRowStride(w, bpp) * static_cast<uint64_t>(h);
  // 54 is the 14-byte file header plus the 40-byte info header. Example: 256 colours make a
  // 1024-byte table, so OffBits is 1078.
  const uint64_t offBits = 54 + colorTable.size();
  // The file size and OffBits fields are 32-bit, so a larger file is refused before any byte is
  // written.
  if (offBits + image > UINT32_MAX) Fail(GBM_ERR_BAD_SIZE);
  uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLE32(header + 2, static_cast<uint32_t>(offBits + image));
  PutLE32(header + 10, static_cast<uint32_t>(offBits));
  uint8_t* ih = header + 14;
  PutLE32(ih, 40);
  PutLE32(ih + 4, static_cast<uint32_t>(w));
  PutLE32(ih + 8, static_cast<uint32_t>(h));
  PutLE16(ih + 12, 1);
  PutLE16(ih + 14, static_cast<uint16_t>(bpp));
  PutLE32(ih + 20, static_cast<uint32_t>(image));
  PutLE32(ih + 24, static_cast<uint32_t>(xPelsPerMeter));
  PutLE32(ih + 28, static_cast<uint32_t>(yPelsPerMeter));
  // Compression, important colours and other unset fields stay 0 from the zeroed header, which
  // makes the rows raw.
  PutLE32(ih + 32, static_cast<uint32_t>(colorTable.size() / 4));
  WriteBytes(fd, header, sizeof header);
  WriteBytes(fd, colorTable.data(), colorTable.size());
  WriteBytes(fd, data, image);
}

void BmpWrite(TStream& fd, const GBM& gbm, const GBMRGB* rgb, const uint8_t* data) {
  std::vector<uint8_t> table;
  if (gbm.bpp <= 8)
    for (int i = 0; i < (1 << gbm.bpp); ++i) table.insert(table.end(), {rgb[i].b, rgb[i].g, rgb[i].r, 0});
  // The full 2^bpp table with resolution 0, unlike TBmpGraphic, which writes its used colours and
  // its resolution.
  BmpWriteLayout(fd, gbm.w, gbm.h, gbm.bpp, 0, 0, table, data);
}

}  // namespace kelvra::gbm
