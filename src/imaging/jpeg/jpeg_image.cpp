/*
 * Holds one JPEG picture either as compressed bytes in memory (data_) or as a path to decode from
 * (file_), and sends header reads, sizing and decoding to the byte or the file form of the codec
 * depending on which one is set. Every loader and EncodeBitmap clears file_, and OpenFile clears
 * data_, so an empty file_ always means data_ is the source. SaveJpegFile encodes a bitmap,
 * splices in an optional comment and replaces the file in one atomic write.
 */
#include "imaging/jpeg/jpeg_image.h"

#include <algorithm>

#include "imaging/jpeg/jpeg_comment.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "platform/atomic_file.h"

namespace kelvra {

namespace {
// Larger compressed files are refused before reading them.
constexpr uint64_t kMaxJpegFileBytes = uint64_t{1} << 30;
}  // namespace

void TJPEGImage::LoadFromStream(TStream& stream) {
  const uint64_t position = stream.Position();
  const uint64_t size = stream.Size();
  // A position past the end gives a count of 0 and an empty picture, not a wrapped-around huge
  // count.
  const uint64_t count = size > position ? size - position : 0;
  // The limit is checked before allocating, so an oversized stream never reserves its size in
  // memory.
  if (count > kMaxJpegFileBytes) throw EStreamError("JPEG data too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  stream.ReadExact(bytes.data(), bytes.size());
  // data_ is replaced only after ReadExact returns, so if the read throws, the previous bytes
  // stay.
  data_ = std::move(bytes);
  // Clearing the path makes later reads and decodes use these bytes, not a file opened earlier.
  file_.clear();
}

void TJPEGImage::LoadFromFile(const std::filesystem::path& file) {
  data_ = ReadWholeFile(file, kMaxJpegFileBytes);
  file_.clear();
}

void TJPEGImage::SaveToStream(TStream& stream) const { stream.WriteExact(data_.data(), data_.size()); }

TJpegHeader TJPEGImage::ReadJpegHeader() const {
  return file_.empty() ? ReadJpegHeaderBytes(data_) : ReadJpegHeaderFile(file_);
}

TJpegDecodeOptions TJPEGImage::DecodeOptions(int dither) const {
  TJpegDecodeOptions o;
  o.Scale = Scale;
  o.Smoothing = Smoothing;
  o.Grayscale = Grayscale;
  // Grayscale always forces 8-bit output, even when PixelFormat8 is off.
  o.EightBit = PixelFormat8 || Grayscale;
  o.Fast = Fast;
  o.ProgressiveDisplay = ProgressiveDisplay;
  o.Dither = dither;
  return o;
}

void TJPEGImage::ScaledSize(int32_t& width, int32_t& height) const {
  if (file_.empty()) {
    // In-memory bytes are measured by the codec itself, with dithering off.
    JpegOutputSize(data_, DecodeOptions(jdNone), width, height);
    return;
  }
  // libjpeg's reduced sizes: each dimension divided by the scale, rounded up.
  const TJpegHeader h = ReadJpegHeaderFile(file_);
  // Scale is clamped to 0..3, so 4 also divides by 8. For example, 1001x601 at Scale 2 gives
  // denominator 4, width (1001+3)/4 = 251 and height (601+3)/4 = 151.
  const int32_t denominator = 1 << std::clamp(Scale, 0, 3);
  width = (h.Width + denominator - 1) / denominator;
  height = (h.Height + denominator - 1) / denominator;
}

bool TJPEGImage::DecodeToBitmap(TBitmap& bitmap, const TJpegProgress& progress, int dither,
                                TJpegDecodeReport* report) const {
  return file_.empty() ? DecodeJpegBytes(data_, DecodeOptions(dither), bitmap, progress, report)
                       : DecodeJpegFile(file_, DecodeOptions(dither), bitmap, progress, report);
}

void TJPEGImage::EncodeBitmap(bool subsample, bool optimize, int smoothing, int setting, bool floatDct) {
  TJpegEncodeOptions o;
  o.Subsample = subsample;
  o.Optimize = optimize;
  o.Smoothing = smoothing;
  o.Setting = setting;
  o.FloatDct = floatDct;
  o.Grayscale = Grayscale;
  o.Progressive = ProgressiveEncoding;
  // data_ is assigned only after the encoder returns, so a throwing encode leaves Data()
  // unchanged. file_ is cleared so later decodes read the new bytes.
  data_ = EncodeJpegBitmap(source_, o);
  file_.clear();
}

namespace {

// The picture by reference (read in place) or taken (spent by the encoder).
template <typename Picture>
void EncodeJpegFile(Picture&& picture, const std::filesystem::path& file, bool grey, int32_t setting, bool progressive,
                    const std::optional<std::string>& comment) {
  TJpegEncodeOptions o;
  o.Setting = ClampCompressionSetting(setting);
  o.Grayscale = grey;
  o.Progressive = progressive;
  std::vector<uint8_t> bytes = EncodeJpegBitmap(std::forward<Picture>(picture), o);
  if (comment) {
    auto spliced = SpliceJpegComment(bytes, *comment);
    // The splice gives nothing when the encoded stream lacks SOI and a complete first segment;
    // this is reported as a header failure, and the file is not touched.
    if (!spliced) throw EJpegError(kJpegErrNoHeader);
    bytes = std::move(*spliced);
  }
  // Reached only after encoding and splicing have both succeeded.
  WriteFileAtomically(file, bytes);
}

}  // namespace

void SaveJpegFile(const TBitmap& picture, const std::filesystem::path& file, bool grey, int32_t setting,
                  bool progressive, const std::optional<std::string>& comment) {
  EncodeJpegFile(picture, file, grey, setting, progressive, comment);
}

void SaveJpegFile(TBitmap&& picture, const std::filesystem::path& file, bool grey, int32_t setting, bool progressive,
                  const std::optional<std::string>& comment) {
  // Moving the argument makes Picture a plain value type, so the encoder receives the bitmap
  // itself to use up.
  EncodeJpegFile(std::move(picture), file, grey, setting, progressive, comment);
}

}  // namespace kelvra
