/*
 * Reads and writes PCX pictures through the GBM codec chosen by the file name. The header's dots
 * per inch is copied in and out as the picture's density.
 */
#include "imaging/codecs/pcx_graphic.h"

namespace kelvra {

void TPcxGraphic::ReadImage(TStream& stream, int) {
  const TStreamEmptier emptier(stream_);
  TStream& from = StreamFromStart(stream, stream_);
  const GBM gbm = GbmReadPicture(*this, from, CodecFileName(), ReadOptions());
  SetXDensity(gbm.priv.XDpi);
  SetYDensity(gbm.priv.YDpi);
}

void TPcxGraphic::SaveToStream(TStream& stream) {
  GbmPrivate settings;
  settings.XDpi = XDensity();
  settings.YDpi = YDensity();
  GbmWritePicture(*this, stream, CodecFileName(), settings);
}

}  // namespace kelvra
