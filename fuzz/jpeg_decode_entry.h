// The entry point fuzz_jpeg_decode drives and the core tests replay its corpus through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_error.h"

namespace kelvra::fuzz {

enum class TJpegEntryResult { Failed, Damaged, Decoded };

// Reads the header and, for pictures of sane size, decodes at full and 1/8 scale, as
// grey, as 8-bit colour and scan by scan. The full decode's outcome: whole, damaged
// (the data ended early) or failed.
inline TJpegEntryResult JpegDecodeEntry(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    const TJpegHeader h = ReadJpegHeaderBytes(bytes);
    if (static_cast<uint64_t>(h.Width) * static_cast<uint64_t>(h.Height) > (uint64_t{1} << 20))
      return TJpegEntryResult::Failed;
  } catch (const EJpegError&) {
    return TJpegEntryResult::Failed;
  }
  TJpegEntryResult result = TJpegEntryResult::Failed;
  TJpegDecodeOptions options[4];
  options[1].Scale = 4;
  options[1].Fast = true;
  options[2].Grayscale = true;
  options[2].Smoothing = true;
  options[3].EightBit = true;
  options[3].Dither = jdFloydSteinberg;
  options[3].ProgressiveDisplay = true;
  for (int i = 0; i < 4; ++i) {
    try {
      TBitmap bitmap;
      TJpegDecodeReport report;
      const bool complete = DecodeJpegBytes(bytes, options[i], bitmap, {}, &report);
      if (i == 0 && complete) result = report.Damaged ? TJpegEntryResult::Damaged : TJpegEntryResult::Decoded;
    } catch (const EJpegError&) {
    } catch (const EPictureTooLarge&) {
    }
  }
  return result;
}

}  // namespace kelvra::fuzz
