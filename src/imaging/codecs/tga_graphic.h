// TTgaGraphic: Truevision Targa pictures through the codec layer.
#pragma once

#include "imaging/codecs/codec_graphic.h"

namespace kelvra {

class TTgaGraphic : public TCodecGraphic {
 public:
  const char* ClassName() const override { return "TTgaGraphic"; }
  void ReadImage(TStream& stream, int index) override;
  // 8-bit pictures as type 1 with a 256-entry map, 24-bit as type 2; others raise
  // "TGA image must have 256 colors or true color".
  void SaveToStream(TStream& stream) override;

 protected:
  std::string_view CodecFileName() const override { return "File.tga"; }
};

}  // namespace kelvra
