// The entry point fuzz_imglib_open drives and the core tests replay its corpus through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/imglib/imglib.h"

namespace kelvra::fuzz {

// Runs a picture that opened through the cheap operations, so what a hostile
// header let through also meets the pixel loops.
inline void ExerciseOpened(const ImgHandle& h) {
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(h, info, flags);
  const PixelStore& p = ImgPixels(h);
  if (static_cast<uint64_t>(p.Width) * static_cast<uint64_t>(p.Height) > (1u << 12)) return;
  ImgCopy(h, 3, 2, nullptr, kImgCopySmooth);
  ImgCopy(h, 2, 3, nullptr, kImgCopyPreserveBlack);
  ImgRotate(h, 1234, 0x00808080);
  ImgReduceColors(h, 4, kImgPaletteWu | kImgDitherFloyd);
}

// Opens the bytes as a "BMP" file and as a packed DIB; true when either opened.
inline bool ImglibOpenEntry(const uint8_t* data, size_t size) {
  ImgHandle file = ImgOpenMem(data, size, "BMP");
  ImgHandle packed = ImgFromDIB(std::vector<uint8_t>(data, data + size));
  if (file) ExerciseOpened(file);
  if (packed) ExerciseOpened(packed);
  return file || packed;
}

}  // namespace kelvra::fuzz
