/*
 * Holds a device-independent picture as a PixelStore with its format, a palette record and a
 * colour-to-index converter. NewImage allocates a fresh store, and the Assign and Import paths go
 * through it before copying or converting pixels; AdoptStore takes over a finished store.
 * SetPalette keeps the converter in step with the format: palette formats get one built from the
 * palette, true colour gets none. Pixel access handles rows of 1, 4, 8 or 24 bits, and saving
 * builds the whole file in memory before WriteFileAtomically writes it.
 */
#include "imaging/dib_graphic.h"

#include <algorithm>
#include <cstring>

#include "imaging/byte_order.h"
#include "imaging/pixel_rows.h"
#include "platform/atomic_file.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

// Builds the error without throwing it, so the caller throws it.
ECorvaneError NotImplemented(const char* method, const char* className) {
  return ECorvaneError(FormatCorvaneMessage(kMethodNotImplemented, {method, className}));
}

// The resolution a bitmap brings along; a value outside 16 bits counts as unknown (0).
uint16_t BitmapDpi(int32_t pelsPerMeter) {
  // 2835 pixels per metre gives 72 and 3780 gives 96. Unlike PelsPerMeterToDpi, which clamps, an
  // out-of-range value here becomes 0, and NewImage then uses the screen resolution.
  const int64_t dpi = Round(pelsPerMeter * 0.0254);
  return dpi < 0 || dpi > 65535 ? 0 : static_cast<uint16_t>(dpi);
}

}  // namespace

uint16_t PelsPerMeterToDpi(int32_t pelsPerMeter) {
  // Out-of-range values clamp: a negative value gives 0 and 3,000,000 gives 65535.
  return static_cast<uint16_t>(Clamp<int64_t>(Round(pelsPerMeter * 0.0254), 0, 65535));
}

int32_t DpiToPelsPerMeter(uint16_t dpi) {
  // 96 dpi gives 3780 and 72 gives 2835, which convert back to the same dpi.
  return static_cast<int32_t>(Round(dpi * 39.370078740157480317));
}

TDibGraphic::TDibGraphic() = default;
TDibGraphic::~TDibGraphic() = default;

void TDibGraphic::NewImage(int32_t width, int32_t height, TDibFormat format,
                           const TPaletteRecord* palette, uint16_t xDpi, uint16_t yDpi) {
  // Freeing first means a raise below leaves the graphic empty.
  FreeImage();
  if (!IsValidDibFormat(format)) throw ECorvaneError(std::string(kInvalidImageFormat));
  if (width <= 0 || height <= 0) throw ECorvaneError(std::string(kCreateDibSectionFailed));
  const int bits = DibFormatBits(format);
  PixelStore store;
  store.Allocate(width, height, bits);
  TPaletteRecord record;
  if (format != dfTrueColor) {
    const TPaletteRecord& source = palette && palette->Count > 0 ? *palette : DefaultPalette(format);
    const auto used = source.Used();
    // The palette is cut to what the depth can index, so 256 entries given to a 4-bit format keep
    // the first 16. A null or empty palette takes the format's default.
    record = TPaletteRecord::FromEntries(used.first(std::min(used.size(), size_t{1} << bits)));
    const auto entries = record.Used();
    store.Palette.assign(entries.begin(), entries.end());
  }
  // A resolution of 0 means the screen resolution.
  store.XPelsPerMeter = DpiToPelsPerMeter(xDpi ? xDpi : kScreenDpi);
  store.YPelsPerMeter = DpiToPelsPerMeter(yDpi ? yDpi : kScreenDpi);
  store_ = std::move(store);
  format_ = format;
  // This runs after format_ is set, so the converter matches the new format.
  SetPalette(record);
}

void TDibGraphic::SetPalette(const TPaletteRecord& palette) {
  // The record alone is replaced; store_.Palette keeps its entries.
  palette_ = palette;
  if (IsPaletteFormat(format_))
    converter_ = std::make_unique<TRgbToPaletteConverter>(palette_);
  else
    converter_.reset();
}

void TDibGraphic::FreeImage() {
  converter_.reset();
  palette_ = TPaletteRecord{};
  store_ = PixelStore{};
}

// Dimensions change only through NewImage, which builds a new store.
void TDibGraphic::SetWidth(int32_t) { throw ECorvaneError(std::string(kDimensionsNeedNewImage)); }
void TDibGraphic::SetHeight(int32_t) { throw ECorvaneError(std::string(kDimensionsNeedNewImage)); }

uint32_t TDibGraphic::GetPixel(int32_t x, int32_t y) const {
  if (format_ == dfTrueColor) {
    // True-colour pixels pack their three stored bytes with the first byte lowest.
    const uint8_t* p = store_.Row(y) + size_t{3} * x;
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  }
  return QuadToColor(palette_.Entries[GetPixelIndex(x, y)]);
}

void TDibGraphic::SetPixel(int32_t x, int32_t y, uint32_t color) {
  if (format_ == dfTrueColor) {
    uint8_t* p = store_.Row(y) + size_t{3} * x;
    p[0] = static_cast<uint8_t>(color);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color >> 16);
    return;
  }
  // The nearest palette index comes from the converter, which SetPalette builds for every palette
  // format.
  SetPixelIndex(x, y, converter_->NearestIndex(color));
}

