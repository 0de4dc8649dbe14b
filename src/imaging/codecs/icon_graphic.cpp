/*
 * Reads one image of an icon directory into a 24-bit picture, and writes the picture back as a
 * single 32 x 32 icon. ReadImage wraps ReadEntry, which finds the directory entry and then either
 * hands PNG data to the installed decoder through ReadPngEntry or decodes the bitmap header,
 * colour table, colour rows and AND mask itself. The PNG decoder is a process-wide function
 * pointer held atomically and set by SetIconPngDecoder. SaveToStream builds the whole file in one
 * zero-filled buffer and writes it with one call.
 */
#include "imaging/codecs/icon_graphic.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_order.h"
#include "imaging/codecs/reader_stream.h"

namespace kelvra {

namespace {

// The directory is three 16-bit words: reserved 0, type 1 for icons, and the image count. Each
// 16-byte entry after it holds the image's byte size at byte 8 and its offset from the directory's
// start at byte 12.
constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
// Cap on each side, 1,048,576 pixels, checked before any buffer is sized from the header.
constexpr int32_t kMaxSide = int32_t{1} << 20;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

[[noreturn]] void Invalid(std::string_view text) { throw EInvalidGraphic(std::string(text)); }

std::atomic<TIconPngDecoder> pngDecoder{nullptr};

// The leftmost pixel is the high bit: x = 10 reads bit 5 of byte 1.
bool MaskBit(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Index of pixel x in a row of 1, 4 or 8 bits.
uint32_t IndexAt(const uint8_t* row, int32_t x, int bits) {
  switch (bits) {
    case 1: return MaskBit(row, x);
    // An even x is the high nibble: x = 3 reads the low nibble of byte 1.
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return row[x];
  }
}

}  // namespace

void SetIconPngDecoder(TIconPngDecoder decoder) { pngDecoder.store(decoder); }

void TIconGraphic::ReadImage(TStream& stream, int index) {
  try {
    ReadEntry(stream, index);
  } catch (const EStreamError& e) {
    // The read error's message stays on the first line and the reason follows on a second.
    throw EStreamError(std::string(e.what()) + "\nThe icon ends before the image its directory points at");
  }
}

void TIconGraphic::ReadPngEntry(TStream& stream, uint32_t size) {
  // Loaded once, so the pointer checked for null is the one called even if SetIconPngDecoder runs
  // on another thread in between.
  const TIconPngDecoder decode = pngDecoder.load();
  if (!decode) Invalid(kPngIconsUnsupported);
  // Some writers give a size past the end; the PNG's own end chunk tells where it stops.
  const uint64_t bytes = std::min<uint64_t>(size, BytesLeft(stream));
  std::vector<uint8_t> png(static_cast<size_t>(bytes));
  stream.ReadExact(png.data(), png.size());
  PixelStore store = decode(png);
  // Only a 24-bit store matches the dfTrueColor picture AdoptStore takes it into.
  if (store.BitsPerPixel != 24) Invalid(kInvalidImageFormat);
  AdoptStore(std::move(store), dfTrueColor);
}

void TIconGraphic::ReadEntry(TStream& stream, int index) {
  const uint64_t start = stream.Position();
  uint8_t dir[kDirectorySize];
  stream.ReadExact(dir, sizeof dir);
  const uint16_t count = GetLE16(dir + 4);
  // The reserved word must be 0, the type 1 (icon), and there must be at least one image.
  if (GetLE16(dir) != 0 || GetLE16(dir + 2) != 1 || count == 0) Invalid(kInvalidImageFormat);
  if (index < 1 || index > count) Invalid(kInvalidImageFormat);
  // Index 3 reads the entry at start + 6 + 32.
  stream.SetPosition(start + kDirectorySize + kEntrySize * static_cast<uint64_t>(index - 1));
  uint8_t entry[kEntrySize];
  stream.ReadExact(entry, sizeof entry);
  // Offsets count from where the directory began, so an icon that starts further into a stream
  // still reads.
  stream.SetPosition(start + GetLE32(entry + 12));

  uint8_t header[kBitmapInfoHeaderSize];
  // Only 8 bytes are read first, enough to compare with the PNG signature. A PNG is rewound so the
  // decoder sees it whole, signature included.
  stream.ReadExact(header, 8);
  if (std::memcmp(header, kPngSignature, 8) == 0) {
    stream.Seek(-8, TSeekOrigin::soCurrent);
    ReadPngEntry(stream, GetLE32(entry + 8));
    return;
  }
  stream.ReadExact(header + 8, sizeof header - 8);
  const uint32_t headerSize = GetLE32(header);
  const auto width = static_cast<int32_t>(GetLE32(header + 4));
  // The height counts the colour rows and the mask rows.
  const auto height = static_cast<int32_t>(GetLE32(header + 8)) / 2;
  const int bits = GetLE16(header + 14);
  const uint32_t compression = GetLE32(header + 16), colorsUsed = GetLE32(header + 32);
  if (headerSize < kBitmapInfoHeaderSize || width <= 0 || height <= 0) Invalid(kInvalidImageFormat);
  if (width > kMaxSide || height > kMaxSide)
    throw EPictureTooLarge("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels");
  if (compression != 0) Invalid(kUnsupportedCompression);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Invalid(kUnsupportedBitCount);
  // Header bytes past the standard size are skipped. The size check above keeps this subtraction
  // from wrapping.
  SkipBytes(stream, headerSize - kBitmapInfoHeaderSize);

  std::vector<TRGBQuad> colors;
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    // A colorsUsed of 0, or one larger than the bit depth allows, means a full table: 4 bits with
    // colorsUsed 0 gives 16 entries, and with 20 also 16.
    colors.resize(colorsUsed >= 1 && colorsUsed <= full ? colorsUsed : full);
    std::vector<uint8_t> table(4 * colors.size());
    stream.ReadExact(table.data(), table.size());
    // File table entries are blue, green, red, reserved; the reserved byte is replaced by 0.
    for (size_t i = 0; i < colors.size(); ++i)
      colors[i] = TRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
  }
  const uint64_t colorStride = RowStrideFor(width, bits), maskStride = RowStrideFor(width, 1);
  const auto rows = static_cast<uint64_t>(height);
  // The colour and mask data are checked to be present before either buffer is sized, so a short
  // stream fails here.
  NeedBytes(stream, (colorStride + maskStride) * rows);
  std::vector<uint8_t> colorRows(static_cast<size_t>(colorStride * rows));
  std::vector<uint8_t> maskRows(static_cast<size_t>(maskStride * rows));
  stream.ReadExact(colorRows.data(), colorRows.size());
  stream.ReadExact(maskRows.data(), maskRows.size());

