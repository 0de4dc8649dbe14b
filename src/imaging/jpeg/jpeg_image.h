// TJPEGImage: one JPEG picture as its compressed bytes, a source bitmap for encoding
// and the coding options; decodes at reduced size straight into a caller's bitmap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_error.h"
#include "imaging/stream.h"

namespace kelvra {

class TJPEGImage {
 public:
  // Decoder options.
  int Scale = 0;  // 0..4: 1/2^scale, 4 as 1/8
  bool Smoothing = false;
  bool Grayscale = false;
  bool PixelFormat8 = false;  // forced on by Grayscale
  bool Fast = false;
  bool ProgressiveDisplay = false;
  // Encoder option (with Grayscale).
  bool ProgressiveEncoding = false;

  // Take the compressed bytes from the stream's position to its end.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::filesystem::path& file);
  void LoadFromBytes(std::vector<uint8_t> bytes) {
    data_ = std::move(bytes);
    file_.clear();
  }
  // Decodes from the file itself, read as the decoder goes, instead of a copy of its
  // bytes; Data() stays empty.
  void OpenFile(const std::filesystem::path& file) {
    data_.clear();
    file_ = file;
  }
  void SaveToStream(TStream& stream) const;

  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t> TakeData() { return std::move(data_); }

  // Size, progressiveness and depth without decoding; EJpegError(kJpegErrNoHeader) on failure.
  TJpegHeader ReadJpegHeader() const;
  // The size DecodeToBitmap gives with the current options.
  void ScaledSize(int32_t& width, int32_t& height) const;

  // Decodes with the current options into bitmap (sized and formatted here when it
  // is not already right); progress gets percent after each batch of rows and may
  // throw EJpegAbort to stop quietly (returns false then). dither: TJpegDither.
  bool DecodeToBitmap(TBitmap& bitmap, const TJpegProgress& progress = {}, int dither = jdNone,
                      TJpegDecodeReport* report = nullptr) const;

  // Compresses SourceBitmap() into Data() with these options plus Grayscale and
  // ProgressiveEncoding. On failure (EJpegError) Data() is left as it was.
  void EncodeBitmap(bool subsample, bool optimize, int smoothing, int setting, bool floatDct);

  TBitmap& SourceBitmap() { return source_; }

 private:
  TJpegDecodeOptions DecodeOptions(int dither) const;

  std::vector<uint8_t> data_;
  std::filesystem::path file_;  // set by OpenFile
  TBitmap source_;
};

// Save As JPEG ("JPG (JPEG 24-bit color)", or with grey "JPG (JPEG 8-bit gray)"): no
// subsampling, optimised tables, float DCT, no smoothing, the setting clamped to 1..255,
// the comment (when given) spliced after APP0. Written beside the file and renamed over
// it; a failed encode or write throws and leaves the file as it was.
void SaveJpegFile(const TBitmap& picture, const std::filesystem::path& file, bool grey, int32_t setting,
                  bool progressive, const std::optional<std::string>& comment = std::nullopt);
// The same for a picture not needed afterwards: its memory goes back row by row while
// the encoder fills its own.
void SaveJpegFile(TBitmap&& picture, const std::filesystem::path& file, bool grey, int32_t setting, bool progressive,
                  const std::optional<std::string>& comment = std::nullopt);

}  // namespace kelvra
