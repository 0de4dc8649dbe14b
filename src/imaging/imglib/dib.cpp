/*
 * Decodes BMP files and packed DIBs into a PixelStore, and packs a store back into a DIB.
 * ReadLayout checks the header, colour table, pixel offset and sizes against the buffer and the
 * size caps before anything is allocated. Rows are then taken over as they lie, flipped into
 * bottom-up order when stored top-down. The exception is 32-bit pictures, which are narrowed to 24
 * bits pixel by pixel. Every store is finished through TakeLayout and NormalisePixels, and
 * BmpReader wraps all this as the built-in reader, stripping the 14-byte file header when present.
 */
#include "imaging/imglib/dib.h"

#include <cstring>
#include <span>
#include <string>

#include "imaging/imglib/image.h"
#include "platform/clipboard.h"
#include "platform/large_buffer.h"
#include "platform/le_bytes.h"

namespace kelvra::imglib {
namespace {

// The BMP file header that precedes a packed DIB; its bytes 10-13 hold the pixel offset.
constexpr size_t kFileHeaderSize = 14;
// The smallest information header accepted; larger ones are stepped over by their stated size.
constexpr uint32_t kInfoHeaderSize = 40;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Every format error in this file raises kImgErrBadData through here.
[[noreturn]] void Bad(const std::string& text) { throw EImgError(kImgErrBadData, text); }

// Everything the header says, checked against the data size.
struct DibLayout {
  int32_t Width = 0;
  int32_t Height = 0;  // absolute
  bool TopDown = false;
  int Bits = 0;
  std::vector<TRGBQuad> Palette;
  uint64_t PixelOffset = 0;
  // Bytes per source row, padded to 4: width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8.
  uint64_t SourceStride = 0;
  int32_t XPelsPerMeter = 0, YPelsPerMeter = 0;
};

DibLayout ReadLayout(const uint8_t* data, size_t size, uint64_t pixelOffset) {
  if (size < 4) Bad("Bitmap header truncated");
  const uint32_t headerSize = U32(data);
  if (headerSize < kInfoHeaderSize)
    Bad("Unsupported bitmap header size " + std::to_string(headerSize));
  // Fields up to offset 36 are read only after this check, and 40 <= headerSize <= size puts them
  // all inside the buffer.
  if (headerSize > size) Bad("Bitmap header truncated");

  DibLayout l;
  const int32_t width = static_cast<int32_t>(U32(data + 4));
  const int32_t height = static_cast<int32_t>(U32(data + 8));
  const uint16_t planes = U16(data + 12);
  const uint16_t bits = U16(data + 14);
  const uint32_t compression = U32(data + 16);
  const uint32_t colorsUsed = U32(data + 32);
  if (width <= 0) Bad("Invalid bitmap width " + std::to_string(width));
  // INT32_MIN is refused because negating it below would overflow.
  if (height == 0 || height == INT32_MIN) Bad("Invalid bitmap height " + std::to_string(height));
  if (planes != 1) Bad("Invalid bitmap planes " + std::to_string(planes));
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    Bad("Unsupported bit count " + std::to_string(bits));
  if (compression != 0) Bad("Unsupported bitmap compression " + std::to_string(compression));
  if (colorsUsed > 256) Bad("Invalid colour count " + std::to_string(colorsUsed));

  l.Width = width;
  l.TopDown = height < 0;
  l.Height = height < 0 ? -height : height;
  l.Bits = bits;
  l.XPelsPerMeter = std::max(0, static_cast<int32_t>(U32(data + 24)));
  l.YPelsPerMeter = std::max(0, static_cast<int32_t>(U32(data + 28)));

  // The colour table: colorsUsed entries, or 2^bits when 0 for palette pictures.
  const uint32_t tableEntries = (bits <= 8 && colorsUsed == 0) ? (1u << bits) : colorsUsed;
  const uint64_t tableEnd = uint64_t{headerSize} + uint64_t{tableEntries} * 4;
  if (tableEnd > size) Bad("Bitmap colour table truncated");
  if (bits <= 8) {
    // Only the first 2^bits entries become the palette (4 bits with colorsUsed 20 keeps 16),
    // though all count toward tableEnd; each entry's fourth byte is dropped.
    const uint32_t used = std::min(tableEntries, 1u << bits);
    l.Palette.resize(used);
    for (uint32_t i = 0; i < used; ++i) {
      const uint8_t* e = data + headerSize + 4 * i;
      l.Palette[i] = TRGBQuad{e[0], e[1], e[2], 0};
    }
  }

  // Zero means the pixels follow the colour table directly.
  if (pixelOffset == 0) pixelOffset = tableEnd;
  if (pixelOffset < headerSize || pixelOffset > size)
    Bad("Invalid pixel data offset " + std::to_string(pixelOffset));
  l.PixelOffset = pixelOffset;

  // Sizes in 64 bits; the output store must fit the cap before anything is allocated.
  const int outBits = bits == 32 ? 24 : bits;
  l.SourceStride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
  const uint64_t outStride = (uint64_t{static_cast<uint32_t>(width)} * outBits + 31) / 32 * 4;
  // The cap is checked on the output stride, 24 bits for a 32-bit source, since that is what gets
  // allocated.
  if (width > kMaxSide || l.Height > kMaxSide || outStride * static_cast<uint64_t>(l.Height) > kMaxPixelBytes)
    throw EImgError(kImgErrTooLarge, "Picture too large: " + std::to_string(width) + " x " +
                                         std::to_string(l.Height) + " pixels");
  const uint64_t imageBytes = l.SourceStride * static_cast<uint64_t>(l.Height);
  // pixelOffset <= size was checked above, so this subtraction cannot wrap.
  if (imageBytes > size - pixelOffset)
    Bad("Bitmap data truncated: " + std::to_string(imageBytes) + " bytes of pixels expected, " +
        std::to_string(size - pixelOffset) + " present");
  return l;
}

void TakeLayout(PixelStore& store, DibLayout& l) {
  store.XPelsPerMeter = l.XPelsPerMeter;
  store.YPelsPerMeter = l.YPelsPerMeter;
  // The palette is moved out, leaving the layout's empty.
  store.Palette = std::move(l.Palette);
  // Pads the palette to 2^bits and throws if the store's stride or data size disagree with its
  // dimensions.
  NormalisePixels(store);
}

}  // namespace

namespace {

// A store around rows already in DIB order (bottom-up unless the layout says
// top-down, which is turned round in place).
PixelStore StoreFromRows(DibLayout& l, std::vector<uint8_t>&& rows) {
  if (l.TopDown) {
    // Rows are swapped in pairs from both ends inward: with height 5, rows 0 and 4 and rows 1 and
    // 3 swap, and row 2 stays.
    std::vector<uint8_t> swap(l.SourceStride);
    for (int32_t y = 0; y < l.Height / 2; ++y) {
      uint8_t* a = rows.data() + static_cast<size_t>(y) * l.SourceStride;
      uint8_t* b = rows.data() + static_cast<size_t>(l.Height - 1 - y) * l.SourceStride;
      std::memcpy(swap.data(), a, l.SourceStride);
      std::memcpy(a, b, l.SourceStride);
      std::memcpy(b, swap.data(), l.SourceStride);
    }
  }
  PixelStore store;
  store.Width = l.Width;
  store.Height = l.Height;
  store.BitsPerPixel = l.Bits;
  store.Stride = static_cast<uint32_t>(l.SourceStride);
  store.Data = std::move(rows);
  TakeLayout(store, l);
  return store;
}

size_t ImageBytes(const DibLayout& l) {
  // Fits size_t because ReadLayout checked it against the buffer size.
  return static_cast<size_t>(l.SourceStride * static_cast<uint64_t>(l.Height));
}

}  // namespace

PixelStore ParsePackedDib(const uint8_t* data, size_t size, uint64_t pixelOffset) {
  DibLayout l = ReadLayout(data, size, pixelOffset);
  const uint8_t* pixels = data + l.PixelOffset;
  if (l.Bits != 32) {
    std::vector<uint8_t> rows = ReserveLargeBuffer(ImageBytes(l));
    rows.assign(pixels, pixels + ImageBytes(l));
    return StoreFromRows(l, std::move(rows));
  }
  PixelStore store;
  AllocatePixels(store, l.Width, l.Height, 24);
  for (int32_t y = 0; y < l.Height; ++y) {
    // Source row y counted from the top.
    const int32_t stored = l.TopDown ? y : l.Height - 1 - y;
    const uint8_t* src = pixels + static_cast<uint64_t>(stored) * l.SourceStride;
    uint8_t* dst = store.Row(y);
    for (int32_t x = 0; x < l.Width; ++x) {
      // The fourth byte of each 32-bit pixel is dropped.
      dst[3 * x] = src[4 * x];
      dst[3 * x + 1] = src[4 * x + 1];
      dst[3 * x + 2] = src[4 * x + 2];
    }
  }
  TakeLayout(store, l);
  return store;
}

PixelStore ParsePackedDib(std::vector<uint8_t>&& dib) {
  DibLayout l = ReadLayout(dib.data(), dib.size(), 0);
  // Narrowed 32-bit rows change length, so they cannot stay in place; the copying overload handles
  // them.
  if (l.Bits == 32) return ParsePackedDib(dib.data(), dib.size(), 0);
  // Same row layout as the store: slide the pixels to the front and keep the buffer.
  std::memmove(dib.data(), dib.data() + l.PixelOffset, ImageBytes(l));
  dib.resize(ImageBytes(l));
  return StoreFromRows(l, std::move(dib));
}

namespace {

bool LooksLikePackedDib(const uint8_t* data, size_t size) {
  if (size < kInfoHeaderSize) return false;
  const uint32_t headerSize = U32(data);
  // Known information header sizes and one plane; the bit count and compression are checked only
  // when decoding.
  return (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
          headerSize == 124) &&
         U16(data + 12) == 1;
}

bool LooksLikeBmpFile(const uint8_t* data, size_t size) {
  // 18 bytes cover the file header plus the information header's size field.
  return size >= kFileHeaderSize + 4 && data[0] == 'B' && data[1] == 'M';
}

}  // namespace

ImgReader BmpReader() {
  ImgReader r;
  r.name = "BMP";
  r.extensions = {"BMP", "DIB"};
  r.probe = [](const uint8_t* data, size_t size) {
    return LooksLikeBmpFile(data, size) || LooksLikePackedDib(data, size);
  };
  // Always one page; decode ignores the page number.
  r.pageCount = [](const uint8_t*, size_t) { return 1; };
  r.decode = [](const uint8_t* data, size_t size, int) {
    // .DIB files come with and without the file header.
    if (!LooksLikeBmpFile(data, size)) return ParsePackedDib(data, size, 0);
    const uint32_t offBits = U32(data + 10);
    // offBits counts from the file start, so 14 is removed to make it relative to the packed DIB:
    // 54 becomes 40, right after a 40-byte header with no table. Zero keeps its meaning of after
    // the colour table.
    if (offBits != 0 && offBits < kFileHeaderSize)
      Bad("Invalid pixel data offset " + std::to_string(offBits));
    return ParsePackedDib(data + kFileHeaderSize, size - kFileHeaderSize,
                          offBits == 0 ? 0 : offBits - kFileHeaderSize);
  };
  return r;
}

// The store's rows are already a packed DIB's: only the header and palette go before them.
std::vector<uint8_t> PackDib(const PixelStore& s) {
  const auto colours = static_cast<uint32_t>(s.Palette.size());
  std::vector<uint8_t> dib = kelvra::NewPackedDib(s.Width, s.Height, s.BitsPerPixel, colours);
  const std::span<uint8_t> h(dib);
  kelvra::PutI32(h, 24, s.XPelsPerMeter);
  kelvra::PutI32(h, 28, s.YPelsPerMeter);
  // Each entry is written blue, green, red, the order ReadLayout reads back.
  for (uint32_t i = 0; i < colours; ++i) {
    uint8_t* e = dib.data() + kelvra::kDibInfoHeaderSize + 4 * i;
    e[0] = s.Palette[i].Blue, e[1] = s.Palette[i].Green, e[2] = s.Palette[i].Red;
  }
  // The rows go in unchanged, directly after the colour table.
  std::memcpy(dib.data() + kelvra::kDibInfoHeaderSize + 4 * colours, s.Data.data(), s.Data.size());
  return dib;
}

}  // namespace kelvra::imglib
