#include "imaging/tiff/tiff_reader.h"

#include "imaging/imglib/imglib.h"
#include "imaging/tiff/tiff_graphic.h"
#include "imaging/stream.h"

namespace kelvra {

namespace {

bool ProbeTiff(const uint8_t* d, size_t n) {
  if (n < 4) return false;
  const bool little = d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0;
  const bool big = d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43);
  return little || big;
}

// Compression tags of deflate: a file read without error stays with the own reader.
bool IsDeflateTag(int tag) { return tag == 32946 || tag == 8; }

// The first page's header. Files the own reader cannot take (a failed read, no size, 1
// bit black and white) and files of several pages are Paged: a handle decodes them, page by page.
ImgHeader TiffHeader(const std::string& path, const ImgReadOptions&) {
  // libtiff reads the directories from the file; the pictures' data is not read.
  TFileStream file(std::filesystem::path(path), TFileMode::fmOpenRead);
  TTiffGraphic tiff;
  bool failed = false;
  try {
    tiff.ReadHeader(file, 1);
  } catch (const std::exception&) {
    failed = true;
  }
  const TTiffHeader& h = tiff.Header();
  ImgHeader r;
  r.Width = static_cast<int32_t>(h.Width);
  r.Height = static_cast<int32_t>(h.Height);
  r.Depth = h.BitsPerPixel < 16 ? static_cast<int>(h.BitsPerPixel) : 24;
  // A 1-bit page with a colour map of its own is a picture in two colours, not a fax.
  const bool fax = h.BitsPerPixel < 2 && h.Photometric != 3;
  r.Paged = failed || h.Width == 0 || h.Height == 0 || fax;
  if (!failed && IsDeflateTag(h.CompressionTag)) r.Paged = false;
  if (!r.Paged) {
    try {
      file.SetPosition(0);
      r.Pages = tiff.GetImageCount(file);
      if (r.Pages > 1) r.Paged = true;
    } catch (const std::exception&) {
      r.Pages = 1;
    }
  }
  if (r.Width <= 0 || r.Height <= 0) r.Paged = true;
  return r;
}

void Save(const std::filesystem::path& path, TTiffGraphic& tiff, std::optional<int> kind) {
  if (kind) tiff.SetCompression(*kind);
  tiff.SaveToFile(path);
}

}  // namespace

ImgReader TiffReader() {
  ImgReader reader;
  reader.name = "TIFF";
  reader.extensions = {"TIF", "TIFF"};
  reader.probe = ProbeTiff;
  reader.pageCount = [](const uint8_t* data, size_t size) {
    TTiffGraphic tiff;
    TMemoryStream in = TMemoryStream::View({data, size});
    return tiff.GetImageCount(in);
  };
  reader.decode = [](const uint8_t* data, size_t size, int page) {
    TTiffGraphic tiff;
    TMemoryStream in = TMemoryStream::View({data, size});
    tiff.ReadImage(in, page);
    return tiff.TakeStore();
  };
  reader.header = TiffHeader;
  reader.load = [](const std::string& path, const ImgReadOptions&) {
    TTiffGraphic tiff;
    tiff.LoadTiffFile(std::filesystem::path(path), 1);
    ImgLoaded loaded;
    loaded.Pixels = tiff.TakeStore();
    return loaded;
  };
  return reader;
}

void RegisterTiffReader() { ImgRegisterReader(TiffReader()); }

void SaveTiffFile(const std::filesystem::path& path, const TDibGraphic& picture, std::optional<int> kind) {
  TTiffGraphic tiff;
  tiff.Assign(&picture);
  Save(path, tiff, kind);
}

void SaveTiffFile(const std::filesystem::path& path, const TBitmap& bitmap, std::optional<int> kind) {
  TTiffGraphic tiff;
  tiff.AssignKeepingGrey(bitmap);
  Save(path, tiff, kind);
}

}  // namespace kelvra
