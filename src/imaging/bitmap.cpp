/*
 * Implements TBitmap on top of a PixelStore that holds the width, height, bit depth, palette,
 * resolution and rows. Resizing and format changes build a fresh store with EmptyLike, fill it,
 * and then move it over the old one, so the bitmap is never left half-converted. Palette formats
 * always end up with a palette: SetPixelFormat and AdoptStore fill in the depth's default when
 * none fits.
 */
#include "imaging/bitmap.h"

#include <algorithm>
#include <cstring>

#include "imaging/corvane_error.h"
#include "imaging/dib_palette.h"
#include "imaging/pixel_rows.h"

namespace kelvra {

namespace {

TPixelFormat FormatOfBits(int bits) {
  switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    // Any bit count other than 1, 4 or 8 is treated as 24.
    default: return pf24bit;
  }
}

std::vector<TRGBQuad> DefaultEntries(int bits) {
  const TDibFormat format = bits == 1 ? dfBlackWhite : bits == 4 ? dfColor16 : dfColor256;
  const auto used = DefaultPalette(format).Used();
  return {used.begin(), used.end()};
}

// An empty store that keeps the bit count, palette and resolution of from.
PixelStore EmptyLike(const PixelStore& from) {
  PixelStore out;
  out.BitsPerPixel = from.BitsPerPixel;
  out.Palette = from.Palette;
  out.XPelsPerMeter = from.XPelsPerMeter;
  out.YPelsPerMeter = from.YPelsPerMeter;
  return out;
}

}  // namespace

int PixelFormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
  }
  return 24;
}

TBitmap::TBitmap() { store_.BitsPerPixel = 24; }

TBitmap::TBitmap(TBitmap&& other) noexcept : TBitmap() { *this = std::move(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    store_ = std::move(other.store_);
    // The moved-from bitmap is reset to a fresh empty 24-bit bitmap instead of keeping an
    // unspecified store.
    other.store_ = PixelStore{};
    other.store_.BitsPerPixel = 24;
  }
  return *this;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  // A resize to the current size keeps the pixels untouched.
  if (width == store_.Width && height == store_.Height) return;
  PixelStore out = EmptyLike(store_);
  // A width or height of 0 or less leaves out unallocated, so the bitmap becomes empty.
  if (width > 0 && height > 0) {
    out.Allocate(width, height, out.BitsPerPixel);
    const int bits = out.BitsPerPixel;
    const uint64_t keptBits = static_cast<uint64_t>(std::min(width, store_.Width)) * bits;
    const size_t fullBytes = static_cast<size_t>(keptBits / 8);
    const int restBits = static_cast<int>(keptBits % 8);
    // At 1 bit, 10 kept pixels give 1 full byte plus restBits 2, so the mask 0xC0 keeps the two
    // leftmost pixels of the partial byte. At 24 bits restBits is always 0.
    const uint8_t restMask = static_cast<uint8_t>(0xFF << (8 - restBits));
    // An empty source has Height 0, so nothing is copied and the new pixels stay 0.
    for (int32_t y = 0; y < std::min(height, store_.Height); ++y) {
      std::memcpy(out.Row(y), store_.Row(y), fullBytes);
      if (restBits) out.Row(y)[fullBytes] = store_.Row(y)[fullBytes] & restMask;
    }
  }
  store_ = std::move(out);
}

TPixelFormat TBitmap::PixelFormat() const { return FormatOfBits(store_.BitsPerPixel); }

void TBitmap::SetPixelFormat(TPixelFormat format) {
  const int bits = PixelFormatBits(format);
  if (bits == store_.BitsPerPixel) return;
  PixelStore out = EmptyLike(store_);
  out.BitsPerPixel = bits;
  if (bits == 24) {
    out.Palette.clear();
  } else if (store_.BitsPerPixel == 24 || store_.Palette.empty() ||
             store_.Palette.size() > (size_t{1} << bits)) {
    out.Palette = DefaultEntries(bits);
  }
  // An empty bitmap changes only its format and palette.
  if (!Empty()) {
    out.Allocate(store_.Width, store_.Height, bits);
    ConvertPixels(store_, out);
  }
  store_ = std::move(out);
}

void TBitmap::SetPalette(std::vector<TRGBQuad> entries) {
  const int bits = store_.BitsPerPixel;
  if (bits == 24) throw EInvalidGraphic("A 24-bit bitmap has no palette");
  if (entries.empty() || entries.size() > (size_t{1} << bits))
    throw EInvalidGraphic("A " + std::to_string(bits) + "-bit bitmap cannot take a palette of " +
                          std::to_string(entries.size()) + " entries");
  store_.Palette = std::move(entries);
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source != this) store_ = source.store_;
}

void TBitmap::AdoptStore(PixelStore&& store) {
  if (!IsWellFormed(store)) throw EInvalidGraphic(std::string(kInvalidBitmap));
  store_ = std::move(store);
  // A palette store without a palette is given its depth's default, so palette formats never end
  // up with an empty palette.
  if (store_.BitsPerPixel != 24 && store_.Palette.empty()) store_.Palette = DefaultEntries(store_.BitsPerPixel);
}

PixelStore TBitmap::TakeStore() {
  PixelStore out = std::move(store_);
  // The bitmap keeps the depth, palette and resolution of the store it hands over.
  store_ = EmptyLike(out);
  return out;
}

const TBitmap& In24Bits(const TBitmap& picture, TBitmap& spare) {
  // Already 24-bit: no copy is made and spare is left untouched.
  if (picture.PixelFormat() == pf24bit) return picture;
  spare.Assign(picture);
  spare.SetPixelFormat(pf24bit);
  return spare;
}

}  // namespace kelvra