int TDibGraphic::GetPixelIndex(int32_t x, int32_t y) const {
  const uint8_t* row = store_.Row(y);
  switch (DibFormatBits(format_)) {
    // 1-bit pixels are stored most significant bit first, so x 10 is byte 1, shift 5; 4-bit pixels
    // put even x in the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: throw ECorvaneError(std::string(kNoPalette));
  }
}

void TDibGraphic::SetPixelIndex(int32_t x, int32_t y, int index) {
  uint8_t* row = store_.Row(y);
  switch (DibFormatBits(format_)) {
    case 1: {
      const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Any positive index sets the bit; 0 or a negative index clears it.
      if (index > 0)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      return;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      const auto v = static_cast<uint8_t>(index & 0x0F);
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
      return;
    }
    case 8: row[x] = static_cast<uint8_t>(index); return;
    default: throw ECorvaneError(std::string(kNoPalette));
  }
}

// This class reports one image, and its ReadImage reads nothing.
int TDibGraphic::GetImageCount(TStream&) { return 1; }

void TDibGraphic::ReadImage(TStream&, int) {}

void TDibGraphic::AppendToStream(TStream&) {
  throw ECorvaneError(FormatCorvaneMessage(kNoMultipleImages, {ClassName()}));
}

void TDibGraphic::SaveToStream(TStream&) { throw NotImplemented("\"SaveToStream\"", ClassName()); }

// Loads the image chosen by imageIndex_.
void TDibGraphic::LoadFromStream(TStream& stream) { ReadImage(stream, imageIndex_); }

