// TBitmap, the working bitmap: a pixel store of 1, 4, 8 or 24 bits addressed by scan lines.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "imaging/pixel_store.h"

namespace kelvra {

enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit };

int PixelFormatBits(TPixelFormat format);

// A bitmap that cannot hold what it was given.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBitmap {
 public:
  TBitmap();  // empty, pf24bit
  virtual ~TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  // Moves the pixels, palette and resolution without copying; the source is left as a
  // fresh bitmap (empty, pf24bit).
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;

  virtual const char* ClassName() const { return "TBitmap"; }

  int32_t Width() const { return store_.Width; }
  int32_t Height() const { return store_.Height; }
  bool Empty() const { return store_.Data.empty(); }

  // Keeps the pixel format and the top-left part of the picture that still fits;
  // new pixels are 0. A size of 0 (or less) in either direction empties the bitmap.
  void SetSize(int32_t width, int32_t height);

  TPixelFormat PixelFormat() const;
  // Converts the pixels: to pf24bit through the palette; to a palette format by the
  // nearest entry of the current palette when it fits the new depth, else of the
  // depth's default palette (black and white, the 16 or the 256 VGA colours).
  void SetPixelFormat(TPixelFormat format);

  // Row y counted from the top; valid for 0 <= y < Height().
  uint8_t* ScanLine(int32_t y) { return store_.Row(y); }
  const uint8_t* ScanLine(int32_t y) const { return store_.Row(y); }

  // Entries in (blue, green, red, 0) order; empty for pf24bit.
  const std::vector<TRGBQuad>& Palette() const { return store_.Palette; }
  // Replaces the palette of a palette format (1 to 2^bits entries; EInvalidGraphic otherwise).
  void SetPalette(std::vector<TRGBQuad> entries);

  int32_t XPelsPerMeter() const { return store_.XPelsPerMeter; }
  int32_t YPelsPerMeter() const { return store_.YPelsPerMeter; }
  void SetXPelsPerMeter(int32_t value) { store_.XPelsPerMeter = value; }
  void SetYPelsPerMeter(int32_t value) { store_.YPelsPerMeter = value; }

  // A copy of the source's pixels, format, palette and resolution.
  virtual void Assign(const TBitmap& source);

  // Direct access for code that fills or reads rows; keep the store well formed
  // (see IsWellFormed in pixel_rows.h).
  const PixelStore& Store() const { return store_; }
  PixelStore& Store() { return store_; }

  // Takes a store over without copying its pixels; a palette format without a palette
  // gets its depth's default. EInvalidGraphic ("Invalid bitmap") when the store is not well formed.
  void AdoptStore(PixelStore&& store);
  // Hands the store over without copying; the bitmap is left empty with the same format.
  PixelStore TakeStore();

 private:
  PixelStore store_;
};

// The picture in 24 bits for code that only reads it: the picture itself when it is
// already, else a converted copy made in spare.
const TBitmap& In24Bits(const TBitmap& picture, TBitmap& spare);

}  // namespace kelvra