  // 32-bit images whose alpha is all zero are older icons that rely on the mask.
  bool useAlpha = false;
  if (bits == 32)
    for (size_t i = 3; i < colorRows.size() && !useAlpha; i += 4) useAlpha = colorRows[i] != 0;

  NewImage(width, height, dfTrueColor, nullptr, 0, 0);
  for (uint64_t r = 0; r < rows; ++r) {
    // Rows are stored bottom-up, like the picture's own.
    const uint8_t* src = colorRows.data() + r * colorStride;
    const uint8_t* mask = maskRows.data() + r * maskStride;
    uint8_t* dest = ScanLine(height - 1 - static_cast<int32_t>(r));
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* px = dest + 3 * static_cast<size_t>(x);
      if (bits == 32 && useAlpha) {
        const uint8_t* p = src + 4 * static_cast<size_t>(x);
        // Premultiplies each channel by alpha with rounding: 200 at alpha 128 gives (25600 + 127)
        // / 255 = 100.
        for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>((p[k] * p[3] + 127) / 255);
        continue;
      }
      // Pixels the mask sets are left untouched, which is the black the class describes.
      if (MaskBit(mask, x)) continue;
      if (bits >= 24) {
        // Copies the first three bytes of each 3- or 4-byte source pixel; a 32-bit pixel's fourth
        // byte is dropped.
        std::memcpy(px, src + static_cast<size_t>(x) * (bits / 8), 3);
      } else {
        const uint32_t i = IndexAt(src, x, bits);
        // An index past a short colour table leaves the pixel untouched.
        if (i < colors.size()) px[0] = colors[i].Blue, px[1] = colors[i].Green, px[2] = colors[i].Red;
      }
    }
  }
}

void TIconGraphic::SaveToStream(TStream& stream) {
  const uint32_t colorStride = static_cast<uint32_t>(RowStrideFor(kIconSide, 24));
  const uint32_t maskStride = static_cast<uint32_t>(RowStrideFor(kIconSide, 1));
  const uint32_t imageBytes = (colorStride + maskStride) * kIconSide;
  // The directory plus its single entry is 22 bytes, and the image header starts right after.
  const uint32_t offset = kDirectorySize + kEntrySize;
  // Zero-filled, which supplies the reserved directory word, the entry and header fields not set
  // below, and the all-opaque mask.
  std::vector<uint8_t> out(offset + kBitmapInfoHeaderSize + imageBytes);
  uint8_t* p = out.data();
  PutLE16(p + 2, 1);  // an icon
  PutLE16(p + 4, 1);  // one image
  uint8_t* e = p + kDirectorySize;
  e[0] = kIconSide;
  e[1] = kIconSide;
  PutLE16(e + 4, 1);   // planes
  PutLE16(e + 6, 24);  // bits
  // The image's byte size: its header plus the colour and mask rows.
  PutLE32(e + 8, static_cast<uint32_t>(kBitmapInfoHeaderSize) + imageBytes);
  PutLE32(e + 12, offset);
  uint8_t* h = p + offset;
  PutLE32(h, kBitmapInfoHeaderSize);
  PutLE32(h + 4, kIconSide);
  // Twice the side, since readers halve the height into colour rows and mask rows.
  PutLE32(h + 8, 2 * kIconSide);
  PutLE16(h + 12, 1);
  PutLE16(h + 14, 24);
  PutLE32(h + 20, imageBytes);
  // The colour rows; the mask after them stays zero, every pixel opaque.
  uint8_t* colors = h + kBitmapInfoHeaderSize;
  // Larger pictures are cropped to their top-left 32 x 32. Smaller ones leave the rest zero, which
  // is black.
  const int32_t w = std::min(Width(), kIconSide), ht = std::min(Height(), kIconSide);
  for (int32_t y = 0; y < ht; ++y) {
    // Picture row 0 goes to the last stored row, because icon rows run bottom-up.
    uint8_t* row = colors + static_cast<size_t>(kIconSide - 1 - y) * colorStride;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = GetPixel(x, y);
      // The pixel value's bytes go out low to high into the three stored bytes.
      row[3 * x] = static_cast<uint8_t>(c);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  stream.WriteExact(out);
}

}  // namespace kelvra
