// The entry point fuzz_gif drives and the core tests replay its corpus through, and the
// load step it shares with the PSD entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "imaging/codecs/gif_graphic.h"
#include "imaging/codecs/gif_lzw.h"

namespace kelvra::fuzz {

// Pictures above this many pixels are only read up to their header, so the fuzzer
// spends its time on the parsers rather than on zero-filling huge stores.
inline constexpr uint64_t kMaxGraphicXFuzzPixels = uint64_t{1} << 16;

// Reads the bytes header-only (which must allocate nothing), then in full when the
// picture is small enough. True when a picture came out.
template <typename Graphic>
bool LoadGraphicX(const uint8_t* data, size_t size) {
  TMemoryStream in = TMemoryStream::View({data, size});
  Graphic picture;
  try {
    picture.IsValidStream(in);
    picture.HeaderOnly = true;
    picture.LoadFromStream(in);
    if (!picture.Empty()) std::abort();
    if (uint64_t{picture.Info().Width} * picture.Info().Height > kMaxGraphicXFuzzPixels) return false;
    in.SetPosition(0);
    picture.HeaderOnly = false;
    picture.LoadFromStream(in);
  } catch (const std::exception&) {
    return false;
  }
  return !picture.Empty();
}

// The bytes as a GIF file, and as raw LZW data whose first byte picks the minimum code size.
inline bool GifEntry(const uint8_t* data, size_t size) {
  if (size > 0) {
    std::vector<uint8_t> out(1 << 16);
    DecodeGifLzw({data + 1, size - 1}, data[0] % 12, out);
  }
  return LoadGraphicX<TGIFGraphic>(data, size);
}

}  // namespace kelvra::fuzz
