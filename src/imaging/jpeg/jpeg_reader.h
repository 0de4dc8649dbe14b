// The JPEG reader of imglib: "JPG" and "JPEG" files open through ImgOpenSolo and
// ImgOpenMem. Grey files come out 8-bit grey, others 24-bit.
#pragma once

namespace kelvra {

// Registers (or re-registers) the reader; call after ImgInit.
void RegisterJpegReader();

}  // namespace kelvra
