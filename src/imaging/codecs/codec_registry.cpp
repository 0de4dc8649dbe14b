#include "imaging/codecs/codec_registry.h"

#include <memory>

#include "imaging/byte_order.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/gif_graphic.h"
#include "imaging/codecs/icon_graphic.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/psd_graphic.h"
#include "imaging/codecs/tga_graphic.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {

namespace {

bool ProbeBmp(const uint8_t* d, size_t n) {
  return n >= 2 && d[0] == 'B' && (d[1] == 'M' || d[1] == 'A');
}

bool ProbePcx(const uint8_t* d, size_t n) {
  return n >= 128 && d[0] == 10 && d[2] == 1 && d[1] != 4 && d[1] <= 5;
}

// TGA has no signature: the header fields must make sense together.
bool ProbeTga(const uint8_t* d, size_t n) {
  if (n < 18 || d[1] > 1) return false;
  const uint8_t type = d[2], bits = d[16];
  const bool eightBit = type == 1 || type == 9 || type == 3 || type == 11;
  const bool deep = type == 2 || type == 10;
  if (!(eightBit && bits == 8) && !(deep && (bits == 16 || bits == 24 || bits == 32))) return false;
  if ((type == 1 || type == 9) && (d[1] != 1 || d[7] != 24)) return false;
  return GetLE16(d + 12) > 0 && GetLE16(d + 14) > 0;
}

bool ProbeGif(const uint8_t* d, size_t n) {
  return n >= 6 && (d[0] | 0x20) == 'g' && (d[1] | 0x20) == 'i' && (d[2] | 0x20) == 'f' && d[3] == '8' &&
         (d[4] == '7' || d[4] == '9');
}

bool ProbePsd(const uint8_t* d, size_t n) {
  return n >= 26 && d[0] == '8' && d[1] == 'B' && d[2] == 'P' && d[3] == 'S' && d[4] == 0 && d[5] == 1;
}

// An icon directory with at least one entry whose image starts after the directory.
bool ProbeIco(const uint8_t* d, size_t n) {
  if (n < 22 || GetLE16(d) != 0 || GetLE16(d + 2) != 1) return false;
  const uint32_t count = GetLE16(d + 4), offset = GetLE32(d + 18);
  return count > 0 && offset >= 6 + 16 * count && offset < n;
}

template <typename Graphic>
PixelStore Decode(const uint8_t* data, size_t size, int) {
  Graphic picture;
  TMemoryStream in = TMemoryStream::View({data, size});
  picture.LoadFromStream(in);
  // A GIF may end before its first image.
  if (picture.Empty()) throw EInvalidGraphic("The file holds no pictures");
  return picture.TakeStore();
}

std::unique_ptr<TDibGraphic> GraphicFor(std::string_view formatName) {
  if (!formatName.empty() && formatName.front() == '.') formatName.remove_prefix(1);
  int ft = -1;
  const std::string name = "File." + std::string(formatName);
  if (gbm_guess_filetype(name, &ft) != GBM_ERR_OK) throw EGbmError(std::string(kGbmGuessFailed));
  switch (ft) {
    case GBM_FT_BMP: return std::make_unique<TBmpGraphic>();
    case GBM_FT_PCX: return std::make_unique<TPcxGraphic>();
    default: return std::make_unique<TTgaGraphic>();
  }
}

}  // namespace

int RegisterCodecReaders() {
  int ok = ImgRegisterReader({"BMP", {"BMP", "VGA", "BGA", "RLE", "DIB", "RL4", "RL8"}, ProbeBmp, nullptr,
                              Decode<TBmpGraphic>});
  ok &= ImgRegisterReader({"PCX", {"PCX", "PCC"}, ProbePcx, nullptr, Decode<TPcxGraphic>});
  ok &= ImgRegisterReader({"TGA", {"TGA", "VST", "AFI"}, ProbeTga, nullptr, Decode<TTgaGraphic>});
  ok &= ImgRegisterReader({"GIF", {"GIF"}, ProbeGif, nullptr, Decode<TGIFGraphic>});
  ok &= ImgRegisterReader({"PSD", {"PSD", "PDD"}, ProbePsd, nullptr, Decode<TPSDGraphic>});
  ok &= ImgRegisterReader({"ICO", {"ICO"}, ProbeIco, nullptr, Decode<TIconGraphic>});
  return ok;
}

void SavePictureFile(const std::filesystem::path& path, const TDibGraphic& picture, std::string_view formatName) {
  auto graphic = GraphicFor(formatName);
  graphic->Assign(&picture);
  graphic->SaveToFile(path);
}

void SavePictureFile(const std::filesystem::path& path, const TBitmap& bitmap, std::string_view formatName) {
  auto graphic = GraphicFor(formatName);
  graphic->Assign(bitmap);
  graphic->SaveToFile(path);
}

}  // namespace kelvra
