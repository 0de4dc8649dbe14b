// TDibGraphic, the picture of the program's own picture library: one of six fixed
// formats in a bottom-up DIB pixel store, the base of the format readers and writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/corvane_error.h"
#include "imaging/dib_palette.h"
#include "imaging/pixel_store.h"
#include "imaging/rgb_to_palette.h"
#include "imaging/stream.h"

namespace kelvra {

// Resolution given as 0 dots per inch means the screen's.
inline constexpr uint16_t kScreenDpi = 96;

// Dots per inch from pixels per metre (rounded, halves to even, kept to 0..65535) and back.
uint16_t PelsPerMeterToDpi(int32_t pelsPerMeter);
int32_t DpiToPelsPerMeter(uint16_t dpi);

inline constexpr size_t kBitmapInfoHeaderSize = 40;

class TDibGraphic {
 public:
  TDibGraphic();
  virtual ~TDibGraphic();
  TDibGraphic(const TDibGraphic&) = delete;
  TDibGraphic& operator=(const TDibGraphic&) = delete;

  virtual const char* ClassName() const { return "TDibGraphic"; }

  // (Re)creates a zeroed picture. Palette formats without a palette (or with an empty
  // one) take the format's default; at most 2^bits entries are kept. A dpi of 0 means
  // the screen's. Raises "Invalid image format" for a format outside the six,
  // "CreateDibSection failed" for a size of 0 or less, and EPictureTooLarge for more
  // than 2 GiB of pixels; on failure the picture is left empty.
  virtual void NewImage(int32_t width, int32_t height, TDibFormat format,
                        const TPaletteRecord* palette, uint16_t xDpi, uint16_t yDpi);
  // Back to empty; idempotent.
  void FreeImage();

  TDibFormat ImageFormat() const { return format_; }
  int32_t Width() const { return store_.Width; }
  int32_t Height() const { return store_.Height; }
  // Always raise "Dimensions must be changed with NewImage".
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  bool Empty() const { return store_.Data.empty(); }
  uint32_t RowStride() const { return store_.Stride; }
  uint8_t* Bits() { return store_.Data.data(); }
  const uint8_t* Bits() const { return store_.Data.data(); }
  // Row counted from the top (rows are stored bottom-up).
  uint8_t* ScanLine(int32_t row) { return store_.Row(row); }
  const uint8_t* ScanLine(int32_t row) const { return store_.Row(row); }

  uint16_t XDensity() const { return PelsPerMeterToDpi(store_.XPelsPerMeter); }
  uint16_t YDensity() const { return PelsPerMeterToDpi(store_.YPelsPerMeter); }
  void SetXDensity(uint16_t dpi) { store_.XPelsPerMeter = DpiToPelsPerMeter(dpi); }
  void SetYDensity(uint16_t dpi) { store_.YPelsPerMeter = DpiToPelsPerMeter(dpi); }

  // Which image of a multi-image file LoadFromStream decodes; 1-based.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { imageIndex_ = index; }

  // The palette copy the pixel accessors and the writers use.
  const TPaletteRecord& Palette() const { return palette_; }
  // The colour table drawn with and written into packed DIBs (Store().Palette).
  const std::vector<TRGBQuad>& ColorTable() const { return store_.Palette; }

  // Colours are 0xRRGGBB. No bounds checks: coordinates must lie inside the picture.
  uint32_t GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t color);
  // Palette formats only ("The image does not have a palette" on dfTrueColor).
  int GetPixelIndex(int32_t x, int32_t y) const;
  void SetPixelIndex(int32_t x, int32_t y, int index);

  virtual int GetImageCount(TStream& stream);
  // Decodes image number index (1-based) of the stream; nothing in the base class.
  virtual void ReadImage(TStream& stream, int index);
  // Raises "The %s format does not support multiple images" in the base class.
  virtual void AppendToStream(TStream& stream);
  // The base class has no file format: raises "Method %s not implemented for %s class".
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::filesystem::path& file);
  // Encodes into memory, then writes beside the file and renames over it.
  void SaveToFile(const std::filesystem::path& file);

  // A copy of source's pixels, format, palette and resolution. nullptr or an empty
  // source empties this picture; assigning the picture to itself changes nothing.
  virtual void Assign(const TDibGraphic* source);
  // From the working bitmap: pf1bit, pf4bit, pf8bit give the colour formats with the
  // bitmap's palette; an empty bitmap empties this picture.
  void Assign(const TBitmap& bitmap);
  // As Assign, but a palette that is exactly the grey ramp of its depth (dfGray16,
  // dfGray256) gives the grey format, for files that store grey as grey.
  void AssignKeepingGrey(const TBitmap& bitmap);
  // Always a 24-bit bitmap of the same size (empty for an empty picture).
  void AssignTo(TBitmap& bitmap) const;
  void AssignTo(TDibGraphic& dest) const { dest.Assign(this); }

  // A picture of the bitmap's size: pf1bit, pf4bit, pf8bit give dfBlackWhite, dfColor16,
  // dfColor256 with the default palette (pixels mapped to the nearest entry), anything
  // else dfTrueColor; screen resolution. Raises "ImportNewBitmap failed" for an empty bitmap.
  void ImportNewBitmap(const TBitmap& bitmap);
  // Replaces the palette copy by entries already in (blue, green, red, 0) order; whoever
  // reads a GDI-order or Qt palette swaps the bytes. The colour table stays as it is.
  void ImportPalette(const std::vector<TRGBQuad>& entries);

  // A packed DIB: the 40-byte BITMAPINFOHEADER (little-endian), a colour table of 2^bits
  // entries for 1, 4 and 8 bits, then the bottom-up rows. Empty for an empty picture.
  std::vector<uint8_t> CreateDibHandle() const;

  // The pixel store, for drawing and for moving pixels without a copy.
  const PixelStore& Store() const { return store_; }
  // Hands the store (pixels, colour table, resolution) over and empties the picture.
  PixelStore TakeStore();
  // Takes a store over without copying; its bit count must be the format's ("Invalid
  // image format" otherwise, "Invalid bitmap" for a store that is not well formed).
  // A palette format without a palette gets the default; no resolution means the screen's.
  void AdoptStore(PixelStore&& store, TDibFormat format);

 private:
  void SetPalette(const TPaletteRecord& palette);

  PixelStore store_;
  TDibFormat format_ = dfTrueColor;
  TPaletteRecord palette_;
  std::unique_ptr<TRgbToPaletteConverter> converter_;  // palette formats only
  int imageIndex_ = 1;
};

}  // namespace kelvra
