// The entry point fuzz_icon drives and the core tests replay its corpus through.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "imaging/codecs/icon_graphic.h"

namespace kelvra::fuzz {

// Reads the bytes as an icon; whatever opens is written as an icon again and read
// back, which must give the picture's top-left corner on black (abort otherwise).
// True when a picture came out.
inline bool IconEntry(const uint8_t* data, size_t size) {
  TMemoryStream in = TMemoryStream::View({data, size});
  TIconGraphic icon;
  try {
    icon.LoadFromStream(in);
  } catch (const std::exception&) {
    return false;
  }
  TMemoryStream written;
  icon.SaveToStream(written);
  written.SetPosition(0);
  TIconGraphic back;
  back.LoadFromStream(written);
  if (back.Width() != kIconSide || back.Height() != kIconSide) std::abort();
  for (int32_t y = 0; y < kIconSide; ++y)
    for (int32_t x = 0; x < kIconSide; ++x) {
      const bool inside = x < icon.Width() && y < icon.Height();
      if (back.GetPixel(x, y) != (inside ? icon.GetPixel(x, y) : 0u)) std::abort();
    }
  return !icon.Empty();
}

}  // namespace kelvra::fuzz
