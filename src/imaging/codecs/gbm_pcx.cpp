// PCX in the codec layer: 1x1, 1x4 (planar), 4x1, 8x1 and 8x3 bits x planes, run-length
// encoded, with the 769-byte palette trailer of 8-bit files.
#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/byte_order.h"
#include "imaging/codecs/gbm_formats.h"

namespace kelvra::gbm {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kTrailerSize = 769;
constexpr uint8_t kTrailerMark = 12;
constexpr const char* kNoTrailer = "the 256-colour palette at the end of the file is missing";

// Maps the header's bits-per-plane and plane count to the picture depth; any other pair gives 0,
// which PcxReadHeader rejects. Both 1x4 planar and 4x1 packed give 4.
int DepthOf(uint8_t bitsPerPlane, uint8_t planes) {
  if (bitsPerPlane == 1 && planes == 1) return 1;
  if (bitsPerPlane == 1 && planes == 4) return 4;
  if (bitsPerPlane == 4 && planes == 1) return 4;
  if (bitsPerPlane == 8 && planes == 1) return 8;
  if (bitsPerPlane == 8 && planes == 3) return 24;
  return 0;
}

// Bytes of one plane that belong to the picture.
uint64_t PlaneBytes(int w, int bitsPerPlane) { return (static_cast<uint64_t>(w) * bitsPerPlane + 7) / 8; }

// Decodes runs into plane lines. A run may go on into the next line unless "trunc"
// cuts it there; a run still pending after the last line crosses the end of the picture.
class RunDecoder {
 public:
  // left_ and value_ outlast each Line call, so a run begun in one plane line fills the start of
  // the next plane line or row unless trunc_ drops it.
  RunDecoder(TStream& fd, bool trunc) : src_(fd), trunc_(trunc) {}
  void Line(uint8_t* out, size_t n) {
    size_t i = 0;
    while (i < n) {
      if (left_ == 0) {
        const uint8_t b = src_.Next();
        // Top two bits set means a run: the low six bits are the count and the next byte the
        // value, so 0xC5 0x20 gives five 0x20 bytes. Any other byte is a single literal.
        if ((b & 0xC0) == 0xC0) {
          left_ = b & 0x3F;
          value_ = src_.Next();
        } else {
          left_ = 1;
          value_ = b;
        }
        // Loops back to test left_ again, so a run with count 0 (byte 0xC0) yields nothing and the
        // next code is read.
        continue;
      }
      // Takes no more than the line still needs; the rest of the run stays in left_.
      const size_t k = std::min<size_t>(left_, n - i);
      std::memset(out + i, value_, k);
      i += k;
      left_ -= static_cast<unsigned>(k);
    }
    if (trunc_) left_ = 0;
  }
  // Call after the last Line; a leftover count means the data held more than the picture.
  void Finish() const {
    if (left_ != 0) Fail(GBM_ERR_READ, "a run goes on past the end of the picture");
  }

 private:
  ByteSource src_;
  bool trunc_;
  unsigned left_ = 0;
  uint8_t value_ = 0;
};

// Runs of up to 63 equal bytes; single bytes below 0xC0 stand for themselves.
void EncodeLine(ByteSink& out, const uint8_t* p, size_t n) {
  // Runs stop at 63 because the count has six bits. Bytes 5,5,5,0xD0 encode as 0xC3 0x05 0xC1
  // 0xD0.
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 63 && p[i + run] == p[i]) ++run;
    // A lone byte of 0xC0 or above must go out as a run of one, or the decoder would read it as a
    // count.
    if (run > 1 || p[i] >= 0xC0) out.Put(static_cast<uint8_t>(0xC0 + run));
    out.Put(p[i]);
    i += run;
  }
}

}  // namespace

