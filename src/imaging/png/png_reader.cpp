/*
 * Builds the imglib entry for PNG from callbacks over TPngGraphic, and puts the icon decode and
 * the saves on the same class. Each callback makes its own TPngGraphic, sets the background it
 * flattens onto, then reads from a memory view or the file path.
 */
#include "imaging/png/png_reader.h"

#include <cstring>

#include "imaging/imglib/imglib.h"
#include "imaging/png/png_graphic.h"

namespace kelvra {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kWhite = 0xFFFFFF;

void Save(const std::filesystem::path& path, TPngGraphic& png, bool interlaced) {
  png.Interlaced = interlaced;
  // Level 1 maps to zlib level 5 in TPngGraphic.
  png.CompressionLevel = 1;
  png.SaveToFile(path);
}

}  // namespace

ImgReader PngReader() {
  ImgReader reader;
  reader.name = "PNG";
  reader.extensions = {"PNG"};
  reader.probe = [](const uint8_t* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
  };
  reader.decode = [](const uint8_t* data, size_t size, int) {
    TPngGraphic png;
    png.BackgroundColor = kWhite;
    // A view reads the caller's bytes in place, so data must stay valid until LoadFromStream
    // returns.
    TMemoryStream in = TMemoryStream::View({data, size});
    png.LoadFromStream(in);
    return png.TakeStore();
  };
  reader.header = [](const std::string& path, const ImgReadOptions&) {
    TPngGraphic png;
    png.LoadPngFile(std::filesystem::path(path), true);
    const auto& h = png.Header();
    // An 8-bit grey+alpha file is 8 bits; colour files report 24 or 48.
    const int bits = h.ColorType == 4 ? 8 : h.Bits;
    // Anything from 16 bits up is reported as 24: 16-bit RGB has Bits 48 and gives 24, 16-bit grey
    // gives 24 too, and 4-bit palette stays 4.
    return ImgHeader{static_cast<int32_t>(h.Width), static_cast<int32_t>(h.Height), bits < 16 ? bits : 24};
  };
  reader.load = [](const std::string& path, const ImgReadOptions& options) {
    TPngGraphic png;
    png.BackgroundColor = options.BackgroundColor;
    // The file's own bKGD is ignored here, so every load flattens onto the options' colour.
    png.IgnoreFileBackground = true;
    png.LoadPngFile(std::filesystem::path(path), false);
    ImgLoaded loaded;
    loaded.Pixels = png.TakeStore();
    return loaded;
  };
  return reader;
}

void RegisterPngReader() { ImgRegisterReader(PngReader()); }

PixelStore DecodeIconPng(std::span<const uint8_t> bytes) {
  TPngGraphic png;
  png.BackgroundColor = 0;
  png.IgnoreFileBackground = true;
  TMemoryStream in = TMemoryStream::View(bytes);
  png.LoadFromStream(in);
  TBitmap rows;
  png.AssignTo(rows);
  return rows.TakeStore();
}

void SavePngFile(const std::filesystem::path& path, const TDibGraphic& picture, bool interlaced) {
  TPngGraphic png;
  png.Assign(&picture);
  Save(path, png, interlaced);
}

void SavePngFile(const std::filesystem::path& path, const TBitmap& bitmap, bool interlaced) {
  TPngGraphic png;
  png.AssignKeepingGrey(bitmap);
  Save(path, png, interlaced);
}

}  // namespace kelvra
