/*
 * Writes and reads the 40-byte picture information record little-endian at fixed offsets, and
 * gives the base picture reader its format-neutral behaviour. That behaviour covers copying the
 * record on assignment, validating a file through a stream, and resetting the record before a
 * header is read. Subclasses override IsValidStream and ReadImageInfo, because the base versions
 * recognise nothing.
 */
#include "imaging/graphic_x.h"

#include <bit>

#include "imaging/byte_order.h"

namespace kelvra {

std::array<uint8_t, TGraphicXInfo::kSize> TGraphicXInfo::Serialize() const {
  // The braces zero the whole array, which is what leaves every byte not written below at zero.
  std::array<uint8_t, kSize> b{};
  PutLE32(&b[0], Version);
  PutLE32(&b[4], Flags);
  PutLE32(&b[8], Width);
  PutLE32(&b[12], Height);
  b[16] = ColorKind;
  b[17] = BitsPerSample;
  b[18] = SamplesPerPixel;
  b[19] = BitsPerPixel;
  b[20] = Compression;
  // The float's bit pattern is stored unchanged, so Deserialize gives back exactly the same value,
  // NaN payloads included.
  PutLE32(&b[24], std::bit_cast<uint32_t>(Aspect));
  b[28] = Interlaced;
  b[29] = LocalPalette;
  b[30] = Channels;
  return b;
}

std::optional<TGraphicXInfo> TGraphicXInfo::Deserialize(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  const uint8_t* b = bytes.data();
  TGraphicXInfo info;
  info.Version = GetLE32(b + 0);
  info.Flags = GetLE32(b + 4);
  info.Width = GetLE32(b + 8);
  info.Height = GetLE32(b + 12);
  info.ColorKind = b[16];
  info.BitsPerSample = b[17];
  info.SamplesPerPixel = b[18];
  info.BitsPerPixel = b[19];
  info.Compression = b[20];
  info.Aspect = std::bit_cast<float>(GetLE32(b + 24));
  info.Interlaced = b[28];
  info.LocalPalette = b[29];
  info.Channels = b[30];
  return info;
}

void TGraphicX::Assign(const TBitmap& source) {
  // A source that is a plain TBitmap leaves info_ as it was; only the bitmap part is replaced.
  if (const auto* other = dynamic_cast<const TGraphicX*>(&source)) info_ = other->info_;
  TBitmap::Assign(source);
}

bool TGraphicX::IsValidFile(const std::filesystem::path& file) {
  try {
    // Only EStreamError becomes false; any other exception from opening or from IsValidStream
    // passes to the caller.
    TFileStream stream(file, TFileMode::fmOpenRead);
    return IsValidStream(stream);
  } catch (const EStreamError&) {
    return false;
  }
}

bool TGraphicX::IsValidStream(TStream&) { return false; }

bool TGraphicX::ReadImageInfo(TStream&, int) {
  ClearImageInfo();
  return false;
}

void TGraphicX::ClearImageInfo() {
  info_ = TGraphicXInfo{};
  info_.Aspect = 1.0f;
}

}  // namespace kelvra
