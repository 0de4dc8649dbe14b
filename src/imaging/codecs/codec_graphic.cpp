/*
 * Glue between picture classes and the codec layer. A read guesses the format from the class's
 * fixed file name, reads the header, checks that the depth maps to a picture format, reads the
 * palette, refuses a file too short for its pixels, and only then allocates the picture and reads
 * the data. Codec error codes become EGbmError texts: the step's text, plus the codec's reason on
 * a second line when it gave one. StreamFromStart exists because the codec layer always reads from
 * position 0.
 */
#include "imaging/codecs/codec_graphic.h"

#include <string>
#include <vector>

namespace kelvra {

namespace {

[[noreturn]] void Raise(std::string_view text) { throw EGbmError(std::string(text)); }

// The step's text, then what is wrong with the file on a line of its own.
[[noreturn]] void Raise(std::string_view text, const std::string& reason) {
  // With no reason the text stays bare; callers such as TBmpGraphic tell the two forms apart by
  // what follows the step text.
  if (reason.empty()) Raise(text);
  throw EGbmError(std::string(text) + "\n" + reason);
}

int GuessType(std::string_view fileName) {
  int ft = 0;
  if (gbm_guess_filetype(fileName, &ft) != GBM_ERR_OK) Raise(kGbmGuessFailed);
  return ft;
}

TDibFormat FormatOfDepth(int bpp) {
  switch (bpp) {
    case 1: return dfBlackWhite;
    case 4: return dfColor16;
    case 8: return dfColor256;
    case 24: return dfTrueColor;
    default: Raise(kInvalidImageFormat);
  }
}

}  // namespace

TStream& StreamFromStart(TStream& stream, TMemoryStream& scratch) {
  // Nothing is copied when the picture already starts the stream.
  if (stream.Position() == 0) return stream;
  const uint64_t position = stream.Position();
  const uint64_t size = stream.Size();
  scratch.Clear();
  if (size > position) {
    // Example: at position 100 of 1100 bytes, the 1000 remaining bytes become scratch, and
    // scratch's offset 0 is the picture's first byte. With nothing left, scratch stays empty.
    std::vector<uint8_t> rest(static_cast<size_t>(size - position));
    stream.ReadExact(rest.data(), rest.size());
    scratch = TMemoryStream(std::move(rest));
  }
  return scratch;
}

GBM GbmReadHeader(TStream& stream, std::string_view fileName, std::string_view options) {
  const int ft = GuessType(fileName);
  GBM gbm;
  if (gbm_read_header(fileName, stream, ft, &gbm, options) != GBM_ERR_OK) Raise(kGbmReadHeaderFailed, gbm.Reason);
  return gbm;
}

GBM GbmReadPicture(TDibGraphic& picture, TStream& stream, std::string_view fileName, std::string_view options) {
  const int ft = GuessType(fileName);
  GBM gbm;
  if (gbm_read_header(fileName, stream, ft, &gbm, options) != GBM_ERR_OK) Raise(kGbmReadHeaderFailed, gbm.Reason);
  // Checked before the palette and the allocation, so a depth without a picture format fails with
  // no picture touched.
  const TDibFormat format = FormatOfDepth(gbm.bpp);
  TPaletteRecord palette;
  if (gbm.bpp < 24) {
    GBMRGB rgb[256];
    if (gbm_read_palette(stream, ft, &gbm, rgb) != GBM_ERR_OK) Raise(kGbmReadHeaderFailed, gbm.Reason);
    // Every entry is used; gbm_read_palette has set the ones the file does not fill to black.
    // Example: bpp 4 gives 16 entries.
    palette.Count = static_cast<uint16_t>(1u << gbm.bpp);
    for (int i = 0; i < palette.Count; ++i) palette.Entries[i] = TRGBQuad{rgb[i].b, rgb[i].g, rgb[i].r, 0};
  }
  // Runs before NewImage, so a header claiming a huge picture in a short file fails without the
  // allocation.
  if (stream.Size() < gbm_min_file_size(ft, gbm))
    Raise(kGbmReadDataFailed, std::string(GbmFormatTag(ft)) + ": the file is " + std::to_string(stream.Size()) +
                                  " bytes, too short for its " + std::to_string(gbm.w) + " x " +
                                  std::to_string(gbm.h) + " picture");
  picture.NewImage(gbm.w, gbm.h, format, gbm.bpp < 24 ? &palette : nullptr, 0, 0);
  if (gbm_read_data(stream, ft, &gbm, picture.Bits()) != GBM_ERR_OK) {
    // Freed so that a failed read leaves no half-filled picture.
    picture.FreeImage();
    Raise(kGbmReadDataFailed, gbm.Reason);
  }
  return gbm;
}

void GbmWritePicture(const TDibGraphic& picture, TStream& stream, std::string_view fileName,
                     const GbmPrivate& settings) {
  const int ft = GuessType(fileName);
  const int bpp = DibFormatBits(picture.ImageFormat());
  if (bpp == 0) Raise(kInvalidImageFormat);
  if (picture.Empty()) Raise(kGbmWriteFailed);
  GBMRGB rgb[256];
  if (bpp < 24) {
    const auto used = picture.Palette().Used();
    // Only the used entries are copied; the rest of rgb keep GBMRGB's zero defaults, so the codec
    // writes them as black.
    for (size_t i = 0; i < used.size(); ++i) rgb[i] = GBMRGB{used[i].Red, used[i].Green, used[i].Blue};
  }
  GBM gbm;
  gbm.w = picture.Width();
  gbm.h = picture.Height();
  gbm.bpp = bpp;
  // The caller's extra header fields, such as PCX dots per inch, reach the writer through priv.
  gbm.priv = settings;
  if (gbm_write(fileName, stream, ft, &gbm, rgb, picture.Bits(), {}) != GBM_ERR_OK) Raise(kGbmWriteFailed);
}

void TCodecGraphic::ReadHeaderInfo(const std::filesystem::path& file) {
  TFileStream in(file, TFileMode::fmOpenRead);
  const GBM gbm = GbmReadHeader(in, CodecFileName(), ReadOptions());
  SetHeaderInfo(gbm.w, gbm.h, gbm.bpp);
}

}  // namespace kelvra
