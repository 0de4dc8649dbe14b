/*
 * Reads uncompressed BMP pictures, and 16- or 32-bit bit-field ones, from a "BM" file, an OS/2
 * "BA" array or a packed DIB. ReadHeader parses and checks the headers and works out where the
 * colour table and the rows start. ReadBmpFallback checks that the rows fit in the stream before
 * anything is allocated, then creates the picture and fills it row by row. Depths of 8 bits or
 * less and 24 bits are copied as stored; 16 and 32 bits are unpacked through channel masks into
 * 24-bit blue, green, red pixels.
 */
#include "imaging/codecs/bmp_fallback.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_order.h"

namespace kelvra {

namespace {

// The Windows compression codes for uncompressed rows, bit fields, and bit fields with an alpha
// mask.
constexpr uint32_t kBiRgb = 0, kBiBitFields = 3, kBiAlphaBitFields = 6;

// "Invalid bitmap", and on the next line what is wrong with the file.
[[noreturn]] void Invalid(const std::string& reason) {
  throw EInvalidGraphic(std::string(kInvalidBitmap) + "\nBMP: " + reason);
}

void Read(TStream& s, void* p, size_t n) {
  // A short read anywhere means a truncated file.
  if (s.Read(p, n) != n) Invalid("the file ends before the picture does");
}

// The Windows headers: version 1 to 5 and the two bit-field versions between.
bool WindowsInfoSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

struct Header {
  uint64_t Base = 0;
  uint64_t OffBits = 0;
  uint32_t InfoSize = 0, Compression = 0, ColorsUsed = 0;
  int32_t Width = 0, Height = 0;
  bool TopDown = false;
  int Bits = 0;
  int32_t XPels = 0, YPels = 0;
  uint32_t Masks[3] = {0, 0, 0};
  uint64_t TableOffset = 0;
};

// A file with the "BM" header (perhaps inside an OS/2 array), or a packed DIB as the
// clipboard holds it: the info header first, then masks, colour table and rows.
Header ReadHeader(TStream& s) {
  Header h;
  uint8_t fh[14];
  s.SetPosition(0);
  Read(s, fh, 4);
  // A packed DIB has no "BM" header: its first four bytes are a known info header size.
  const bool packed = fh[0] != 'B' && WindowsInfoSize(GetLE32(fh));
  if (!packed) {
    if (fh[0] == 'B' && fh[1] == 'A') {
      // An OS/2 array starts with a 14-byte array header before its first "BM" file header.
      h.Base = 14;
      if (s.Size() < h.Base) Invalid("the file ends before the picture does");
      s.SetPosition(h.Base);
      Read(s, fh, 2);
    } else {
      // The 12 bytes read next land at fh + 2, so fh then holds bytes 0 to 13 of the file header
      // either way.
      s.SetPosition(2);
    }
    if (fh[0] != 'B' || fh[1] != 'M') Invalid("no \"BM\" file header and no bitmap info header");
    Read(s, fh + 2, 12);
    h.OffBits = GetLE32(fh + 10);
  }
  s.SetPosition(h.Base + (packed ? 0 : 14));
  // Sized for the largest header (124 bytes) and zeroed, so shorter headers read 0 in the fields
  // they lack.
  uint8_t ih[124] = {};
  Read(s, ih, 4);
  h.InfoSize = GetLE32(ih);
  if (!WindowsInfoSize(h.InfoSize)) Invalid("info header size " + std::to_string(h.InfoSize) + " not supported");
  Read(s, ih + 4, h.InfoSize - 4);
  h.Width = static_cast<int32_t>(GetLE32(ih + 4));
  const int32_t height = static_cast<int32_t>(GetLE32(ih + 8));
  const uint16_t planes = GetLE16(ih + 12);
  h.Bits = GetLE16(ih + 14);
  h.Compression = GetLE32(ih + 16);
  h.XPels = static_cast<int32_t>(GetLE32(ih + 24));
  h.YPels = static_cast<int32_t>(GetLE32(ih + 28));
  h.ColorsUsed = GetLE32(ih + 32);
  // INT32_MIN is refused because it cannot be negated for a top-down picture.
  if (h.Width <= 0 || height == 0 || height == INT32_MIN)
    Invalid("size " + std::to_string(h.Width) + " x " + std::to_string(height) + " not supported");
  if (planes != 1) Invalid("planes " + std::to_string(planes) + " not supported");
  // A negative height marks a picture stored top row first.
  h.TopDown = height < 0;
  h.Height = h.TopDown ? -height : height;
  const bool deep = h.Bits == 16 || h.Bits == 32;
  if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 24 && !deep)
    Invalid(std::to_string(h.Bits) + " bits per pixel not supported");
  const bool fields = h.Compression == kBiBitFields || h.Compression == kBiAlphaBitFields;
  // Compression is accepted only as uncompressed at any depth, or as bit fields at 16 or 32 bits.
  if (h.Compression != kBiRgb && !(fields && deep))
    Invalid("compression " + std::to_string(h.Compression) + " not supported at " + std::to_string(h.Bits) +
            " bits per pixel");
  uint64_t afterHeader = h.Base + (packed ? 0 : 14) + h.InfoSize;
  if (fields) {
    // Headers of 52 bytes or more carry the masks themselves at offset 40.
    if (h.InfoSize >= 52) {
      for (int i = 0; i < 3; ++i) h.Masks[i] = GetLE32(ih + 40 + 4 * i);
    } else {
      // After a 40-byte header: red, green and blue masks (and alpha, ignored).
      uint8_t m[16];
      // The alpha variant stores a fourth mask, which is read and skipped so that the rows are
      // found after it.
      const size_t n = h.Compression == kBiAlphaBitFields ? 16 : 12;
      Read(s, m, n);
      for (int i = 0; i < 3; ++i) h.Masks[i] = GetLE32(m + 4 * i);
      afterHeader += n;
    }
  } else if (h.Bits == 16) {
    // Without bit fields, 16-bit rows use 5 bits per channel and 32-bit rows use 8.
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
  } else if (h.Bits == 32) {
    h.Masks[0] = 0xFF0000, h.Masks[1] = 0xFF00, h.Masks[2] = 0xFF;
  }
  h.TableOffset = h.Base + (packed ? 0 : 14) + h.InfoSize;
  if (packed) {
    // The rows follow the colour table: colours-used entries, all of them when 0.
    const uint64_t entries = h.Bits <= 8 && h.ColorsUsed == 0 ? uint64_t{1} << h.Bits : h.ColorsUsed;
    h.OffBits = afterHeader + 4 * entries;
  }
  return h;
}

// A channel by its mask, scaled to 0..255 by its own width.
struct Channel {
  // The shift is the mask's trailing zero count and Max is the mask moved down. The mask 0x7C00
  // gives Shift 10 and Max 31.
  explicit Channel(uint32_t mask)
      : Mask(mask), Shift(mask ? std::countr_zero(mask) : 0), Max(mask ? mask >> Shift : 0) {}
  uint8_t operator()(uint32_t v) const {
    // Rounded scaling: with Max 31, a value of 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
    // A zero mask always yields 0.
    return Max ? static_cast<uint8_t>((uint64_t{(v & Mask) >> Shift} * 255 + Max / 2) / Max) : 0;
  }
  uint32_t Mask;
  int Shift;
  uint32_t Max;
};

}  // namespace

