// The BMP variants the codec layer does not read: top-down rows, 16 and 32 bits, bit
// fields, and packed DIBs without the "BM" file header (the clipboard's form). TBmpGraphic
// turns to this when the codec layer fails.
#pragma once

#include "imaging/dib_graphic.h"

namespace kelvra {

// Decodes the bitmap at the start of stream into picture: 1, 4 and 8 bits keep their
// colour table, 16, 24 and 32 bits become dfTrueColor; the header's resolution is kept.
// Raises EInvalidGraphic ("Invalid bitmap", then the reason on the next line) for
// anything it cannot read.
void ReadBmpFallback(TStream& stream, TDibGraphic& picture);

// Width, height and bits per pixel of such a bitmap, from its headers only.
struct BmpFallbackSize {
  int32_t Width = 0, Height = 0;
  int Bits = 0;
};
BmpFallbackSize ReadBmpFallbackSize(TStream& stream);

}  // namespace kelvra