void PcxReadHeader(TStream& fd, GBM& gbm) {
  GbmPrivate& p = gbm.priv;
  uint8_t h[kHeaderSize];
  ReadBytes(fd, h, sizeof h);
  if (h[0] != 10) Fail(GBM_ERR_BAD_MAGIC, "the first byte is not 10");
  p.PcxVersion = h[1];
  // Versions 0 to 3 and 5 pass; 4 and anything above 5 are refused.
  if (p.PcxVersion == 4 || p.PcxVersion > 5)
    Fail(GBM_ERR_NOT_SUPP, "version " + std::to_string(p.PcxVersion) + " not supported");
  if (h[2] != 1) Fail(GBM_ERR_NOT_SUPP, "encoding " + std::to_string(h[2]) + " not supported");
  p.PcxBitsPerPlane = h[3];
  p.PcxPlanes = h[65];
  const int depth = DepthOf(p.PcxBitsPerPlane, p.PcxPlanes);
  if (depth == 0)
    Fail(GBM_ERR_NOT_SUPP, "bits per plane " + std::to_string(p.PcxBitsPerPlane) + " with planes " +
                               std::to_string(p.PcxPlanes) + " not supported");
  // The window is inclusive: Xmin 0 and Xmax 639 give 640. Working in int64_t lets a max below its
  // min come out as zero or less and be refused.
  const int64_t w = int64_t{GetLE16(h + 8)} - GetLE16(h + 4) + 1;
  const int64_t ht = int64_t{GetLE16(h + 10)} - GetLE16(h + 6) + 1;
  if (w <= 0 || ht <= 0)
    Fail(GBM_ERR_BAD_SIZE, "size " + std::to_string(w) + " x " + std::to_string(ht) + " not supported");
  p.XDpi = GetLE16(h + 12);
  p.YDpi = GetLE16(h + 14);
  std::memcpy(p.PcxHeaderPalette, h + 16, sizeof p.PcxHeaderPalette);
  p.PcxBytesPerLine = GetLE16(h + 66);
  // Fewer bytes per line than the row needs cannot describe the picture.
  if (p.PcxBytesPerLine < PlaneBytes(static_cast<int>(w), p.PcxBitsPerPlane))
    Fail(GBM_ERR_BAD_SIZE, std::to_string(p.PcxBytesPerLine) + " bytes per line are too few for a width of " +
                               std::to_string(w));
  // Checks that the palette trailer is present while reading the header, so a file without it
  // fails before any pixels are decoded.
  if (depth == 8) {
    const uint64_t size = fd.Size();
    if (size < kHeaderSize + kTrailerSize) Fail(GBM_ERR_READ, kNoTrailer);
    SeekTo(fd, size - kTrailerSize);
    uint8_t mark = 0;
    ReadBytes(fd, &mark, 1);
    if (mark != kTrailerMark) Fail(GBM_ERR_BAD_MAGIC, kNoTrailer);
  }
  gbm.w = static_cast<int>(w);
  gbm.h = static_cast<int>(ht);
  gbm.bpp = depth;
}

uint64_t PcxMinFileSize(const GBM& gbm) {
  const GbmPrivate& p = gbm.priv;
  // A run gives at most 63 bytes for its two.
  const uint64_t decoded = uint64_t{p.PcxBytesPerLine} * p.PcxPlanes * static_cast<uint64_t>(gbm.h);
  // Each two-byte run gives at most 63 bytes. With 640 bytes per line, one plane and 480 rows,
  // 307200 bytes need at least 4877 runs: 128 + 9754, plus 769 at 8 bits, is 10651.
  return kHeaderSize + (decoded + 62) / 63 * 2 + (gbm.bpp == 8 ? kTrailerSize : 0);
}

void PcxReadPalette(TStream& fd, GBM& gbm, GBMRGB* rgb) {
  const GbmPrivate& p = gbm.priv;
  switch (gbm.bpp) {
    case 1:  // always black and white, whatever the header holds
      rgb[0] = GBMRGB{0, 0, 0};
      rgb[1] = GBMRGB{255, 255, 255};
      break;
    case 4:
      for (int i = 0; i < 16; ++i)
        rgb[i] = GBMRGB{p.PcxHeaderPalette[3 * i], p.PcxHeaderPalette[3 * i + 1], p.PcxHeaderPalette[3 * i + 2]};
      break;
    default: {
      const uint64_t size = fd.Size();
      if (size < kHeaderSize + kTrailerSize) Fail(GBM_ERR_READ, kNoTrailer);
      uint8_t trailer[kTrailerSize];
      SeekTo(fd, size - kTrailerSize);
      ReadBytes(fd, trailer, sizeof trailer);
      if (trailer[0] != kTrailerMark) Fail(GBM_ERR_BAD_MAGIC, kNoTrailer);
      // Byte 0 is the mark, then 256 red, green, blue triples.
      for (int i = 0; i < 256; ++i) rgb[i] = GBMRGB{trailer[1 + 3 * i], trailer[2 + 3 * i], trailer[3 + 3 * i]};
      break;
    }
  }
}

