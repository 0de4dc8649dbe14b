// TPSDGraphic: the composite image of a PSD document into the working bitmap.
#pragma once

#include "imaging/convert/pixel_converter.h"
#include "imaging/graphic_x.h"

namespace kelvra {

class TPSDGraphic : public TGraphicX {
 public:
  const char* ClassName() const override { return "TPSDGraphic"; }

  // At least 27 bytes remain, they start with "8BPS" in any case and the version is 1;
  // the position is kept.
  bool IsValidStream(TStream& stream) override;
  // The 26-byte header and the compression word. False on a short stream, a bad
  // signature or version, and for what cannot be read: bitmap mode, modes 5 and 6,
  // depths other than 8 and 16 (indexed: 8), fewer channels than the colour kind
  // needs (RGB and Lab 3, CMYK 4), no channels, more than 56, a side of 0.
  bool ReadImageInfo(TStream& stream, int index) override;
  // pf8bit (grey, duotone, indexed) or pf24bit (RGB, multichannel, CMYK, Lab; extra
  // channels are ignored). A stream ReadImageInfo refuses raises EInvalidGraphic
  // ("Invalid image format"); a stream shorter than the file's counts its read error;
  // a side above 1,048,576 or more than 2 GiB of pixels EPictureTooLarge.
  void LoadFromStream(TStream& stream);

  // Stop after the header: Info() is filled and the bitmap is left as it was.
  bool HeaderOnly = false;

 private:
  TPixelConverter converter_;
};

}  // namespace kelvra
