/*
 * Row helpers for DIB-layout pixel stores. Indexed rows are unpacked to one byte per pixel, worked
 * on in that buffer, and packed again. ConvertPixels picks a plain copy, a palette lookup, an
 * index repack or a nearest-colour search from the two stores' depths and palettes. IsWellFormed
 * checks a store's fields against RowStrideFor and its bit count.
 */
#include "imaging/pixel_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/dib_palette.h"
#include "imaging/rgb_to_palette.h"

namespace kelvra {

std::array<TRGBQuad, 256> FullPalette(std::span<const TRGBQuad> palette) {
  std::array<TRGBQuad, 256> full{};
  // Entries past 256 are dropped, and missing ones stay zero, so an index beyond a short palette
  // reads black rather than past the vector.
  std::copy_n(palette.begin(), std::min<size_t>(palette.size(), full.size()), full.begin());
  return full;
}

void UnpackIndices(const uint8_t* row, int bitsPerPixel, int32_t width, uint8_t* indices) {
  switch (bitsPerPixel) {
    case 1:
      // Pixel x sits in byte x / 8 at bit 7 - x % 8; pixel 10, for example, is bit 5 of byte 1.
      for (int32_t x = 0; x < width; ++x) indices[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      break;
    case 4:
      for (int32_t x = 0; x < width; ++x)
        indices[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      break;
    case 8:
      std::memcpy(indices, row, static_cast<size_t>(width));
      break;
    default:
      break;
  }
}

void PackIndices(const uint8_t* indices, int bitsPerPixel, int32_t width, uint8_t* row) {
  switch (bitsPerPixel) {
    case 1:
      for (int32_t x = 0; x < width; x += 8) {
        uint8_t byte = 0;
        for (int32_t i = 0; i < 8 && x + i < width; ++i)
          if (indices[x + i]) byte |= static_cast<uint8_t>(0x80 >> i);
        // Each pass writes a whole byte, so for width 10 the last six bits of byte 1 are 0.
        row[x >> 3] = byte;
      }
      break;
    case 4:
      for (int32_t x = 0; x < width; x += 2) {
        const uint8_t high = static_cast<uint8_t>(indices[x] << 4);
        const uint8_t low = x + 1 < width ? (indices[x + 1] & 0x0F) : 0;
        row[x >> 1] = static_cast<uint8_t>(high | low);
      }
      break;
    case 8:
      std::memcpy(row, indices, static_cast<size_t>(width));
      break;
    default:
      break;
  }
}

void IndicesToBgr(const uint8_t* indices, int32_t width, const std::array<TRGBQuad, 256>& palette,
                  uint8_t* bgr) {
  for (int32_t x = 0; x < width; ++x, bgr += 3) {
    const TRGBQuad& q = palette[indices[x]];
    bgr[0] = q.Blue;
    bgr[1] = q.Green;
    bgr[2] = q.Red;
  }
}

void ConvertPixels(const PixelStore& src, PixelStore& dst) {
  const int32_t width = src.Width;
  const bool srcIndexed = src.BitsPerPixel != 24;
  if (!srcIndexed && dst.BitsPerPixel == 24) {
    // Copies only 3 x width bytes of each row, so dst's row padding keeps whatever it held.
    for (int32_t y = 0; y < src.Height; ++y) std::memcpy(dst.Row(y), src.Row(y), size_t{3} * width);
    return;
  }
  std::vector<uint8_t> indices(static_cast<size_t>(width));
  const auto srcPalette = FullPalette(src.Palette);
  if (dst.BitsPerPixel == 24) {
    for (int32_t y = 0; y < src.Height; ++y) {
      UnpackIndices(src.Row(y), src.BitsPerPixel, width, indices.data());
      IndicesToBgr(indices.data(), width, srcPalette, dst.Row(y));
    }
    return;
  }
  // When both palettes are equal entry by entry, an index names the same colour in each, so
  // indices are only repacked (4-bit to 8-bit, for example) without any colour search.
  if (srcIndexed && dst.Palette == src.Palette) {  // same entries: the indices carry over
    for (int32_t y = 0; y < src.Height; ++y) {
      UnpackIndices(src.Row(y), src.BitsPerPixel, width, indices.data());
      PackIndices(indices.data(), dst.BitsPerPixel, width, dst.Row(y));
    }
    return;
  }
  const TPaletteRecord target = TPaletteRecord::FromEntries(dst.Palette);
  TRgbToPaletteConverter converter(target);
  for (int32_t y = 0; y < src.Height; ++y) {
    const uint8_t* row = src.Row(y);
    if (srcIndexed) {
      UnpackIndices(row, src.BitsPerPixel, width, indices.data());
      for (int32_t x = 0; x < width; ++x)
        indices[x] = static_cast<uint8_t>(converter.NearestIndex(QuadToColor(srcPalette[indices[x]])));
    } else {
      for (int32_t x = 0; x < width; ++x, row += 3) {
        // Packs the stored bytes with blue in bits 0 to 7, green in bits 8 to 15 and red in bits
        // 16 to 23.
        const uint32_t color = uint32_t{row[0]} | (uint32_t{row[1]} << 8) | (uint32_t{row[2]} << 16);
        indices[x] = static_cast<uint8_t>(converter.NearestIndex(color));
      }
    }
    PackIndices(indices.data(), dst.BitsPerPixel, width, dst.Row(y));
  }
}

bool IsWellFormed(const PixelStore& store) {
  const int bits = store.BitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  if (bits == 24 ? !store.Palette.empty() : store.Palette.size() > (size_t{1} << bits)) return false;
  if (store.Data.empty()) return store.Width == 0 && store.Height == 0;
  if (store.Width <= 0 || store.Height <= 0) return false;
  // For example, width 3 at 24 bits needs (72 + 31) / 32 x 4 = 12 bytes, and width 10 at 1 bit
  // needs 4.
  if (store.Stride != RowStrideFor(store.Width, bits)) return false;
  return store.Data.size() == static_cast<uint64_t>(store.Stride) * static_cast<uint64_t>(store.Height);
}

}  // namespace kelvra
