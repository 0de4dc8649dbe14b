/*
 * Registers the BMP, PCX, TGA, GIF, PSD and icon readers with imglib, each as a probe on the first
 * bytes, a decoder from memory, a header-only measure and a file loader. Probes look at fixed
 * header fields, because TGA and packed DIBs have no signature. Header reads report depth through
 * KeptOr24, so 16, 24 and 32 bits all show as 24. Saving picks TBmpGraphic, TPcxGraphic or
 * TTgaGraphic by the codec layer's extension table.
 */
#include "imaging/codecs/codec_registry.h"

#include <filesystem>
#include <fstream>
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

// A bitmap file, or a packed DIB as the clipboard holds it (a Windows info header first).
bool ProbeBmp(const uint8_t* d, size_t n) {
  // "BA" is the OS/2 bitmap array mark, which the codec layer's header reader also accepts.
  if (n >= 2 && d[0] == 'B' && (d[1] == 'M' || d[1] == 'A')) return true;
  if (n < 16) return false;
  // A packed DIB starts with its info header: size at 0, planes at 12, bits per pixel at 14.
  const uint32_t size = GetLE32(d);
  const int bits = GetLE16(d + 14);
  return (size == 40 || size == 52 || size == 56 || size == 108 || size == 124) && GetLE16(d + 12) == 1 &&
         (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

bool ProbePcx(const uint8_t* d, size_t n) {
  // Byte 0 is the maker mark and byte 2 the encoding; the version in byte 1 may be at most 5 and
  // not 4.
  return n >= 128 && d[0] == 10 && d[2] == 1 && d[1] != 4 && d[1] <= 5;
}

// TGA has no signature: the header fields must make sense together.
bool ProbeTga(const uint8_t* d, size_t n) {
  // Byte 1 is the colour map type, only 0 or 1.
  if (n < 18 || d[1] > 1) return false;
  const uint8_t type = d[2], bits = d[16], entry = d[7];
  const bool indexOrGrey = type == 1 || type == 9 || type == 3 || type == 11;
  const bool deep = type == 2 || type == 10;
  if (!(indexOrGrey && (bits == 8 || bits == 16)) && !(deep && (bits == 16 || bits == 24 || bits == 32)))
    return false;
  // Colour-mapped types (1 and 9) need a map present and a map entry size the readers know.
  if ((type == 1 || type == 9) && (d[1] != 1 || (entry != 15 && entry != 16 && entry != 24 && entry != 32)))
    return false;
  // Width at 12 and height at 14 must both be nonzero.
  return GetLE16(d + 12) > 0 && GetLE16(d + 14) > 0;
}

bool ProbeGif(const uint8_t* d, size_t n) {
  // OR with 0x20 folds upper to lower case, so "GIF" and "gif" both pass; the version letter in
  // byte 5 is not checked.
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
  // The first entry's image offset sits at 18 and must lie past the 6-byte directory and its
  // 16-byte entries. Example: one entry needs an offset from 22 up to n - 1.
  return count > 0 && offset >= 6 + 16 * count && offset < n;
}

// Depth of a header-only read: below 16 kept, else 24.
int KeptOr24(int bits) { return bits < 16 ? bits : 24; }

// The first 14 + 40 bytes; odd headers (top-down, tiny, huge, 1 bit, 15/16 and 32
// bits, no "BM" file header...) are measured by reading the whole file.
ImgHeader BmpHeader(const std::string& path, const ImgReadOptions&) {
  uint8_t head[54] = {};
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // A short file leaves head zero-filled, so complete is false and the slow path below measures
  // it.
  const bool complete = in.gcount() == static_cast<std::streamsize>(sizeof head);
  const int32_t width = static_cast<int32_t>(GetLE32(head + 18));
  const int32_t height = static_cast<int32_t>(GetLE32(head + 22));
  const int planes = GetLE16(head + 26), bits = GetLE16(head + 28);
  // Planes above 1 multiply the depth, e.g. 4 planes of 1 bit give 4.
  const int depth = planes > 1 ? bits * planes : bits;
  const bool fileHeader = complete && head[0] == 'B' && head[1] == 'M';
  // Example: a 1-bit file has depth 1, and 1 % 4 is not 0, so it is fully decoded; a negative
  // (top-down) height fails height < 2 the same way.
  if (!fileHeader || width < 2 || height < 2 || width > 65535 || height > 65535 || depth % 4 != 0) {
    TBmpGraphic bmp;
    bmp.LoadFromFile(std::filesystem::path(path));
    // The slow path decodes the whole picture, the fallback included, only to read its size and
    // stored depth.
    return {bmp.Width(), bmp.Height(), KeptOr24(bmp.Store().BitsPerPixel)};
  }
  return {width, height, KeptOr24(depth)};
}

template <typename Graphic>
ImgHeader CodecHeader(const std::string& path, const ImgReadOptions&) {
  Graphic picture;
  picture.ReadHeaderInfo(std::filesystem::path(path));
  // Example: a 32-bit TGA header reports 32, given as 24; an 8-bit PCX stays 8.
  return {picture.HeaderWidth(), picture.HeaderHeight(), KeptOr24(picture.HeaderBitsPerPixel())};
}

ImgHeader PsdHeader(const std::string& path, const ImgReadOptions&) {
  TFileStream stream(std::filesystem::path(path), TFileMode::fmOpenRead);
  TPSDGraphic psd;
  psd.HeaderOnly = true;
  psd.LoadFromStream(stream);
  return {static_cast<int32_t>(psd.Info().Width), static_cast<int32_t>(psd.Info().Height),
          KeptOr24(psd.Info().BitsPerPixel)};
}

// Depths 2 and 3 count as 4, above 4 as 8.
ImgHeader GifHeader(const std::string& path, const ImgReadOptions&) {
  TFileStream stream(std::filesystem::path(path), TFileMode::fmOpenRead);
  TGIFGraphic gif;
  gif.HeaderOnly = true;
  gif.LoadFromStream(stream);
  const int bits = gif.Info().BitsPerPixel;
  // Example: 3 bits become 4, 6 bits become 8.
  return {static_cast<int32_t>(gif.Info().Width), static_cast<int32_t>(gif.Info().Height),
          bits <= 1 ? 1 : bits <= 4 ? 4 : 8};
}

template <typename Graphic>
ImgLoaded LoadFile(const std::string& path, const ImgReadOptions&) {
  Graphic picture;
  picture.LoadFromFile(std::filesystem::path(path));
  ImgLoaded loaded;
  // The pixel store moves out of the picture, which is destroyed on return.
  loaded.Pixels = picture.TakeStore();
  return loaded;
}

template <typename Graphic>
ImgLoaded LoadStream(const std::string& path, const ImgReadOptions&) {
  TFileStream stream(std::filesystem::path(path), TFileMode::fmOpenRead);
  Graphic picture;
  picture.LoadFromStream(stream);
  ImgLoaded loaded;
  loaded.Pixels = picture.TakeStore();
  return loaded;
}

template <typename Graphic>
PixelStore Decode(const uint8_t* data, size_t size, int) {
  Graphic picture;
  // A view over the caller's bytes; the decoder reads from its start.
  TMemoryStream in = TMemoryStream::View({data, size});
  picture.LoadFromStream(in);
  // A GIF may end before its first image.
  if (picture.Empty()) throw EInvalidGraphic("The file holds no pictures");
  return picture.TakeStore();
}

std::unique_ptr<TDibGraphic> GraphicFor(std::string_view formatName) {
  // Only one leading dot is stripped, so ".bmp" and "bmp" both become "File.bmp".
  if (!formatName.empty() && formatName.front() == '.') formatName.remove_prefix(1);
  int ft = -1;
  const std::string name = "File." + std::string(formatName);
  if (gbm_guess_filetype(name, &ft) != GBM_ERR_OK) throw EGbmError(std::string(kGbmGuessFailed));
  switch (ft) {
    case GBM_FT_BMP: return std::make_unique<TBmpGraphic>();
    case GBM_FT_PCX: return std::make_unique<TPcxGraphic>();
    // The codec layer knows only three types, so anything other than BMP and PCX here is TGA.
    default: return std::make_unique<TTgaGraphic>();
  }
}

}  // namespace

std::vector<ImgReader> CodecReaders() {
  // Each entry lists its name, extensions, probe, an unused slot, the memory decoder, the header
  // reader and the file loader.
  return {
      {"BMP", {"BMP", "VGA", "BGA", "RLE", "DIB", "RL4", "RL8"}, ProbeBmp, nullptr, Decode<TBmpGraphic>, BmpHeader,
       LoadFile<TBmpGraphic>},
      {"PCX", {"PCX", "PCC"}, ProbePcx, nullptr, Decode<TPcxGraphic>, CodecHeader<TPcxGraphic>, LoadFile<TPcxGraphic>},
      {"TGA", {"TGA", "VST", "AFI"}, ProbeTga, nullptr, Decode<TTgaGraphic>, CodecHeader<TTgaGraphic>,
       LoadFile<TTgaGraphic>},
      {"GIF", {"GIF"}, ProbeGif, nullptr, Decode<TGIFGraphic>, GifHeader, LoadStream<TGIFGraphic>},
      {"PSD", {"PSD", "PDD"}, ProbePsd, nullptr, Decode<TPSDGraphic>, PsdHeader, LoadStream<TPSDGraphic>},
      // Icons are measured and decoded through a handle.
      {"ICO", {"ICO", "ICON"}, ProbeIco, nullptr, Decode<TIconGraphic>, nullptr, nullptr},
  };
}

int RegisterCodecReaders() {
  int ok = 1;
  // Every reader is offered even after one is refused; ok stays 1 only when each call returned
  // nonzero.
  for (ImgReader& reader : CodecReaders()) ok &= ImgRegisterReader(std::move(reader)) != 0 ? 1 : 0;
  return ok;
}

void SavePictureFile(const std::filesystem::path& path, const TDibGraphic& picture, std::string_view formatName) {
  auto graphic = GraphicFor(formatName);
  // The picture is copied into the format's class first, so saving follows that class's
  // SaveToStream.
  graphic->Assign(&picture);
  graphic->SaveToFile(path);
}

void SavePictureFile(const std::filesystem::path& path, const TBitmap& bitmap, std::string_view formatName) {
  auto graphic = GraphicFor(formatName);
  graphic->Assign(bitmap);
  graphic->SaveToFile(path);
}

}  // namespace kelvra
