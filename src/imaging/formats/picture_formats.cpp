/*
 * Keeps the format registry: the reader list is the codec readers followed by the JPEG, PNG, TIFF,
 * PCD and DCX readers, built once on first use, and the writer list maps extensions to save calls.
 * Lookups match a bare extension against each entry's list, or a reader's name. ReadPictureHeader
 * tries the reader's own header read before falling back to an imglib handle, which needs the
 * readers registered first. SavePicture widens a picture to 24 bits when the writer does not hold
 * its depth; the rvalue overload converts in place and hands the picture to SaveTaken where the
 * writer has one.
 */
#include "imaging/formats/picture_formats.h"

#include <algorithm>
#include <cctype>

#include "imaging/codecs/codec_registry.h"
#include "imaging/codecs/icon_graphic.h"
#include "imaging/dcx/dcx_reader.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/jpeg/jpeg_reader.h"
#include "imaging/pcd/pcd_reader.h"
#include "imaging/png/png_reader.h"
#include "imaging/tiff/tiff_reader.h"

namespace kelvra {
namespace {

// Drops one leading dot and folds the case, so ".Tif" gives "TIF" for readers and "tif" for
// writers; reader extension lists are compared in upper case, writer lists in lower case.
std::string Bare(std::string_view extension, bool upper) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string s(extension);
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
  }
  return s;
}

template <typename T>
bool Holds(const std::vector<T>& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

void SaveJpeg(const std::filesystem::path& file, const TBitmap& picture, const TWriteOptions& options) {
  SaveJpegFile(picture, file, options.Grey, options.JpegSetting, options.Progressive, options.Comment);
}

void SaveJpegTaken(const std::filesystem::path& file, TBitmap&& picture, const TWriteOptions& options) {
  SaveJpegFile(std::move(picture), file, options.Grey, options.JpegSetting, options.Progressive, options.Comment);
}

// A negative setting, such as the default -1, gives no kind, which leaves the choice to the TIFF
// writer.
std::optional<int> TiffKind(const TWriteOptions& options) {
  if (options.TiffCompression < 0) return std::nullopt;
  return options.TiffCompression;
}

// A pointer template parameter needs an array with static storage, which is why kBmp, kPcx and
// kTga are named arrays rather than literals.
template <const char* Format>
void SaveCodec(const std::filesystem::path& file, const TBitmap& picture, const TWriteOptions&) {
  SavePictureFile(file, picture, Format);
}
constexpr char kBmp[] = "BMP", kPcx[] = "PCX", kTga[] = "TGA";

}  // namespace

const std::vector<ImgReader>& PictureReaders() {
  // The lambda runs once, on the first call, so the icon PNG decoder is installed before any
  // reader can be used.
  static const std::vector<ImgReader> readers = [] {
    // Icons made by current tools hold PNG images; the codecs cannot reach libpng.
    SetIconPngDecoder(DecodeIconPng);
    std::vector<ImgReader> all = CodecReaders();
    // Codec readers come first, and FindPictureReader returns the first match, so an extension
    // claimed twice goes to the codec reader.
    for (ImgReader r : {JpegReader(), PngReader(), TiffReader(), PcdReader(), DcxReader()}) all.push_back(std::move(r));
    return all;
  }();
  return readers;
}

const ImgReader* FindPictureReader(std::string_view extension) {
  const std::string ext = Bare(extension, true);
  // An empty extension, or just ".", matches nothing.
  if (ext.empty()) return nullptr;
  for (const ImgReader& r : PictureReaders())
    if (Holds(r.extensions, ext)) return &r;
  return nullptr;
}

const ImgReader* FindPictureReaderByName(std::string_view name) {
  for (const ImgReader& r : PictureReaders())
    if (r.name == name) return &r;
  return nullptr;
}

void RegisterPictureReaders() {
  ImgInit();
  for (const ImgReader& r : PictureReaders()) ImgRegisterReader(r);
}

