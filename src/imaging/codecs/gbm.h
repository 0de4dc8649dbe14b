// The small codec layer under TBmpGraphic, TPcxGraphic and TTgaGraphic: one interface
// for BMP, PCX and TGA on a seekable stream. Pixel data has the pixel store's layout
// (rows bottom-up, padded to 4 bytes, 24-bit pixels as blue, green, red). Every entry
// point returns a GBM_ERR code and never throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/stream.h"

namespace kelvra {

enum : int {
  GBM_ERR_OK = 0,
  GBM_ERR_MEM = 1,
  GBM_ERR_NOT_SUPP = 2,      // a variant we do not read
  GBM_ERR_BAD_OPTION = 3,
  GBM_ERR_NOT_FOUND = 4,     // no format for the file name
  GBM_ERR_BAD_MAGIC = 5,
  GBM_ERR_BAD_SIZE = 6,
  GBM_ERR_READ = 7,          // the stream ended or a count does not fit
  GBM_ERR_WRITE = 8,
  GBM_ERR_BAD_ARG = 9,
};

enum GbmFileType : int { GBM_FT_BMP = 0, GBM_FT_PCX = 1, GBM_FT_TGA = 2 };

struct GBMRGB {
  uint8_t r = 0, g = 0, b = 0;
};

// What each reader remembers between its header, palette and data steps.
struct GbmPrivate {
  // BMP
  uint64_t BmpBase = 0;        // offset of the "BM" header ("BA" arrays skip 14 bytes)
  uint32_t BmpOffBits = 0;
  uint32_t BmpInfoSize = 0;    // cbFix
  uint32_t BmpCompression = 0;
  uint32_t BmpColorsUsed = 0;
  bool BmpHasResolution = false;
  int32_t BmpXPelsPerMeter = 0, BmpYPelsPerMeter = 0;
  bool Inv = false;            // "inv": palette and bits kept as stored
  // PCX
  uint8_t PcxVersion = 0, PcxBitsPerPlane = 0, PcxPlanes = 0;
  uint16_t PcxBytesPerLine = 0;
  uint8_t PcxHeaderPalette[48] = {};
  bool Trunc = false;          // "trunc": runs end at each row and plane
  // PCX dots per inch: read from the header, written into it
  uint16_t XDpi = 0, YDpi = 0;
  // TGA
  uint8_t TgaType = 0, TgaBits = 0, TgaDescriptor = 0, TgaMapEntrySize = 0;
  uint16_t TgaMapFirst = 0, TgaMapLength = 0;
  bool TgaHasMap = false;
  uint64_t TgaMapOffset = 0, TgaDataOffset = 0;
};

struct GBM {
  int w = 0, h = 0, bpp = 0;  // bpp 1, 4, 8 or 24
  GbmPrivate priv;
  std::string Reason;  // after a failed step: what is wrong with the file, when known
};

// Bytes per stored row of the pixel data: padded to 4 bytes.
uint64_t GbmRowStride(int w, int bpp);

// The format of a file name by its extension (any case): see GbmFormatExtensions.
int gbm_guess_filetype(std::string_view fileName, int* ft);
// Reads the header at the stream's start; opt holds option words ("inv", "trunc").
int gbm_read_header(std::string_view fileName, TStream& fd, int ft, GBM* gbm, std::string_view opt);
// 2^bpp entries for bpp below 24; entries the file does not fill are black.
int gbm_read_palette(TStream& fd, int ft, GBM* gbm, GBMRGB* gbmrgb);
// GbmRowStride(w, bpp) x h bytes into data.
int gbm_read_data(TStream& fd, int ft, GBM* gbm, uint8_t* data);
// gbmrgb has 256 entries. PCX takes the dots per inch from gbm->priv.
int gbm_write(std::string_view fileName, TStream& fd, int ft, const GBM* gbm, const GBMRGB* gbmrgb,
              const uint8_t* data, std::string_view opt);

// The fewest bytes a file with this header has when its pixel data is all there, so a
// truncated file is refused before its picture is allocated. Run-length BMP data can
// skip whole rows, so there only the end-of-bitmap mark counts.
uint64_t gbm_min_file_size(int ft, const GBM& gbm);

const char* GbmFormatLongName(int ft);
// "BMP", "PCX" or "TGA": how messages name the format.
const char* GbmFormatTag(int ft);
const char* GbmFormatExtensions(int ft);

// True when the blank-, tab- or comma-separated words of opt hold word (any case).
bool GbmFindWord(std::string_view opt, std::string_view word);

// Failures of the picture classes with the texts they report.
class EGbmError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kGbmGuessFailed = "gbm_guess_filetype failed.";
inline constexpr std::string_view kGbmReadHeaderFailed = "gbm_read_header failed.";
inline constexpr std::string_view kGbmReadDataFailed = "gbm_read_data failed.";
inline constexpr std::string_view kGbmWriteFailed = "gbm_write failed.";
inline constexpr std::string_view kTgaNeeds256OrTrueColor = "TGA image must have 256 colors or true color";

}  // namespace kelvra
