// The entry point fuzz_png drives and the core tests replay its corpus through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "imaging/png/png_graphic.h"

namespace kelvra::fuzz {

// Pictures above this many pixels are only probed, so the fuzzer spends its time in
// the parsers rather than on zero-filling huge stores.
inline constexpr uint64_t kMaxPngFuzzPixels = uint64_t{1} << 22;

// Reads the bytes as PNG (the last byte picks the background options) and writes what
// was read; true when a picture came out.
inline bool PngEntry(const uint8_t* data, size_t size) {
  TPngGraphic png;
  TMemoryStream in = TMemoryStream::View({data, size});
  try {
    png.ReadHeader(in);
  } catch (const std::exception&) {
    return false;
  }
  if (static_cast<uint64_t>(png.Header().Width) * static_cast<uint64_t>(png.Header().Height) > kMaxPngFuzzPixels)
    return false;
  const uint8_t options = size ? data[size - 1] : 0;
  png.IgnoreFileBackground = options & 1;
  png.BackgroundColor = (options & 2) ? 0xFFFFFF : 0x336699;
  try {
    in.SetPosition(0);
    png.ReadImage(in, 1);
  } catch (const std::exception&) {
    return false;
  }
  png.Interlaced = options & 4;
  TMemoryStream out;
  try {
    png.SaveToStream(out);
  } catch (const EPNGError&) {
  }
  return !png.Empty();
}

}  // namespace kelvra::fuzz