ImgHeader ReadPictureHeader(const ImgReader& reader, const std::string& path, const ImgReadOptions& options) {
  ImgHeader header;
  if (reader.header) {
    header = reader.header(path, options);
    // A Paged header falls through to imglib for the page count; any other header must carry a
    // positive size.
    if (!header.Paged) {
      if (header.Width <= 0 || header.Height <= 0) throw std::runtime_error("Invalid image format");
      return header;
    }
  }
  // Registering again restores the readers after an ImgShutdown, so the handle can be opened.
  RegisterPictureReaders();
  ImgHandle h = ImgOpenSolo(path);
  if (!h) throw std::runtime_error(ImgGetStatusText());
  int32_t pages = 1;
  ImgPageCount(h, pages);
  TImgInfo info;
  uint32_t flags = 0;
  ImgGetInfoStruct(h, info, flags);
  // A page count of 0, or one left at its default of 1, still reports one page.
  header.Pages = std::max(pages, 1);
  header.Width = info.Width;
  header.Height = info.Height;
  header.Depth = ImgDepth(info);
  return header;
}

const std::vector<TPictureWriter>& PictureWriters() {
  static const std::vector<TPictureWriter> writers = {
      // The encoder takes any depth (palettes through their colours).
      {"JPEG", {"jpg", "jpeg"}, true, true, {1, 4, 8, 24}, SaveJpeg, SaveJpegTaken},
      {"BMP", {"bmp"}, false, false, {1, 4, 8, 24}, SaveCodec<kBmp>},
      {"PCX", {"pcx"}, false, false, {1, 4, 8, 24}, SaveCodec<kPcx>},
      // TGA holds 8 or 24 bits: smaller palettes are written as true colour.
      {"TGA", {"tga"}, false, false, {8, 24}, SaveCodec<kTga>},
      {"PNG", {"png"}, false, true, {1, 4, 8, 24},
       [](const std::filesystem::path& f, const TBitmap& p, const TWriteOptions& o) { SavePngFile(f, p, o.Progressive); }},
      {"TIFF", {"tif", "tiff"}, false, false, {1, 4, 8, 24},
       [](const std::filesystem::path& f, const TBitmap& p, const TWriteOptions& o) { SaveTiffFile(f, p, TiffKind(o)); }},
  };
  return writers;
}

const TPictureWriter* FindPictureWriter(std::string_view extension) {
  const std::string ext = Bare(extension, false);
  if (ext.empty()) return nullptr;
  for (const TPictureWriter& w : PictureWriters())
    if (Holds(w.Extensions, ext)) return &w;
  return nullptr;
}

void SavePicture(const TPictureWriter& writer, const std::filesystem::path& file, const TBitmap& picture,
                 const TWriteOptions& options) {
  // Some codecs would write a file of no pixels.
  if (picture.Empty()) throw EInvalidGraphic("The picture is empty");
  // For example, a 4-bit picture sent to TGA ({8, 24}) misses this test and is copied to 24 bits
  // below.
  if (Holds(writer.Depths, picture.Store().BitsPerPixel)) {
    writer.Save(file, picture, options);
    return;
  }
  // The caller's picture is const, so the widening works on a copy, which SaveTaken may then
  // spend.
  TBitmap deep;
  deep.Assign(picture);
  deep.SetPixelFormat(pf24bit);
  if (writer.SaveTaken)
    writer.SaveTaken(file, std::move(deep), options);
  else
    writer.Save(file, deep, options);
}

void SavePicture(const TPictureWriter& writer, const std::filesystem::path& file, TBitmap&& picture,
                 const TWriteOptions& options) {
  if (picture.Empty()) throw EInvalidGraphic("The picture is empty");
  // Without SaveTaken, the const overload does the work and leaves the picture untouched.
  if (!writer.SaveTaken) return SavePicture(writer, file, static_cast<const TBitmap&>(picture), options);
  // Converts the caller's own picture in place, without the copy the const overload makes.
  if (!Holds(writer.Depths, picture.Store().BitsPerPixel)) picture.SetPixelFormat(pf24bit);
  writer.SaveTaken(file, std::move(picture), options);
}

}  // namespace kelvra
