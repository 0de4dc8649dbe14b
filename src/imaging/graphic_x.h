// TGraphicX: the base of the readers that fill a working bitmap directly (GIF, PSD),
// with the picture information they read from a header.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "imaging/bitmap.h"
#include "imaging/stream.h"

namespace kelvra {

// The 40-byte information record. Stored little-endian at these offsets: Version 0,
// Flags 4, Width 8, Height 12, ColorKind 16, BitsPerSample 17, SamplesPerPixel 18,
// BitsPerPixel 19, Compression 20, Aspect 24 (IEEE single), Interlaced 28,
// LocalPalette 29, Channels 30; bytes 21-23 and 31-39 are zero.
struct TGraphicXInfo {
  static constexpr size_t kSize = 40;

  uint32_t Version = 0;      // format version (GIF: 87 or 89)
  uint32_t Flags = 0;        // format flags (PSD: 2; bit 2 selects an inverted grey palette)
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t ColorKind = 0;     // colour model code of the pixel converter
  uint8_t BitsPerSample = 0;
  uint8_t SamplesPerPixel = 0;
  uint8_t BitsPerPixel = 0;  // samples x bits per sample
  uint8_t Compression = 0;   // 1 none, 3 run-length (PSD), 4 LZW (GIF)
  float Aspect = 0.0f;
  uint8_t Interlaced = 0;
  uint8_t LocalPalette = 0;  // GIF: the image has its own colour table
  uint8_t Channels = 0;      // PSD channel count as stored

  friend bool operator==(const TGraphicXInfo&, const TGraphicXInfo&) = default;

  std::array<uint8_t, kSize> Serialize() const;
  // Nothing when fewer than 40 bytes are given.
  static std::optional<TGraphicXInfo> Deserialize(std::span<const uint8_t> bytes);
};

class TGraphicX : public TBitmap {
 public:
  TGraphicX() = default;

  const char* ClassName() const override { return "TGraphicX"; }

  // Another TGraphicX brings its information record along; then the bitmap is copied.
  void Assign(const TBitmap& source) override;

  // Opens the file read-only and asks IsValidStream; false when it cannot be opened.
  bool IsValidFile(const std::filesystem::path& file);
  // Whether the format's signature is at the stream's position, which is left as it
  // was; false in the base class, which knows no format.
  virtual bool IsValidStream(TStream& stream);
  // Clears Info (aspect 1.0) and fills it from the header of image index; the base
  // class reads nothing and returns false.
  virtual bool ReadImageInfo(TStream& stream, int index);

  const TGraphicXInfo& Info() const { return info_; }

 protected:
  // Info all zero except an aspect of 1.0: what every ReadImageInfo starts from.
  void ClearImageInfo();
  TGraphicXInfo& MutableInfo() { return info_; }

  // Where the image starts in the stream being read, and that stream (not owned).
  uint64_t imageStart_ = 0;
  TStream* stream_ = nullptr;

 private:
  TGraphicXInfo info_;
};

}  // namespace kelvra
