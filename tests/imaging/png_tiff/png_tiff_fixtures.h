// Small PNG and TIFF files made in the tests with libpng and libtiff directly, so each
// case states exactly which chunks, tags and codecs its file carries.
#pragma once

#include <png.h>
#include <tiffio.h>

#include <functional>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/dib_graphic.h"
#include "imaging/stream.h"

namespace kelvra::test {

using Bytes = std::vector<uint8_t>;

// ---- Pictures written by our writers ---------------------------------------------

// A picture of each format filled with a pattern that uses every bit of its rows.
inline TDibGraphic& Fill(TDibGraphic& picture) {
  // The value v = 7x + 13y varies along rows and columns. True colour uses v·0x010203 + y masked
  // to 24 bits (x=1, y=0 → 0x070E15). Other formats use v modulo 2^bits, so every index value
  // occurs.
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const int v = x * 7 + y * 13;
      if (picture.ImageFormat() == dfTrueColor)
        picture.SetPixel(x, y, static_cast<uint32_t>(v * 0x010203 + y) & 0xFFFFFF);
      else
        picture.SetPixelIndex(x, y, v % (1 << DibFormatBits(picture.ImageFormat())));
    }
  // Returned so a call can be chained into Save or a constructor.
  return picture;
}

// The picture as its class writes it.
inline Bytes Save(TDibGraphic& picture) {
  // Copied out of the memory stream so the result outlives it.
  TMemoryStream out;
  picture.SaveToStream(out);
  const auto bytes = out.Bytes();
  return Bytes(bytes.begin(), bytes.end());
}

// ---- PNG ----------------------------------------------------------------------------

struct PngLayout {
  // Defaults give a 1 × 1 8-bit grey image with no optional chunks.
  uint32_t width = 1, height = 1;
  int bitDepth = 8, colorType = PNG_COLOR_TYPE_GRAY;
  bool interlaced = false;
  Bytes pixels;  // packed rows as the file stores them, height x row bytes
  std::vector<png_color> palette;
  Bytes trnsAlpha;                      // palette files
  std::optional<png_color_16> trnsColor;  // grey and RGB files
  std::optional<png_color_16> background;
  std::optional<png_uint_32> pelsPerMeter;
  std::optional<double> gamma;  // gAMA
};

// libpng's write callback: the io pointer is the Bytes vector that MakePng passes, and each block
// is appended to it.
inline void PngWriteBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Nothing to flush when writing to memory.
inline void PngFlush(png_structp) {}
// Jumps back to the setjmp in MakePng; the libpng message is dropped.
inline void PngFixtureError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

inline Bytes MakePng(const PngLayout& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFixtureError, nullptr);
  png_infop info = png_create_info_struct(png);
  // The row length comes from the pixel bytes, so the caller must pack exactly height rows.
  const size_t rowBytes = s.pixels.size() / s.height;
  std::vector<png_bytep> rows(s.height);
  // libpng takes non-const row pointers; the rows are only read here.
  for (uint32_t y = 0; y < s.height; ++y) rows[y] = const_cast<png_bytep>(s.pixels.data() + y * rowBytes);
  // Any libpng error after this point lands here, frees both structs and becomes a C++ exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("fixture PNG could not be made");
  }
  png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  // One tRNS call carries both the palette alphas and the single transparent colour. Whichever is
  // absent is passed as a null pointer.
  if (!s.trnsAlpha.empty() || s.trnsColor) {
    png_color_16 color = s.trnsColor.value_or(png_color_16{});
    png_set_tRNS(png, info, s.trnsAlpha.empty() ? nullptr : s.trnsAlpha.data(), static_cast<int>(s.trnsAlpha.size()),
                 s.trnsColor ? &color : nullptr);
  }
  if (s.background) {
    png_color_16 b = *s.background;
    png_set_bKGD(png, info, &b);
  }
  if (s.gamma) png_set_gAMA(png, info, *s.gamma);
  // The same density on both axes, in pixels per metre.
  if (s.pelsPerMeter) png_set_pHYs(png, info, *s.pelsPerMeter, *s.pelsPerMeter, PNG_RESOLUTION_METER);
  // Info chunks first, then the IDAT data, then IEND: libpng requires this order.
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The chunks of a PNG file: type and data.
struct PngChunk {
  std::string type;
  Bytes data;
};

