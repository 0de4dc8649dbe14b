// TPngGraphic: Portable Network Graphics files on libpng, read and written through
// memory and stream callbacks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "imaging/dib_graphic.h"

namespace kelvra {

// Failures of PNG coding: the texts below or libpng's own messages.
class EPNGError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kPngInvalidFile = "Invalid PNG file";
inline constexpr std::string_view kPngCreateReadFailed = "png_create_read_struct failed";
inline constexpr std::string_view kPngCreateWriteFailed = "png_create_write_struct failed";
inline constexpr std::string_view kPngCreateInfoFailed = "png_create_info_struct failed";
inline constexpr std::string_view kPngInvalidColorType = "Invalid color type for bit depth";
inline constexpr std::string_view kPngInvalidBitDepth = "Invalid bit depth";
inline constexpr std::string_view kPngInvalidInterlace = "Interlace type not valid";
inline constexpr std::string_view kPngGetPlteFailed = "png_get_PLTE failed";
inline constexpr std::string_view kPngCutShort = "The PNG file is cut short: it ends before its last chunk";

// What LoadPngFile read from the file's header. Bits is the bit depth, times 3 for
// RGB and RGB with alpha.
struct TPngHeader {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Bits = 0;
  int32_t ColorType = 0;
  int32_t InterlaceType = 0;
  int32_t CompressionType = 0;
  int32_t FilterType = 0;
};

class TPngGraphic : public TDibGraphic {
 public:
  const char* ClassName() const override { return "TPngGraphic"; }

  // Decodes the PNG at the stream's position (index is ignored). Transparency is
  // flattened onto the file's background, or onto BackgroundColor when the file has
  // none or IgnoreFileBackground is set.
  void ReadImage(TStream& stream, int index) override;
  // Writes the picture as PNG with a gAMA and a pHYs chunk. A 1-bit picture is grey
  // unless its two colours are other than black and white, then a palette file.
  void SaveToStream(TStream& stream) override;
  // Fills Header() from the file and, unless headerOnly, loads it whole and decodes it;
  // a header read stops at the picture data.
  void LoadPngFile(const std::filesystem::path& file, bool headerOnly);
  // Fills Header() from the PNG at the stream's position without decoding.
  void ReadHeader(TStream& stream) { Decode(stream, true); }

  const TPngHeader& Header() const { return header_; }

  double Gamma = 0.5;                // gAMA of the writer
  uint32_t BackgroundColor = 0;      // a Windows colour, 0x00BBGGRR
  bool IgnoreFileBackground = false;
  int CompressionLevel = 1;          // 0, 1, 2: zlib level 1, 5, 9
  bool Interlaced = true;            // Adam7 when writing

 private:
  void Decode(TStream& stream, bool headerOnly);

  TPngHeader header_;
  TMemoryStream stream_;
};

}  // namespace kelvra
