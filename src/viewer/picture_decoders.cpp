#include "viewer/picture_decoders.h"

namespace kelvra {

// Filled in as the readers arrive.
void ProbeOwnHeader(TDecoder, const std::string&, TProbeResult&) {
  throw EPictureOpenError("This picture format is not supported here yet");
}
void DecodeOwn(TDecoder, const std::string&, const TOpenOptions&, TBitmap&) {
  throw EPictureOpenError("This picture format is not supported here yet");
}
void ProbePhotoCd(const std::string&, int, TProbeResult&) {
  throw EPictureOpenError("This picture format is not supported here yet");
}
void OpenPhotoCd(const std::string&, int, TOpenedPicture&) {
  throw EPictureOpenError("This picture format is not supported here yet");
}

}  // namespace kelvra
