/*
 * Changes a bitmap's colour depth in three ways: a grey rule applied in place to 24-bit pixels, a
 * mapping from command tags and dialog steps to colour counts and method codes, and colour
 * reduction through imglib. The reduction replaces the bitmap's pixels and palette only when
 * imglib returns an image.
 */
#include "imaging/convert/color_depth.h"

#include "imaging/imglib/imglib.h"

namespace kelvra {

bool ApplyGrayRule(TBitmap& bitmap) {
  if (bitmap.Empty() || bitmap.PixelFormat() != pf24bit) return false;
  // Rows bottom to top, pixels right to left.
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = bitmap.Width() - 1; x >= 0; --x) {
      uint8_t* p = row + 3 * static_cast<size_t>(x);
      // Each term truncates on its own, so white (255, 255, 255) gives 76 + 153 + 25 = 254, not
      // 255.
      const int gray = p[2] * 3 / 10 + p[1] * 6 / 10 + p[0] / 10;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(gray);
    }
  }
  return true;
}

int ReductionColors(int tag) {
  switch (tag) {
    case 1: return 2;
    case 4: return 16;
    default: return 256;
  }
}

int ReductionMethodCode(int colors, int step, bool grays) {
  static constexpr int kColour[3] = {20, 36, 68};
  static constexpr int kBlackWhite[3] = {1, 2, 4};
  // Steps outside 0..2 are clamped, so step 5 for 256 colours with grays gives 68 + 8 = 76.
  const int s = step < 0 ? 0 : step > 2 ? 2 : step;
  const int code = colors == 2 ? kBlackWhite[s] : kColour[s];
  return grays ? code + 8 : code;
}

bool ReduceBitmapColors(TBitmap& bitmap, int colors, int method) {
  if (bitmap.Empty()) return false;
  ImgHandle handle = ImgFromPixels(bitmap.Store());
  ImgHandle reduced = handle ? ImgReduceColors(handle, colors, method) : ImgHandle();
  // Both failures, no handle or no reduced image, return before AdoptStore, so the bitmap keeps
  // its old pixels.
  if (!reduced) return false;
  PixelStore out = ImgPixels(reduced);
  out.Palette = ImgGetPalette(reduced);
  bitmap.AdoptStore(std::move(out));
  return true;
}

bool PosterizeBitmap(TBitmap& bitmap, int colors) { return ReduceBitmapColors(bitmap, colors, kPosterizeMethod); }

}  // namespace kelvra
