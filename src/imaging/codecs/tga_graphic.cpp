/*
 * Reads and writes Targa pictures by handing the stream to the codec layer, together with the file
 * name that CodecFileName gives.
 */
#include "imaging/codecs/tga_graphic.h"

namespace kelvra {

void TTgaGraphic::ReadImage(TStream& stream, int) {
  const TStreamEmptier emptier(stream_);
  TStream& from = StreamFromStart(stream, stream_);
  GbmReadPicture(*this, from, CodecFileName(), ReadOptions());
}

// Only grey-256, colour-256 and true-colour pictures reach the writer; any other format raises
// before anything is written to the stream.
void TTgaGraphic::SaveToStream(TStream& stream) {
  const TDibFormat f = ImageFormat();
  if (f != dfGray256 && f != dfColor256 && f != dfTrueColor)
    throw EGbmError(std::string(kTgaNeeds256OrTrueColor));
  GbmWritePicture(*this, stream, CodecFileName());
}

}  // namespace kelvra
