// Colour depth of the working bitmap: the grey rule, and colour reduction and
// posterizing through imglib with the method codes of the depth commands.
#pragma once

#include "imaging/bitmap.h"

namespace kelvra {

// gray = R x 3 div 10 + G x 6 div 10 + B div 10 (each term divided on its own), written
// to all three channels of a 24-bit bitmap in place. Other depths are left as they are
// (false).
bool ApplyGrayRule(TBitmap& bitmap);

// Colours of a reduction by the command's tag: 1 gives 2, 4 gives 16, 8 gives 256.
int ReductionColors(int tag);
// Method code of the value dialog's step 0..2 ("Standard" to "Optimal"): 20, 36, 68 for
// 16 and 256 colours, 1, 2, 4 for 2 colours; grays adds 8.
int ReductionMethodCode(int colors, int step, bool grays);
inline constexpr int kPosterizeMethod = 32;

// Hands the bitmap to imglib, reduces it to colors with method and puts the result (its
// pixels and palette) in the bitmap's place. False, with the bitmap unchanged, when
// imglib returns no image (ImgGetStatusText says why).
bool ReduceBitmapColors(TBitmap& bitmap, int colors, int method);
// The poster variants: 16 or 256 colours by median cut without dithering.
bool PosterizeBitmap(TBitmap& bitmap, int colors);

}  // namespace kelvra
