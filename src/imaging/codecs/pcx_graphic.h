// TPcxGraphic: ZSoft PC Paintbrush pictures through the codec layer.
#pragma once

#include "imaging/codecs/codec_graphic.h"

namespace kelvra {

class TPcxGraphic : public TCodecGraphic {
 public:
  const char* ClassName() const override { return "TPcxGraphic"; }
  // Takes the header's dots per inch as the picture's resolution.
  void ReadImage(TStream& stream, int index) override;
  // Version 5, run-length; the resolution goes into the header as it is written.
  void SaveToStream(TStream& stream) override;

 protected:
  std::string_view CodecFileName() const override { return "File.pcx"; }
};

}  // namespace kelvra