void PcxReadData(TStream& fd, GBM& gbm, uint8_t* data) {
  const GbmPrivate& p = gbm.priv;
  const uint64_t stride = GbmRowStride(gbm.w, gbm.bpp);
  const size_t bpl = p.PcxBytesPerLine;
  const int planes = p.PcxPlanes;
  // Holds one row's plane lines back to back, each bpl bytes long.
  std::vector<uint8_t> lines(bpl * static_cast<size_t>(planes));
  SeekTo(fd, kHeaderSize);
  RunDecoder runs(fd, p.Trunc);
  for (int y = 0; y < gbm.h; ++y) {
    for (int k = 0; k < planes; ++k) runs.Line(lines.data() + bpl * k, bpl);
    // File rows come top first and go into the buffer from its last row upward.
    uint8_t* row = data + static_cast<uint64_t>(gbm.h - 1 - y) * stride;
    if (planes == 1) {
      // Only the bytes the width needs are kept; the padding up to bpl is dropped.
      std::memcpy(row, lines.data(), PlaneBytes(gbm.w, gbm.bpp));
    } else if (gbm.bpp == 24) {
      const uint8_t* r = lines.data();
      const uint8_t* g = r + bpl;
      const uint8_t* b = g + bpl;
      for (int x = 0; x < gbm.w; ++x) {
        row[3 * x] = b[x];
        row[3 * x + 1] = g[x];
        row[3 * x + 2] = r[x];
      }
    } else {  // four one-bit planes, plane k giving bit k
      for (int x = 0; x < gbm.w; ++x) {
        // Bit 7 of a plane byte is the leftmost pixel. Even x writes the high nibble and replaces
        // the old byte, odd x adds the low nibble: x=5 uses shift 2 and lands low in row[2].
        const int shift = 7 - (x & 7);
        uint8_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint8_t>(((lines[bpl * k + (x >> 3)] >> shift) & 1) << k);
        uint8_t& out = row[x >> 1];
        out = (x & 1) ? static_cast<uint8_t>(out | v) : static_cast<uint8_t>(v << 4);
      }
    }
  }
  runs.Finish();
}

void PcxWrite(TStream& fd, const GBM& gbm, const GBMRGB* rgb, const uint8_t* data) {
  // 65536 is allowed because the header stores the side minus one.
  if (gbm.w > 65536 || gbm.h > 65536) Fail(GBM_ERR_BAD_SIZE);
  const int bitsPerPlane = gbm.bpp == 24 ? 8 : gbm.bpp;
  const int planes = gbm.bpp == 24 ? 3 : 1;
  const uint64_t used = PlaneBytes(gbm.w, bitsPerPlane);
  // Rounds bytes per line up to even: a 17-pixel 1-bit row uses 3 bytes and is written as 4.
  const uint64_t bpl = (used + 1) & ~uint64_t{1};
  if (bpl > 65535) Fail(GBM_ERR_BAD_SIZE);
  uint8_t h[kHeaderSize] = {};
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<uint8_t>(bitsPerPlane);
  // Xmin and Ymin stay 0, so the maxima are the sides minus one.
  PutLE16(h + 8, static_cast<uint16_t>(gbm.w - 1));
  PutLE16(h + 10, static_cast<uint16_t>(gbm.h - 1));
  PutLE16(h + 12, gbm.priv.XDpi);
  PutLE16(h + 14, gbm.priv.YDpi);
  if (gbm.bpp == 4)
    for (int i = 0; i < 16; ++i) {
      h[16 + 3 * i] = rgb[i].r;
      h[17 + 3 * i] = rgb[i].g;
      h[18 + 3 * i] = rgb[i].b;
    }
  h[65] = static_cast<uint8_t>(planes);
  PutLE16(h + 66, static_cast<uint16_t>(bpl));
  PutLE16(h + 68, 1);
  WriteBytes(fd, h, sizeof h);

  // Set bits are the light colour in the file: a dark entry 1 turns every byte round.
  auto luma = [](const GBMRGB& c) { return 30 * c.r + 60 * c.g + 10 * c.b; };
  const bool invert = gbm.bpp == 1 && luma(rgb[1]) < luma(rgb[0]);
  const uint64_t stride = GbmRowStride(gbm.w, gbm.bpp);
  // Zero-filled once, and only the picture's bytes are overwritten on each row, so the padding up
  // to bpl is always encoded as 0.
  std::vector<uint8_t> line(static_cast<size_t>(bpl) * planes, 0);
  ByteSink out(fd);
  for (int y = 0; y < gbm.h; ++y) {
    const uint8_t* row = data + static_cast<uint64_t>(gbm.h - 1 - y) * stride;
    if (gbm.bpp == 24) {
      for (int x = 0; x < gbm.w; ++x) {
        line[x] = row[3 * x + 2];
        line[bpl + x] = row[3 * x + 1];
        line[2 * bpl + x] = row[3 * x];
      }
    } else {
      std::memcpy(line.data(), row, used);
      if (invert) {
        for (uint64_t i = 0; i < used; ++i) line[i] = static_cast<uint8_t>(~line[i]);
        // Clears the bits past the width that inversion set: w=10 gives mask 0xC0 on the last
        // byte.
        if (gbm.w % 8) line[used - 1] &= static_cast<uint8_t>(0xFF << (8 - gbm.w % 8));
      }
    }
    for (int k = 0; k < planes; ++k) EncodeLine(out, line.data() + bpl * k, bpl);
  }
  // The 8-bit palette follows the data as the mark and 256 red, green, blue triples, matching what
  // PcxReadPalette expects.
  if (gbm.bpp == 8) {
    out.Put(kTrailerMark);
    for (int i = 0; i < 256; ++i) out.Put(std::array<uint8_t, 3>{rgb[i].r, rgb[i].g, rgb[i].b}.data(), 3);
  }
  // Writes whatever is still buffered; without it the tail of the file would be lost.
  out.Flush();
}

}  // namespace kelvra::gbm
