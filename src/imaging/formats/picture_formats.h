// The one registry of picture formats. Each reader declares its name, extensions,
// content probe (is_a on the first bytes), header-only read and load (ImgReader);
// imglib's handles, the viewer's probe and open and kelvra-cli all use these entries.
// Each writer declares its name, extensions, options and save call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {

// ---- Readers -------------------------------------------------------------------

// Every reader: BMP, PCX, TGA, GIF, PSD, ICO, JPEG, PNG, TIFF, PCD, DCX.
const std::vector<ImgReader>& PictureReaders();
// The reader of an extension ("tif", ".TIF"; any case); null when none takes it.
const ImgReader* FindPictureReader(std::string_view extension);
// The reader of a format name ("TIFF"); null when there is none.
const ImgReader* FindPictureReaderByName(std::string_view name);
// ImgInit, then every reader registered with imglib. Registering replaces a reader of
// the same name, so this is cheap to repeat and puts the readers back after ImgShutdown.
void RegisterPictureReaders();

// Size, depth and pages without decoding pixels, through the reader's header read.
// A reader without one, or a file it marks Paged, is measured through an imglib handle
// (the page count, and the first page's size and depth). Throws on a bad file.
ImgHeader ReadPictureHeader(const ImgReader& reader, const std::string& path, const ImgReadOptions& options = {});

// ---- Writers -------------------------------------------------------------------

struct TWriteOptions {
  int32_t JpegSetting = 48;  // JPEG compression setting, 1 (best) .. 255 (smallest), clamped
  bool Progressive = false;  // progressive JPEG, interlaced PNG
  bool Grey = false;         // JPEG: one grey component
  int TiffCompression = -1;  // TIFF: a TTiffCompression kind; -1 the picture's default
  std::optional<std::string> Comment;  // JPEG: a comment segment after the first one
};

struct TPictureWriter {
  const char* Name;                     // "JPEG"
  std::vector<std::string> Extensions;  // lower case, no dot; the first one names written files
  bool TakesSetting = false;            // uses TWriteOptions::JpegSetting, Grey and Comment
  bool TakesProgressive = false;        // uses TWriteOptions::Progressive
  std::vector<int> Depths;              // bits per pixel it holds; others are written at 24
  // Encodes in memory, writes beside file and renames over it.
  void (*Save)(const std::filesystem::path& file, const TBitmap& picture, const TWriteOptions& options);
  // The same for a picture it may spend (its memory freed while encoding); null when the
  // writer has no use for that.
  void (*SaveTaken)(const std::filesystem::path& file, TBitmap&& picture, const TWriteOptions& options) = nullptr;
};

// A save that found too little room: the user was warned, a batch stops.
class EInsufficientSpace : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// JPEG, BMP, PCX, TGA, PNG, TIFF.
const std::vector<TPictureWriter>& PictureWriters();
// The writer of an extension (any case, dot optional); null when none.
const TPictureWriter* FindPictureWriter(std::string_view extension);
// Saves picture through writer, first at 24 bits when the writer does not hold its
// depth. A failure leaves an existing file as it was; throws the codec's error, or
// EInvalidGraphic for an empty picture.
void SavePicture(const TPictureWriter& writer, const std::filesystem::path& file, const TBitmap& picture,
                 const TWriteOptions& options = {});
// The same for a picture not needed afterwards: a writer that can spends it, so the
// picture and the encoder's own buffers are never both whole in memory. picture is left
// empty or as it was.
void SavePicture(const TPictureWriter& writer, const std::filesystem::path& file, TBitmap&& picture,
                 const TWriteOptions& options = {});

}  // namespace kelvra