inline uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Chunks start after the 8-byte signature and each takes 12 bytes plus its data (IHDR at 8 with 13
// data bytes ends at 33). A chunk cut short ends the scan; CRCs are not checked.
inline std::vector<PngChunk> PngChunks(const Bytes& file) {
  std::vector<PngChunk> chunks;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndian32(&file[at]);
    if (at + 12 + length > file.size()) break;
    chunks.push_back({std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                      Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

// Returns a copy of the first chunk of that type, or nothing.
inline std::optional<PngChunk> FindChunk(const Bytes& file, const std::string& type) {
  for (auto& c : PngChunks(file))
    if (c.type == type) return c;
  return std::nullopt;
}

// ---- TIFF ---------------------------------------------------------------------------

struct TiffPage {
  uint32_t width = 1, height = 1;
  uint16_t bits = 8, samples = 1;
  // An empty optional writes no Photometric tag at all.
  std::optional<uint16_t> photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t compression = COMPRESSION_NONE;
  uint32_t t4Options = 0;
  uint32_t rowsPerStrip = 0;  // 0: libtiff's default
  uint32_t tile = 0;          // tile side when tiled (multiple of 16)
  uint16_t planar = PLANARCONFIG_CONTIG;
  Bytes pixels;  // contiguous rows as libtiff takes them (per plane for separate planes)
  std::vector<uint16_t> red, green, blue;  // colour map
  std::optional<float> xResolution, yResolution;
  std::optional<uint16_t> resolutionUnit;
  // false leaves out BitsPerSample.
  bool writeBits = true;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::function<void(TIFF*)> tags;  // further tags
};

// The thandle_t handed to libtiff is the TMemoryStream itself; these callbacks route libtiff's I/O
// to it.
inline tmsize_t TiffFixtureRead(thandle_t h, void* b, tmsize_t n) {
  return static_cast<tmsize_t>(static_cast<TMemoryStream*>(h)->Read(b, static_cast<size_t>(n)));
}
inline tmsize_t TiffFixtureWrite(thandle_t h, void* b, tmsize_t n) {
  return static_cast<tmsize_t>(static_cast<TMemoryStream*>(h)->Write(b, static_cast<size_t>(n)));
}
inline toff_t TiffFixtureSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TMemoryStream*>(h);
  const TSeekOrigin origin =
      whence == SEEK_SET ? TSeekOrigin::soBeginning : whence == SEEK_CUR ? TSeekOrigin::soCurrent : TSeekOrigin::soEnd;
  return s->Seek(static_cast<int64_t>(off), origin);
}
inline int TiffFixtureClose(thandle_t) { return 0; }
inline toff_t TiffFixtureSize(thandle_t h) { return static_cast<TMemoryStream*>(h)->Size(); }
// Returning 0 refuses mapping, so libtiff reads through the read callback.
inline int TiffFixtureMap(thandle_t, void**, toff_t*) { return 0; }
inline void TiffFixtureUnmap(thandle_t, void*, toff_t) {}

// Clearing the handlers mutes libtiff's messages for the whole process, not just this file.
inline TIFF* OpenTiffFixture(TMemoryStream& stream, const char* mode) {
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  return TIFFClientOpen("fixture", mode, &stream, TiffFixtureRead, TiffFixtureWrite, TiffFixtureSeek,
                        TiffFixtureClose, TiffFixtureSize, TiffFixtureMap, TiffFixtureUnmap);
}

// Each page's tags are set, its data written, and then TIFFWriteDirectory closes it and starts the
// next page.
inline Bytes MakeTiff(const std::vector<TiffPage>& pages) {
  TMemoryStream stream;
  TIFF* tif = OpenTiffFixture(stream, "w");
  if (!tif) throw std::runtime_error("fixture TIFF could not be opened");
  for (const TiffPage& p : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    if (p.writeBits) TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    if (p.compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, p.t4Options);
    if (p.compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    if (p.photometric) TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, *p.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
    if (!p.red.empty()) TIFFSetField(tif, TIFFTAG_COLORMAP, p.red.data(), p.green.data(), p.blue.data());
    if (p.xResolution) TIFFSetField(tif, TIFFTAG_XRESOLUTION, *p.xResolution);
    if (p.yResolution) TIFFSetField(tif, TIFFTAG_YRESOLUTION, *p.yResolution);
    if (p.resolutionUnit) TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, *p.resolutionUnit);
    if (p.sampleFormat != SAMPLEFORMAT_UINT) TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, p.sampleFormat);
    // Extra tags go in after the standard ones and before any data is written.
    if (p.tags) p.tags(tif);
    // With separate planes, pixels holds all of plane 0's rows, then plane 1's, and so on.
    const size_t planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
    const size_t rowBytes = p.pixels.size() / p.height / planes;
    if (p.tile) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
      const size_t pixelBits = size_t{p.bits} * p.samples;
      // Bytes per tile row, rounded up: a 16-pixel tile of 1-bit single samples needs 2.
      const size_t tileRowBytes = (p.tile * pixelBits + 7) / 8;
      Bytes tile(static_cast<size_t>(TIFFTileSize(tif)));
      for (uint32_t ty = 0; ty < p.height; ty += p.tile)
        for (uint32_t tx = 0; tx < p.width; tx += p.tile) {
          // Cleared for each tile, so the parts past the right or bottom edge are written as
          // zeros.
          std::fill(tile.begin(), tile.end(), 0);
          // Byte offset of the tile's first column within a row: tx = 16 at 24 bits per pixel is
          // 48.
          const size_t from = tx * pixelBits / 8;
          for (uint32_t y = ty; y < std::min(p.height, ty + p.tile); ++y)
            std::memcpy(&tile[(y - ty) * tileRowBytes], &p.pixels[y * rowBytes + from],
                        std::min(tileRowBytes, rowBytes - from));
          TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, 0), tile.data(), static_cast<tmsize_t>(tile.size()));
        }
    } else {
      if (p.rowsPerStrip) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
      for (size_t plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < p.height; ++y) {
          // Row y of plane p starts at (p·height + y) row lengths into pixels.
          Bytes row(p.pixels.begin() + (plane * p.height + y) * rowBytes,
                    p.pixels.begin() + (plane * p.height + y + 1) * rowBytes);
          // The plane number is passed as the sample index; a negative return ends the fixture
          // with an exception.
          if (TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(plane)) < 0)
            throw std::runtime_error("fixture TIFF row could not be written");
        }
    }
    TIFFWriteDirectory(tif);
  }
  // Closing flushes what libtiff still holds, so the bytes are taken only afterwards.
  TIFFClose(tif);
  const auto bytes = stream.Bytes();
  return Bytes(bytes.begin(), bytes.end());
}

