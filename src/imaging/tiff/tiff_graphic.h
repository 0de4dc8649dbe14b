// TTiffGraphic: Tag Image File pictures on libtiff, pages included, read and written
// through client hooks over memory streams.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "imaging/dib_graphic.h"

namespace kelvra {

// Failures of libtiff steps: "ETiffError " and the step's text, for example
// "ETiffError TIFFOpen"; "Unsupported compression tag, %d" carries no prefix; pages
// that cannot be read for other reasons are said in words after "TIFF: ".
class ETiffError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kTiffUnsupportedCompressionTag = "Unsupported compression tag, %d";
inline constexpr std::string_view kTiffCompressionNotSupported = "%s compression not supported with %s images";

// The writer's compression kinds.
enum TTiffCompression : uint8_t {
  tcNone = 0,
  tcPackbits = 1,
  tcFaxGroup3_1D = 2,
  tcFaxGroup3_2D = 3,
  tcFaxGroup4 = 4,
  tcZLib = 5,
  tcJpeg = 6,
  tcZLibAdobe = 7,
};

// "None", "Packbits", "Fax Group 3, 1D", ...; "Unknown" outside the eight kinds.
const char* TiffCompressionKindName(int kind);
// The display name of a file's compression tag: "None", "LZW (unsupported)", ...
const char* TiffCompressionTagName(int tag);
// The kind a file's compression tag names; -1 for a tag outside the list.
int TiffKindOfTag(int tag, uint32_t t4Options);

// What LoadTiffFile read from a file's header.
struct TTiffHeader {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint16_t BitsPerPixel = 0;
  uint16_t CompressionTag = 0;
  uint8_t Kind = 0;  // the kind of CompressionTag; 0 for an unlisted tag
  uint16_t Photometric = 0;
};

class TTiffGraphic : public TDibGraphic {
 public:
  const char* ClassName() const override { return "TTiffGraphic"; }

  // Decodes page index (1-based) of the TIFF that starts at the stream's position.
  void ReadImage(TStream& stream, int index) override;
  int GetImageCount(TStream& stream) override;
  // A one-page TIFF at the stream's position.
  void SaveToStream(TStream& stream) override;
  // A further page of the TIFF the stream holds (SaveToStream on an empty stream).
  void AppendToStream(TStream& stream) override;
  // Then the kind becomes Fax Group 4 for dfBlackWhite and Packbits for the others.
  void NewImage(int32_t width, int32_t height, TDibFormat format, const TPaletteRecord* palette, uint16_t xDpi,
                uint16_t yDpi) override;

  uint8_t Compression() const { return compression_; }
  // Raises "%s compression not supported with %s images" for a kind the format cannot take.
  void SetCompression(int kind);

  // Page -1 reads only the first page's header (a file libtiff cannot open, or one
  // without width and length, leaves the header zero); any other page is decoded.
  void LoadTiffFile(const std::filesystem::path& file, int page);
  // Fills Header() from page (1-based) of the TIFF at the stream's position, as page -1
  // of LoadTiffFile does from the first page.
  void ReadHeader(TStream& stream, int page = 1);
  const TTiffHeader& Header() const { return header_; }
  // The display name of the header's compression tag.
  std::string CompressionName() const { return TiffCompressionTagName(header_.CompressionTag); }

 private:
  void Write(TStream& stream, bool append);

  uint8_t compression_ = tcPackbits;
  TTiffHeader header_;
  TMemoryStream stream_;
};

}  // namespace kelvra
