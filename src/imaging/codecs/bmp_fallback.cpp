#include "imaging/codecs/bmp_fallback.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "imaging/byte_order.h"

namespace kelvra {

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitFields = 3;

[[noreturn]] void Invalid() { throw EInvalidGraphic(std::string(kInvalidBitmap)); }

void Read(TStream& s, void* p, size_t n) {
  if (s.Read(p, n) != n) Invalid();
}

struct Header {
  uint64_t Base = 0;
  uint32_t OffBits = 0, InfoSize = 0, Compression = 0, ColorsUsed = 0;
  int32_t Width = 0, Height = 0;
  bool TopDown = false;
  int Bits = 0;
  int32_t XPels = 0, YPels = 0;
  uint32_t Masks[3] = {0, 0, 0};
  uint64_t TableOffset = 0;
};

Header ReadHeader(TStream& s) {
  Header h;
  uint8_t fh[14];
  s.SetPosition(0);
  Read(s, fh, 2);
  if (fh[0] == 'B' && fh[1] == 'A') {
    h.Base = 14;
    if (s.Size() < h.Base) Invalid();
    s.SetPosition(h.Base);
    Read(s, fh, 2);
  }
  if (fh[0] != 'B' || fh[1] != 'M') Invalid();
  Read(s, fh + 2, 12);
  h.OffBits = GetLE32(fh + 10);
  uint8_t ih[124] = {};
  Read(s, ih, 4);
  h.InfoSize = GetLE32(ih);
  // The Windows headers: version 1 to 5 and the two bit-field versions between.
  if (h.InfoSize != 40 && h.InfoSize != 52 && h.InfoSize != 56 && h.InfoSize != 108 && h.InfoSize != 124)
    Invalid();
  Read(s, ih + 4, h.InfoSize - 4);
  h.Width = static_cast<int32_t>(GetLE32(ih + 4));
  const int32_t height = static_cast<int32_t>(GetLE32(ih + 8));
  const uint16_t planes = GetLE16(ih + 12);
  h.Bits = GetLE16(ih + 14);
  h.Compression = GetLE32(ih + 16);
  h.XPels = static_cast<int32_t>(GetLE32(ih + 24));
  h.YPels = static_cast<int32_t>(GetLE32(ih + 28));
  h.ColorsUsed = GetLE32(ih + 32);
  if (h.Width <= 0 || height == 0 || height == INT32_MIN || planes != 1) Invalid();
  h.TopDown = height < 0;
  h.Height = h.TopDown ? -height : height;
  const bool deep = h.Bits == 16 || h.Bits == 32;
  if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 24 && !deep) Invalid();
  if (h.Compression != kBiRgb && !(h.Compression == kBiBitFields && deep)) Invalid();
  h.TableOffset = h.Base + 14 + h.InfoSize;
  if (h.Compression == kBiBitFields) {
    if (h.InfoSize >= 52) {
      for (int i = 0; i < 3; ++i) h.Masks[i] = GetLE32(ih + 40 + 4 * i);
    } else {
      uint8_t m[12];
      Read(s, m, sizeof m);
      for (int i = 0; i < 3; ++i) h.Masks[i] = GetLE32(m + 4 * i);
    }
  } else if (h.Bits == 16) {
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
  } else if (h.Bits == 32) {
    h.Masks[0] = 0xFF0000, h.Masks[1] = 0xFF00, h.Masks[2] = 0xFF;
  }
  return h;
}

// A channel by its mask, scaled to 0..255.
struct Channel {
  explicit Channel(uint32_t mask)
      : Mask(mask), Shift(mask ? std::countr_zero(mask) : 0), Max(mask ? mask >> Shift : 0) {}
  uint8_t operator()(uint32_t v) const {
    return Max ? static_cast<uint8_t>(uint64_t{(v & Mask) >> Shift} * 255 / Max) : 0;
  }
  uint32_t Mask;
  int Shift;
  uint32_t Max;
};

}  // namespace

BmpFallbackSize ReadBmpFallbackSize(TStream& stream) {
  const Header h = ReadHeader(stream);
  return {h.Width, h.Height, h.Bits};
}

void ReadBmpFallback(TStream& s, TDibGraphic& picture) {
  const Header h = ReadHeader(s);
  const uint64_t stride = RowStrideFor(h.Width, h.Bits);
  const uint64_t size = s.Size();
  // The rows must be in the file before anything is allocated for them.
  if (h.OffBits > size || stride * static_cast<uint64_t>(h.Height) > size - h.OffBits) Invalid();

  TPaletteRecord palette;
  TDibFormat format = dfTrueColor;
  if (h.Bits <= 8) {
    format = h.Bits == 1 ? dfBlackWhite : h.Bits == 4 ? dfColor16 : dfColor256;
    const uint32_t full = 1u << h.Bits;
    const uint32_t entries = h.ColorsUsed == 0 ? full : std::min(h.ColorsUsed, full);
    std::vector<uint8_t> table(entries * 4);
    if (h.TableOffset > size) Invalid();
    s.SetPosition(h.TableOffset);
    Read(s, table.data(), table.size());
    palette.Count = static_cast<uint16_t>(full);
    for (uint32_t i = 0; i < entries; ++i)
      palette.Entries[i] = TRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
  }
  picture.NewImage(h.Width, h.Height, format, h.Bits <= 8 ? &palette : nullptr, 0, 0);
  picture.SetXDensity(PelsPerMeterToDpi(h.XPels));
  picture.SetYDensity(PelsPerMeterToDpi(h.YPels));

  const Channel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
  std::vector<uint8_t> line(static_cast<size_t>(stride));
  s.SetPosition(h.OffBits);
  for (int32_t i = 0; i < h.Height; ++i) {
    Read(s, line.data(), line.size());
    uint8_t* row = picture.ScanLine(h.TopDown ? i : h.Height - 1 - i);
    if (h.Bits <= 8 || h.Bits == 24) {
      std::memcpy(row, line.data(), std::min<size_t>(line.size(), picture.RowStride()));
      continue;
    }
    for (int32_t x = 0; x < h.Width; ++x) {
      const uint32_t v = h.Bits == 16 ? GetLE16(line.data() + 2 * x) : GetLE32(line.data() + 4 * x);
      row[3 * x] = blue(v);
      row[3 * x + 1] = green(v);
      row[3 * x + 2] = red(v);
    }
  }
}

}  // namespace kelvra
