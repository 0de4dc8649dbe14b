// TGIFGraphic: the logical screen of a GIF file with its first image on it, into the
// working bitmap (8 bits, palette).
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/graphic_x.h"

namespace kelvra {

class TGIFGraphic : public TGraphicX {
 public:
  const char* ClassName() const override { return "TGIFGraphic"; }

  // At least 23 bytes remain and they start with "GIF" in any case; the position is kept.
  bool IsValidStream(TStream& stream) override;
  // Signature, screen and first image descriptor; false on a short stream or a bad
  // signature. The size is the logical screen's. Only the first image is read,
  // whatever the index.
  bool ReadImageInfo(TStream& stream, int index) override;
  // pf8bit with the file's colour table: the first image placed on the screen and
  // clipped to it, the rest in the screen's background colour. Transparency is not
  // applied. A stream ReadImageInfo refuses raises EInvalidGraphic ("Invalid image
  // format"); a short stream its read error, with the reason on a second line.
  void LoadFromStream(TStream& stream);

  // Stop after the header: the palette is set and Info() holds the size, but no
  // pixels are allocated (the bitmap stays empty).
  bool HeaderOnly = false;

 private:
  void Load(TStream& stream);
  void FillUncovered(const std::vector<TRGBQuad>& global, uint8_t backgroundIndex);
};

}  // namespace kelvra
