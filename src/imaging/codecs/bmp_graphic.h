// TBmpGraphic: Windows and OS/2 bitmaps through the codec layer, with a fallback for
// the variants the codec layer does not read.
#pragma once

#include "imaging/codecs/codec_graphic.h"

namespace kelvra {

class TBmpGraphic : public TCodecGraphic {
 public:
  const char* ClassName() const override { return "TBmpGraphic"; }
  // Codec layer with "inv"; on any failure the fallback reader, whose EInvalidGraphic
  // propagates when it fails too ("Invalid bitmap", then the reason: the codec layer's
  // when it failed on the pixel data). The resolution comes from the header when it has one.
  void ReadImage(TStream& stream, int index) override;
  // The Windows 3.0 layout: file header, the picture's 40-byte header, the palette, the rows.
  void SaveToStream(TStream& stream) override;
  void ReadHeaderInfo(const std::filesystem::path& file) override;

 protected:
  std::string_view CodecFileName() const override { return "File.bmp"; }
  std::string_view ReadOptions() const override { return "inv"; }
};

}  // namespace kelvra
