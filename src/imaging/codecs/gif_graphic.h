// TGIFGraphic: the first image of a GIF file into the working bitmap (8 bits, palette).
#pragma once

#include "imaging/graphic_x.h"

namespace kelvra {

class TGIFGraphic : public TGraphicX {
 public:
  const char* ClassName() const override { return "TGIFGraphic"; }

  // At least 23 bytes remain and they start with "GIF" in any case; the position is kept.
  bool IsValidStream(TStream& stream) override;
  // Signature, screen and first image descriptor; false on a short stream or a bad
  // signature. Only the first image is read, whatever the index.
  bool ReadImageInfo(TStream& stream, int index) override;
  // pf8bit with the file's colour table. A stream ReadImageInfo refuses raises
  // EInvalidGraphic ("Invalid image format"); a short stream its read error.
  void LoadFromStream(TStream& stream);

  // Stop after the header: the palette is set and Info() holds the size, but no
  // pixels are allocated (the bitmap stays empty).
  bool HeaderOnly = false;
};

}  // namespace kelvra
