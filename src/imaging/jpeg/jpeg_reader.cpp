#include "imaging/jpeg/jpeg_reader.h"

#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_codec.h"

namespace kelvra {

void RegisterJpegReader() {
  ImgReader reader;
  reader.name = "JPEG";
  reader.extensions = {"JPG", "JPEG"};
  reader.probe = [](const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  };
  reader.decode = [](const uint8_t* data, size_t size, int) {
    const std::span<const uint8_t> bytes(data, size);
    TJpegDecodeOptions options;
    options.Grayscale = ReadJpegHeaderBytes(bytes).Depth == 8;
    TBitmap bitmap;
    DecodeJpegBytes(bytes, options, bitmap);
    return bitmap.TakeStore();
  };
  ImgRegisterReader(std::move(reader));
}

}  // namespace kelvra