// Reads one tag of the first page of a TIFF with libtiff.
struct TiffTags {
  uint16_t compression = 0, photometric = 0, bits = 0, samples = 0, planar = 0, unit = 0;
  uint32_t rowsPerStrip = 0, t4Options = 0, width = 0, height = 0;
  float xResolution = 0, yResolution = 0;
  std::string software, dateTime;
  std::vector<uint16_t> red, green, blue;
  Bytes firstRow;  // decoded
};

// Reads a fixed set of tags and the first decoded row from the given page, page 0 by default.
inline TiffTags ReadTiffTags(const Bytes& file, int page = 0) {
  TMemoryStream stream(file);
  TIFF* tif = OpenTiffFixture(stream, "r");
  if (!tif) throw std::runtime_error("TIFF did not open");
  TiffTags t;
  TIFFSetDirectory(tif, static_cast<tdir_t>(page));
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
  TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &t.planar);
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &t.unit);
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
  // Group 3 options are asked for only in fax files.
  if (t.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &t.t4Options);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &t.xResolution);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &t.yResolution);
  // The strings point into libtiff's storage and are copied into std::string before TIFFClose.
  const char* text = nullptr;
  if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &text) == 1) t.software = text;
  if (TIFFGetField(tif, TIFFTAG_DATETIME, &text) == 1) t.dateTime = text;
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) == 1) {
    // A colour map has 2^bits entries per channel: 16 for 4-bit data.
    const size_t n = size_t{1} << t.bits;
    t.red.assign(r, r + n);
    t.green.assign(g, g + n);
    t.blue.assign(b, b + n);
  }
  // The buffer is sized from libtiff's row size. It is emptied if row 0 cannot be read, so callers
  // can tell a failed read from data.
  t.firstRow.resize(TIFFScanlineSize(tif));
  if (TIFFReadScanline(tif, t.firstRow.data(), 0, 0) < 0) t.firstRow.clear();
  TIFFClose(tif);
  return t;
}

}  // namespace kelvra::test
