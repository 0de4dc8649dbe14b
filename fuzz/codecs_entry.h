// The entry point fuzz_codecs drives and the core tests replay its corpus through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"

namespace kelvra::fuzz {

// Pictures above this many pixels are only probed, so the fuzzer spends its time on
// the parsers rather than on zero-filling huge stores.
inline constexpr uint64_t kMaxFuzzPixels = uint64_t{1} << 22;

template <typename Graphic>
bool TryCodec(const uint8_t* data, size_t size, const char* name, const char* options) {
  TMemoryStream in = TMemoryStream::View({data, size});
  try {
    const GBM gbm = GbmReadHeader(in, name, options);
    if (static_cast<uint64_t>(gbm.w) * static_cast<uint64_t>(gbm.h) > kMaxFuzzPixels) return false;
  } catch (const EGbmError&) {
    // BMP files the codec layer refuses still meet the fallback reader.
  }
  Graphic picture;
  try {
    in.SetPosition(0);
    picture.LoadFromStream(in);
  } catch (const std::exception&) {
    return false;
  }
  // What was read must also write: the writers see whatever a hostile file let through.
  try {
    TMemoryStream out;
    picture.SaveToStream(out);
  } catch (const EGbmError&) {
  }
  return !picture.Empty();
}

// Reads the bytes as BMP, PCX and TGA; true when any of them opened.
inline bool CodecsEntry(const uint8_t* data, size_t size) {
  const bool bmp = TryCodec<TBmpGraphic>(data, size, "File.bmp", "inv");
  const bool pcx = TryCodec<TPcxGraphic>(data, size, "File.pcx", "");
  const bool tga = TryCodec<TTgaGraphic>(data, size, "File.tga", "");
  return bmp || pcx || tga;
}

}  // namespace kelvra::fuzz