void TDibGraphic::LoadFromFile(const std::filesystem::path& file) {
  TFileStream stream(file, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TDibGraphic::SaveToFile(const std::filesystem::path& file) {
  TMemoryStream stream;
  // A SaveToStream that raises leaves the file untouched, because nothing is written until the
  // stream is complete.
  SaveToStream(stream);
  WriteFileAtomically(file, stream.Bytes());
}

void TDibGraphic::Assign(const TDibGraphic* source) {
  // Self-assignment returns early, since FreeImage would otherwise destroy the source.
  if (source == this) return;
  FreeImage();
  // A null, empty or sizeless source leaves this graphic empty.
  if (!source || source->Empty() || source->Width() <= 0 || source->Height() <= 0) return;
  NewImage(source->Width(), source->Height(), source->format_, &source->palette_, source->XDensity(),
           source->YDensity());
  std::memcpy(Bits(), source->Bits(), store_.Data.size());
}

void TDibGraphic::Assign(const TBitmap& bitmap) {
  if (bitmap.Empty()) {
    FreeImage();
    return;
  }
  const PixelStore& source = bitmap.Store();
  if (!IsWellFormed(source)) {
    FreeImage();
    throw ECorvaneError(std::string(kInvalidBitmap));
  }
  TDibFormat format = dfTrueColor;
  // Depths 1, 4 and 8 map to palette formats; any other depth is taken as true colour.
  switch (source.BitsPerPixel) {
    case 1: format = dfBlackWhite; break;
    case 4: format = dfColor16; break;
    case 8: format = dfColor256; break;
    default: break;
  }
  const TPaletteRecord palette = TPaletteRecord::FromEntries(source.Palette);
  // BitmapDpi turns an unusable resolution into 0, which NewImage replaces with the screen
  // resolution.
  NewImage(source.Width, source.Height, format, &palette, BitmapDpi(source.XPelsPerMeter),
           BitmapDpi(source.YPelsPerMeter));
  std::memcpy(Bits(), source.Data.data(), store_.Data.size());
}

void TDibGraphic::AssignKeepingGrey(const TBitmap& bitmap) {
  Assign(bitmap);
  if (format_ != dfColor16 && format_ != dfColor256) return;
  const TDibFormat grey = format_ == dfColor16 ? dfGray16 : dfGray256;
  const std::span<const TRGBQuad> ramp = DefaultPalette(grey).Used();
  const std::vector<TRGBQuad>& entries = bitmap.Store().Palette;
  // The palette must match the default grey ramp entry for entry and in count; a shorter or
  // reordered ramp keeps the colour format.
  if (!std::equal(entries.begin(), entries.end(), ramp.begin(), ramp.end())) return;
  // The indices are the grey levels: only the format changes.
  format_ = grey;
  SetPalette(DefaultPalette(grey));
}

void TDibGraphic::AssignTo(TBitmap& bitmap) const {
  PixelStore out;
  // The output is 24-bit even when this graphic is empty; an empty graphic hands over an empty
  // 24-bit store.
  out.BitsPerPixel = 24;
  if (!Empty()) {
    out.Allocate(store_.Width, store_.Height, 24);
    out.XPelsPerMeter = store_.XPelsPerMeter;
    out.YPelsPerMeter = store_.YPelsPerMeter;
    ConvertPixels(store_, out);
  }
  bitmap.AdoptStore(std::move(out));
}

void TDibGraphic::ImportNewBitmap(const TBitmap& bitmap) {
  const PixelStore& source = bitmap.Store();
  if (bitmap.Empty() || !IsWellFormed(source)) {
    FreeImage();
    throw ECorvaneError(std::string(kImportNewBitmapFailed));
  }
  TDibFormat format = dfTrueColor;
  switch (bitmap.PixelFormat()) {
    case pf1bit: format = dfBlackWhite; break;
    case pf4bit: format = dfColor16; break;
    case pf8bit: format = dfColor256; break;
    case pf24bit: break;
  }
  try {
    // The default palette of the format is used, and pixels are converted into it rather than
    // copied. Only ECorvaneError and EPictureTooLarge are replaced by the import text; other
    // errors pass through unchanged.
    NewImage(source.Width, source.Height, format, nullptr, 0, 0);
  } catch (const ECorvaneError&) {
    throw ECorvaneError(std::string(kImportNewBitmapFailed));
  } catch (const EPictureTooLarge&) {
    throw ECorvaneError(std::string(kImportNewBitmapFailed));
  }
  ConvertPixels(source, store_);
}

void TDibGraphic::ImportPalette(const std::vector<TRGBQuad>& entries) {
  // An empty list is ignored. Only the record changes, not store_.Palette, and the converter cache
  // is cleared so nearest-colour lookups use the new entries.
  if (entries.empty()) return;
  palette_ = TPaletteRecord::FromEntries(entries);
  if (converter_) converter_->ClearCache();
}

std::vector<uint8_t> TDibGraphic::CreateDibHandle() const {
  if (Empty()) return {};
  const int bits = store_.BitsPerPixel;
  // The colour table is 2^bits entries for depths up to 8; a 4-bit picture gets 16 entries, or 64
  // bytes, after the header.
  const size_t tableEntries = bits <= 8 ? size_t{1} << bits : 0;
  const size_t headerSize = kBitmapInfoHeaderSize + 4 * tableEntries;
  std::vector<uint8_t> dib(headerSize + store_.Data.size());
  uint8_t* h = dib.data();
  PutLE32(h + 0, kBitmapInfoHeaderSize);
  PutLE32(h + 4, static_cast<uint32_t>(store_.Width));
  PutLE32(h + 8, static_cast<uint32_t>(store_.Height));  // positive: rows bottom-up
  PutLE16(h + 12, 1);
  PutLE16(h + 14, static_cast<uint16_t>(bits));
  PutLE32(h + 16, 0);  // BI_RGB
  PutLE32(h + 20, static_cast<uint32_t>(store_.Data.size()));
  PutLE32(h + 24, static_cast<uint32_t>(store_.XPelsPerMeter));
  PutLE32(h + 28, static_cast<uint32_t>(store_.YPelsPerMeter));
  // The table is always full size (unused entries zero), so colours used says so.
  PutLE32(h + 32, static_cast<uint32_t>(tableEntries));
  PutLE32(h + 36, 0);
  uint8_t* table = h + kBitmapInfoHeaderSize;
  // Entries are written blue, green, red, 0. Entries beyond the stored palette stay zero, because
  // the vector starts zeroed.
  for (size_t i = 0; i < std::min(tableEntries, store_.Palette.size()); ++i, table += 4) {
    const TRGBQuad& q = store_.Palette[i];
    table[0] = q.Blue;
    table[1] = q.Green;
    table[2] = q.Red;
    table[3] = 0;
  }
  std::memcpy(dib.data() + headerSize, store_.Data.data(), store_.Data.size());
  return dib;
}

PixelStore TDibGraphic::TakeStore() {
  PixelStore out = std::move(store_);
  // FreeImage also drops the palette record and the converter, so the graphic is left empty.
  FreeImage();
  return out;
}

void TDibGraphic::AdoptStore(PixelStore&& store, TDibFormat format) {
  // Both checks run before FreeImage, so a rejected store leaves the current picture in place.
  if (!IsValidDibFormat(format) || store.BitsPerPixel != DibFormatBits(format))
    throw ECorvaneError(std::string(kInvalidImageFormat));
  if (!IsWellFormed(store)) throw ECorvaneError(std::string(kInvalidBitmap));
  FreeImage();
  // A store without data leaves the graphic empty, and format_ unchanged.
  if (store.Data.empty()) return;
  store_ = std::move(store);
  format_ = format;
  if (format != dfTrueColor && store_.Palette.empty()) {
    const auto entries = DefaultPalette(format).Used();
    store_.Palette.assign(entries.begin(), entries.end());
  }
  // A resolution of zero or less becomes the screen resolution, as in NewImage.
  if (store_.XPelsPerMeter <= 0) store_.XPelsPerMeter = DpiToPelsPerMeter(kScreenDpi);
  if (store_.YPelsPerMeter <= 0) store_.YPelsPerMeter = DpiToPelsPerMeter(kScreenDpi);
  SetPalette(TPaletteRecord::FromEntries(store_.Palette));
}

}  // namespace kelvra
