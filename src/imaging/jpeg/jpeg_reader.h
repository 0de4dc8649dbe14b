// The JPEG reader of imglib: "JPG" and "JPEG" files open through ImgOpenSolo and
// ImgOpenMem. Grey files come out 8-bit grey, others 24-bit. Its load decodes straight
// at 1/2, 1/4 or 1/8 when the Half JPEG chooser asks for it, reports progress, takes the
// embedded EXIF thumbnail on request and retries once at full size after a failure.
#pragma once

#include "imaging/imglib/imglib.h"

namespace kelvra {

// The header read keeps the file's bytes for a load of the same, unchanged file.
ImgReader JpegReader();
// Registers (or re-registers) the reader; call after ImgInit.
void RegisterJpegReader();

}  // namespace kelvra
