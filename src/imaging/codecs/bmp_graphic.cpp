/*
 * Reads BMP files through the codec layer and, when that fails in any way, through the fallback
 * reader. It writes the Windows 3.0 layout straight through the codec's layout writer, and
 * measures a file from its header with the same codec-then-fallback order. Reads work on a copy
 * starting at the picture's first byte, held in the class's stream_ and emptied when the read
 * ends.
 */
#include "imaging/codecs/bmp_graphic.h"

#include "imaging/codecs/bmp_fallback.h"
#include "imaging/codecs/gbm_formats.h"

namespace kelvra {

void TBmpGraphic::ReadImage(TStream& stream, int) {
  // Built before the copy is made, so stream_ is cleared however ReadImage leaves, including
  // through the fallback's exception.
  const TStreamEmptier emptier(stream_);
  TStream& from = StreamFromStart(stream, stream_);
  try {
    const GBM gbm = GbmReadPicture(*this, from, CodecFileName(), ReadOptions());
    // OS/2 1.x and short headers carry no resolution: those keep the screen's.
    if (gbm.priv.BmpHasResolution) {
      SetXDensity(PelsPerMeterToDpi(gbm.priv.BmpXPelsPerMeter));
      SetYDensity(PelsPerMeterToDpi(gbm.priv.BmpYPelsPerMeter));
    }
  } catch (const std::exception& codec) {
    // Past its header the codec layer knows the file better than the fallback, which
    // would only say that it does not read the compression.
    const std::string_view said = codec.what();
    // True only when the text is the data step's plus a reason line, as in "gbm_read_data
    // failed.\nBMP: ..."; a bare step text, or a header failure, gives false.
    const bool inData = said.starts_with(kGbmReadDataFailed) && said.size() > kGbmReadDataFailed.size() + 1;
    try {
      ReadBmpFallback(from, *this);
    } catch (const EInvalidGraphic&) {
      if (!inData) throw;
      // The cut keeps the newline, so the message is kInvalidBitmap with the codec's reason on the
      // next line, in place of the fallback's own.
      throw EInvalidGraphic(std::string(kInvalidBitmap) + std::string(said.substr(kGbmReadDataFailed.size())));
    }
  }
}

void TBmpGraphic::SaveToStream(TStream& stream) {
  if (Empty()) throw EGbmError(std::string(kGbmWriteFailed));
  std::vector<uint8_t> table;
  if (ImageFormat() != dfTrueColor)
    for (const TRGBQuad& q : Palette().Used()) table.insert(table.end(), {q.Blue, q.Green, q.Red, 0});
  try {
    gbm::BmpWriteLayout(stream, Width(), Height(), DibFormatBits(ImageFormat()), Store().XPelsPerMeter,
                        Store().YPelsPerMeter, table, Bits());
  } catch (const gbm::GbmFail&) {
    throw EGbmError(std::string(kGbmWriteFailed));
  }
}

void TBmpGraphic::ReadHeaderInfo(const std::filesystem::path& file) {
  TFileStream in(file, TFileMode::fmOpenRead);
  try {
    const GBM gbm = GbmReadHeader(in, CodecFileName(), ReadOptions());
    SetHeaderInfo(gbm.w, gbm.h, gbm.bpp);
  } catch (const EGbmError&) {
    // Any codec header failure, such as a 16-bit or top-down file, is measured by the fallback
    // instead.
    const BmpFallbackSize size = ReadBmpFallbackSize(in);
    SetHeaderInfo(size.Width, size.Height, size.Bits);
  }
}

}  // namespace kelvra
