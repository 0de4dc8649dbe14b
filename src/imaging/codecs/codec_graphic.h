// What TBmpGraphic, TPcxGraphic and TTgaGraphic share: decoding and encoding a picture
// through the codec layer under a fixed file name, and the header-only read.
#pragma once

#include <filesystem>
#include <string_view>

#include "imaging/codecs/gbm.h"
#include "imaging/dib_graphic.h"

namespace kelvra {

// The stream itself when it is at position 0, else the rest of it copied into scratch,
// so that the codec layer's offsets count from the picture's first byte.
TStream& StreamFromStart(TStream& stream, TMemoryStream& scratch);

// Empties a class's memory stream when a read ends, whichever way it ends.
class TStreamEmptier {
 public:
  explicit TStreamEmptier(TMemoryStream& stream) : stream_(stream) {}
  ~TStreamEmptier() { stream_.Clear(); }
  TStreamEmptier(const TStreamEmptier&) = delete;
  TStreamEmptier& operator=(const TStreamEmptier&) = delete;

 private:
  TMemoryStream& stream_;
};

// Decodes the picture at the start of stream into picture (screen resolution) and
// returns the header the codec layer read. Raises EGbmError with the step's text.
GBM GbmReadPicture(TDibGraphic& picture, TStream& stream, std::string_view fileName, std::string_view options);

// Only the header (a PCX file's trailer mark too). Raises "gbm_read_header failed.".
GBM GbmReadHeader(TStream& stream, std::string_view fileName, std::string_view options);

// Encodes the picture at the stream's position; settings carries a format's extra header
// fields (the PCX dots per inch). Raises "Invalid image format" or "gbm_write failed.".
void GbmWritePicture(const TDibGraphic& picture, TStream& stream, std::string_view fileName,
                     const GbmPrivate& settings = {});

// A picture class over the codec layer, with the size and depth of a header-only read.
class TCodecGraphic : public TDibGraphic {
 public:
  // Reads only the file's header; the size and depth are kept for the getters below.
  virtual void ReadHeaderInfo(const std::filesystem::path& file);
  int HeaderWidth() const { return headerWidth_; }
  int HeaderHeight() const { return headerHeight_; }
  int HeaderBitsPerPixel() const { return headerBits_; }

 protected:
  virtual std::string_view CodecFileName() const = 0;
  virtual std::string_view ReadOptions() const { return {}; }
  void SetHeaderInfo(int width, int height, int bits) {
    headerWidth_ = width;
    headerHeight_ = height;
    headerBits_ = bits;
  }

  TMemoryStream stream_;

 private:
  int headerWidth_ = 0, headerHeight_ = 0, headerBits_ = 0;
};

}  // namespace kelvra