BmpFallbackSize ReadBmpFallbackSize(TStream& stream) {
  // Reads the headers only, so a picture's size can be had without reading its rows.
  const Header h = ReadHeader(stream);
  return {h.Width, h.Height, h.Bits};
}

void ReadBmpFallback(TStream& s, TDibGraphic& picture) {
  const Header h = ReadHeader(s);
  const uint64_t stride = RowStrideFor(h.Width, h.Bits);
  const uint64_t size = s.Size();
  // The rows must be in the file before anything is allocated for them.
  if (h.OffBits > size || stride * static_cast<uint64_t>(h.Height) > size - h.OffBits)
    Invalid("the file is " + std::to_string(size) + " bytes, too short for its " + std::to_string(h.Width) + " x " +
            std::to_string(h.Height) + " picture");

  TPaletteRecord palette;
  TDibFormat format = dfTrueColor;
  if (h.Bits <= 8) {
    format = h.Bits == 1 ? dfBlackWhite : h.Bits == 4 ? dfColor16 : dfColor256;
    const uint32_t full = 1u << h.Bits;
    // More colours than the depth allows are clamped to the full table size.
    const uint32_t entries = h.ColorsUsed == 0 ? full : std::min(h.ColorsUsed, full);
    std::vector<uint8_t> table(entries * 4);
    if (h.TableOffset > size) Invalid("the file ends before the picture does");
    s.SetPosition(h.TableOffset);
    Read(s, table.data(), table.size());
    // The palette always claims the full 2^bits entries; entries beyond those read keep
    // TPaletteRecord's own values.
    palette.Count = static_cast<uint16_t>(full);
    for (uint32_t i = 0; i < entries; ++i)
      palette.Entries[i] = TRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
  }
  picture.NewImage(h.Width, h.Height, format, h.Bits <= 8 ? &palette : nullptr, 0, 0);
  // The file gives resolution in pixels per metre; the picture stores it as a density.
  picture.SetXDensity(PelsPerMeterToDpi(h.XPels));
  picture.SetYDensity(PelsPerMeterToDpi(h.YPels));

  const Channel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
  std::vector<uint8_t> line(static_cast<size_t>(stride));
  s.SetPosition(h.OffBits);
  for (int32_t i = 0; i < h.Height; ++i) {
    Read(s, line.data(), line.size());
    uint8_t* row = picture.ScanLine(h.TopDown ? i : h.Height - 1 - i);
    if (h.Bits <= 8 || h.Bits == 24) {
      // At these depths the stored bytes already match the picture's row layout; the copy is
      // capped at the picture's own row stride.
      std::memcpy(row, line.data(), std::min<size_t>(line.size(), picture.RowStride()));
      continue;
    }
    for (int32_t x = 0; x < h.Width; ++x) {
      // Each pixel is read little-endian at 2 or 4 bytes, and its channels are written in blue,
      // green, red order.
      const uint32_t v = h.Bits == 16 ? GetLE16(line.data() + 2 * x) : GetLE32(line.data() + 4 * x);
      row[3 * x] = blue(v);
      row[3 * x + 1] = green(v);
      row[3 * x + 2] = red(v);
    }
  }
}

}  // namespace kelvra
