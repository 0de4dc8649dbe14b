/*
 * Builds imglib's JPEG reader. Its probe checks for FF D8 FF, its memory decode works at full
 * scale, and its header call reports 8- or 24-bit depth. Its load decodes either the file or its
 * embedded thumbnail, at a reduced scale when asked. If the first decode returns false or throws
 * EJpegError, the load tries once more with a fresh TJPEGImage at full size, and any failure of
 * that second try ends the load.
 */
#include "imaging/jpeg/jpeg_reader.h"

#include <filesystem>
#include <stdexcept>

#include "imaging/jpeg/embedded_jpeg.h"
#include "imaging/jpeg/half_jpeg.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_image.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// The JPEG file itself, or its embedded thumbnail when asked for and present.
void LoadJpeg(TJPEGImage& jpeg, const std::string& path, bool embedded, bool& embeddedFound) {
  embeddedFound = false;
  // Without a thumbnail request, the picture is decoded straight from the file. Searching for a
  // thumbnail needs the whole file in memory.
  if (!embedded) {
    jpeg.OpenFile(fs::path(path));
    return;
  }
  jpeg.LoadFromFile(fs::path(path));
  // When no thumbnail is found, the file's own bytes stay loaded, and the main picture is decoded
  // from them.
  if (auto thumb = FindEmbeddedJpeg(jpeg.Data())) {
    std::vector<uint8_t> bytes(thumb->begin(), thumb->end());
    jpeg.LoadFromBytes(std::move(bytes));
    embeddedFound = true;
  }
}

ImgHeader JpegHeader(const std::string& path, const ImgReadOptions&) {
  const TJpegHeader h = ReadJpegHeaderFile(fs::path(path));
  // Depth 8 is reported as 8; every other depth is reported as 24.
  return {h.Width, h.Height, h.Depth == 8 ? 8 : 24};
}

ImgLoaded JpegLoad(const std::string& path, const ImgReadOptions& o) {
  ImgLoaded loaded;
  TJPEGImage jpeg;
  LoadJpeg(jpeg, path, o.Embedded, loaded.EmbeddedFound);
  const TJpegHeader header = jpeg.ReadJpegHeader();
  loaded.FileWidth = header.Width;
  loaded.FileHeight = header.Height;
  // With scaling off, Scale stays 0 and ReductionFactor keeps its default.
  if (o.ScaleJpeg) {
    const TScaleChoice c = ChooseJpegScale(header.Width, header.Height, o.AreaWidth, o.AreaHeight,
                                           o.HalfJpegThreshold);
    loaded.ReductionFactor = c.Factor;
    jpeg.Scale = c.Scale;
  }
  jpeg.PixelFormat8 = header.Depth == 8;
  jpeg.Grayscale = header.Depth == 8;
  TBitmap bitmap;
  TJpegDecodeReport report;
  bool done = false;
  try {
    // Only EJpegError is caught here; a progress abort returns false, and that also leads to the
    // full-size retry.
    done = jpeg.DecodeToBitmap(bitmap, o.Progress, jdNone, &report);
  } catch (const EJpegError&) {
    done = false;
  }
  if (!done) {
    // Once more at full size with a fresh decoder; its error is the load's error.
    TJPEGImage fresh;
    // Empty Data() means the picture was opened by path, so the path is opened again. Otherwise
    // the thumbnail's or the file's bytes are copied.
    if (jpeg.Data().empty())
      fresh.OpenFile(fs::path(path));
    else
      fresh.LoadFromBytes(std::vector<uint8_t>(jpeg.Data()));
    fresh.PixelFormat8 = jpeg.PixelFormat8;
    fresh.Grayscale = jpeg.Grayscale;
    // fresh keeps Scale 0, so the picture comes out unreduced.
    loaded.ReductionFactor = 1;
    // An EJpegError from this decode leaves the load unchanged; false (an abort) becomes a
    // runtime_error.
    if (!fresh.DecodeToBitmap(bitmap, o.Progress, jdNone, &report))
      throw std::runtime_error("JPEG decoding stopped");
  }
  loaded.Damaged = report.Damaged;
  loaded.Pixels = bitmap.TakeStore();
  return loaded;
}

}  // namespace

ImgReader JpegReader() {
  ImgReader reader;
  reader.name = "JPEG";
  reader.extensions = {"JPG", "JPEG", "JPE", "JFIF", "JFI"};
  reader.probe = [](const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  };
  // The int argument is ignored. The header is read first only to choose grey output for 8-bit
  // files.
  reader.decode = [](const uint8_t* data, size_t size, int) {
    const std::span<const uint8_t> bytes(data, size);
    TJpegDecodeOptions options;
    options.Grayscale = ReadJpegHeaderBytes(bytes).Depth == 8;
    TBitmap bitmap;
    DecodeJpegBytes(bytes, options, bitmap);
    return bitmap.TakeStore();
  };
  reader.header = JpegHeader;
  reader.load = JpegLoad;
  return reader;
}

void RegisterJpegReader() { ImgRegisterReader(JpegReader()); }

}  // namespace kelvra
