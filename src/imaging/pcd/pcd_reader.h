// The Photo CD reader of imglib: "PCD" files open through ImgOpenSolo and ImgOpenMem
// at the Base step (768 x 512, upright), 24-bit.
#pragma once

namespace kelvra {

// Registers (or re-registers) the reader; call after ImgInit. Nonzero when accepted.
int RegisterPcdReader();

}  // namespace kelvra
