// The Photo CD reader of imglib: "PCD" files open through ImgOpenSolo and ImgOpenMem
// at the Base step (768 x 512, upright), 24-bit. Its header read and load take the
// step option (limited to what the disc holds and allows); the load also gives the
// information text and the disc's rights file.
#pragma once

#include "imaging/imglib/imglib.h"

namespace kelvra {

ImgReader PcdReader();
// Registers (or re-registers) the reader; call after ImgInit. Nonzero when accepted.
int RegisterPcdReader();

}  // namespace kelvra
