// The entry point fuzz_tiff drives and the core tests replay its corpus through.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "imaging/tiff/tiff_graphic.h"

namespace kelvra::fuzz {

// Pages above this many pixels are only probed (see PngEntry).
inline constexpr uint64_t kMaxTiffFuzzPixels = uint64_t{1} << 22;
// Pages decoded per input.
inline constexpr int kMaxTiffFuzzPages = 4;

// Counts the pages, reads the first few and appends each to a new multi-page file;
// true when any page came out.
inline bool TiffEntry(const uint8_t* data, size_t size) {
  TMemoryStream in = TMemoryStream::View({data, size});
  TTiffGraphic tiff;
  int pages = 0;
  try {
    pages = tiff.GetImageCount(in);
  } catch (const std::exception&) {
    return false;
  }
  bool any = false;
  TMemoryStream out;
  for (int page = 1; page <= std::min(pages, kMaxTiffFuzzPages); ++page) {
    try {
      in.SetPosition(0);
      tiff.ReadHeader(in, page);
      const TTiffHeader& h = tiff.Header();
      if (uint64_t{h.Width} * h.Height == 0 || uint64_t{h.Width} * h.Height > kMaxTiffFuzzPixels) continue;
      in.SetPosition(0);
      tiff.ReadImage(in, page);
    } catch (const std::exception&) {
      continue;
    }
    any = any || !tiff.Empty();
    try {
      tiff.AppendToStream(out);
    } catch (const std::exception&) {
    }
  }
  return any;
}

}  // namespace kelvra::fuzz
