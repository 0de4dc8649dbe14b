#include "imaging/tiff/tiff_reader.h"

#include "imaging/imglib/imglib.h"
#include "imaging/tiff/tiff_graphic.h"

namespace kelvra {

namespace {

bool ProbeTiff(const uint8_t* d, size_t n) {
  if (n < 4) return false;
  const bool little = d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0;
  const bool big = d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43);
  return little || big;
}

void Save(const std::filesystem::path& path, TTiffGraphic& tiff, std::optional<int> kind) {
  if (kind) tiff.SetCompression(*kind);
  tiff.SaveToFile(path);
}

}  // namespace

void RegisterTiffReader() {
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
  ImgRegisterReader(std::move(reader));
}

void SaveTiffFile(const std::filesystem::path& path, const TDibGraphic& picture, std::optional<int> kind) {
  TTiffGraphic tiff;
  tiff.Assign(&picture);
  Save(path, tiff, kind);
}

void SaveTiffFile(const std::filesystem::path& path, const TBitmap& bitmap, std::optional<int> kind) {
  TTiffGraphic tiff;
  tiff.Assign(bitmap);
  Save(path, tiff, kind);
}

}  // namespace kelvra
