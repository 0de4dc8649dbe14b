#include "imaging/tiff/tiff_graphic.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <span>
#include <vector>

#include "imaging/codecs/codec_graphic.h"
#include "imaging/image_transform.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

// imglib's limit on a side.
constexpr uint32_t kMaxSide = uint32_t{1} << 20;
// A file never holds more directories than this for us; libtiff itself stops at loops.
constexpr int kMaxPages = 65535;

constexpr const char* kSoftware = "Corvane Image Library";

[[noreturn]] void RaiseStep(const std::string& step) { throw ETiffError("ETiffError " + step); }

[[noreturn]] void RaiseTag(const char* step, uint32_t tag) { RaiseStep(step + std::to_string(tag)); }

struct KindInfo {
  const char* name;
  uint16_t tag;
  uint32_t rowsPerStrip;
};

constexpr KindInfo kKinds[] = {
    {"None", COMPRESSION_NONE, 16},
    {"Packbits", COMPRESSION_PACKBITS, 16},
    {"Fax Group 3, 1D", COMPRESSION_CCITTFAX3, 256},
    {"Fax Group 3, 2D", COMPRESSION_CCITTFAX3, 256},
    {"Fax Group 4", COMPRESSION_CCITTFAX4, 256},
    {"ZLib", COMPRESSION_DEFLATE, 16},
    {"JPEG", COMPRESSION_JPEG, 8},
    {"ZLib Adobe", COMPRESSION_ADOBE_DEFLATE, 16},
};

bool KindAllowed(int kind, TDibFormat format) {
  switch (kind) {
    case tcNone:
    case tcPackbits:
    case tcZLib:
    case tcZLibAdobe: return true;
    case tcFaxGroup3_1D:
    case tcFaxGroup3_2D:
    case tcFaxGroup4: return format == dfBlackWhite;
    default: return false;
  }
}

void CheckKind(int kind, TDibFormat format) {
  if (!KindAllowed(kind, format))
    throw ECorvaneError(
        FormatCorvaneMessage(kTiffCompressionNotSupported, {TiffCompressionKindName(kind), DibFormatName(format)}));
}

bool IsFaxTag(int tag) {
  return tag == COMPRESSION_CCITTRLE || tag == COMPRESSION_CCITTFAX3 || tag == COMPRESSION_CCITTFAX4 ||
         tag == COMPRESSION_CCITTRLEW;
}

// libtiff reports through these; nothing reaches stderr, and nothing is thrown across
// libtiff's frames: every libtiff failure comes back as a return value.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void SilenceLibtiff() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// What libtiff's client hooks see: the stream, and its bytes when they are all in
// memory, which libtiff then reads in place as if mapped.
struct TiffClient {
  TStream* stream = nullptr;
  std::span<const uint8_t> bytes;
};

TStream& StreamOf(thandle_t handle) { return *static_cast<TiffClient*>(handle)->stream; }

tmsize_t ClientRead(thandle_t handle, void* buffer, tmsize_t size) {
  try {
    return size < 0 ? -1 : static_cast<tmsize_t>(StreamOf(handle).Read(buffer, static_cast<size_t>(size)));
  } catch (...) {
    return -1;
  }
}

tmsize_t ClientWrite(thandle_t handle, void* buffer, tmsize_t size) {
  try {
    return size < 0 ? -1 : static_cast<tmsize_t>(StreamOf(handle).Write(buffer, static_cast<size_t>(size)));
  } catch (...) {
    return -1;
  }
}

toff_t ClientSeek(thandle_t handle, toff_t offset, int whence) {
  try {
    TStream& stream = StreamOf(handle);
    switch (whence) {
      case SEEK_SET:
        if (offset > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
        return stream.Seek(static_cast<int64_t>(offset), TSeekOrigin::soBeginning);
      case SEEK_CUR: return stream.Seek(static_cast<int64_t>(offset), TSeekOrigin::soCurrent);
      case SEEK_END: return stream.Seek(static_cast<int64_t>(offset), TSeekOrigin::soEnd);
      default: return static_cast<toff_t>(-1);
    }
  } catch (...) {
    return static_cast<toff_t>(-1);
  }
}

int ClientClose(thandle_t) { return 0; }

toff_t ClientSize(thandle_t handle) {
  try {
    return StreamOf(handle).Size();
  } catch (...) {
    return 0;
  }
}

int ClientMap(thandle_t handle, void** base, toff_t* size) {
  const auto& bytes = static_cast<TiffClient*>(handle)->bytes;
  if (bytes.empty()) return 0;
  *base = const_cast<uint8_t*>(bytes.data());
  *size = bytes.size();
  return 1;
}

void ClientUnmap(thandle_t, void*, toff_t) {}

// An open libtiff handle on a stream; closed (and, when writing, flushed) on every exit.
// A memory stream opened for reading is read in place.
class TiffFile {
 public:
  TiffFile(TStream& stream, const char* mode) {
    SilenceLibtiff();
    client_.stream = &stream;
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && mode[0] == 'r') client_.bytes = memory->Bytes();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixelBytes));
    tif_ = TIFFClientOpenExt("stream", mode, &client_, ClientRead, ClientWrite, ClientSeek, ClientClose, ClientSize,
                             ClientMap, ClientUnmap, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffFile() {
    if (tif_) TIFFClose(tif_);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* get() const { return tif_; }
  explicit operator bool() const { return tif_ != nullptr; }

 private:
  TiffClient client_;
  TIFF* tif_ = nullptr;
};

// The TIFF from the stream's position as bytes in memory: the stream itself when it is a
// memory stream at 0, else the rest copied into scratch (a TIFF's offsets count from its
// first byte).
TMemoryStream& InMemory(TStream& stream, TMemoryStream& scratch) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && memory->Position() == 0) return *memory;
  const uint64_t position = stream.Position(), size = stream.Size();
  std::vector<uint8_t> rest(size > position ? static_cast<size_t>(size - position) : 0);
  stream.ReadExact(rest.data(), rest.size());
  scratch = TMemoryStream(std::move(rest));
  return scratch;
}

// The tags of the current directory that decide how a page is read.
struct PageTags {
  uint32_t width = 0, length = 0;
  uint16_t bits = 0, photometric = 0, compression = 0, planar = 1;
  uint32_t t4Options = 0;
  bool fax = false;
  uint64_t scanline = 0;
  int samples = 1;  // scan-line bytes over width, rounded
  int depth = 0;    // bits x samples, at most 24
};

bool ReadSize(TIFF* tif, PageTags& t) {
  return TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.length) == 1;
}

// Everything after width and length; raises the steps of the design's texts.
void ReadDepthTags(TIFF* tif, PageTags& t) {
  if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression) != 1) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_COMPRESSION);
  t.fax = IsFaxTag(t.compression);
  if (t.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &t.t4Options);
  if (TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bits) != 1) {
    if (!t.fax) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_BITSPERSAMPLE);
    t.bits = 1;
  }
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric) != 1) t.photometric = 0;
  if (t.fax && t.photometric == PHOTOMETRIC_MINISBLACK) t.photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
  t.scanline = t.width ? TIFFScanlineSize64(tif) : 0;
  const int64_t samples = t.width ? Round(static_cast<double>(t.scanline) / t.width) : 0;
  t.samples = static_cast<int>(std::clamp<int64_t>(samples, 1, 65535));
  t.depth = static_cast<int>(std::min<int64_t>(int64_t{t.bits} * t.samples, 24));
  if (t.depth != 1 && t.depth != 4 && t.depth != 8 && t.depth != 24)
    RaiseStep("Unsupported bit count: " + std::to_string(t.depth));
}

uint16_t DpiOf(float value, uint16_t unit) {
  if (!std::isfinite(value)) return 0;
  const double dpi = unit == RESUNIT_INCH ? value : value * 2.54;
  return static_cast<uint16_t>(Clamp<int64_t>(Round(std::clamp(dpi, 0.0, 65535.0)), 0, 65535));
}

TPaletteRecord ReadColorMap(TIFF* tif, uint16_t bits) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (bits > 16 || TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green || !blue)
    RaiseTag("TIFFGetField3: Tag = ", TIFFTAG_COLORMAP);
  const size_t entries = size_t{1} << bits;
  bool eightBit = true;
  for (size_t i = 0; i < entries && eightBit; ++i) eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
  const auto level = [&](uint16_t v) { return static_cast<uint8_t>(eightBit ? v : v * 255 / 65535); };
  TPaletteRecord palette;
  palette.Count = static_cast<uint16_t>(std::min<size_t>(entries, TPaletteRecord::kMaxEntries));
  for (size_t i = 0; i < palette.Count; ++i)
    palette.Entries[i] = TRGBQuad{level(blue[i]), level(green[i]), level(red[i]), 0};
  return palette;
}

bool IsGrayFormat(TDibFormat format) { return format == dfBlackWhite || format == dfGray16 || format == dfGray256; }

// 1-bit pictures are written with black at 0 unless their palette puts the light
// entry first; then the rows already read as min-is-white.
bool LightFirst(const TPaletteRecord& palette) {
  if (palette.Count < 2) return false;
  const auto level = [](const TRGBQuad& q) { return 30 * q.Red + 60 * q.Green + 10 * q.Blue; };
  return level(palette.Entries[0]) > level(palette.Entries[1]);
}

std::string DateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return text;
}

}  // namespace

const char* TiffCompressionKindName(int kind) {
  return kind >= 0 && kind < static_cast<int>(std::size(kKinds)) ? kKinds[kind].name : "Unknown";
}

const char* TiffCompressionTagName(int tag) {
  switch (tag) {
    case COMPRESSION_NONE: return "None";
    case COMPRESSION_CCITTRLE: return "CCITT Huffman RLE";
    case COMPRESSION_CCITTFAX3: return "Fax Group 3";
    case COMPRESSION_CCITTFAX4: return "Fax Group 4";
    case COMPRESSION_LZW: return "LZW (unsupported)";
    case COMPRESSION_JPEG: return "JPEG";
    case COMPRESSION_ADOBE_DEFLATE: return "ZLib Adobe";
    case COMPRESSION_CCITTRLEW: return "CCITT Aligned RLE ";
    case COMPRESSION_PACKBITS: return "Packbits";
    case COMPRESSION_DEFLATE: return "Deflate";
    default: return "Unknown";
  }
}

int TiffKindOfTag(int tag, uint32_t t4Options) {
  switch (tag) {
    case COMPRESSION_NONE: return tcNone;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW: return tcFaxGroup3_1D;
    case COMPRESSION_CCITTFAX3: return (t4Options & GROUP3OPT_2DENCODING) ? tcFaxGroup3_2D : tcFaxGroup3_1D;
    case COMPRESSION_CCITTFAX4: return tcFaxGroup4;
    case COMPRESSION_JPEG: return tcJpeg;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return tcZLib;
    case COMPRESSION_PACKBITS: return tcPackbits;
    default: return -1;
  }
}

void TTiffGraphic::NewImage(int32_t width, int32_t height, TDibFormat format, const TPaletteRecord* palette,
                            uint16_t xDpi, uint16_t yDpi) {
  TDibGraphic::NewImage(width, height, format, palette, xDpi, yDpi);
  compression_ = format == dfBlackWhite ? tcFaxGroup4 : tcPackbits;
}

void TTiffGraphic::SetCompression(int kind) {
  CheckKind(kind, ImageFormat());
  compression_ = static_cast<uint8_t>(kind);
}

void TTiffGraphic::ReadImage(TStream& stream, int index) {
  TMemoryStream scratch;
  TiffFile file(InMemory(stream, scratch), "r");
  if (!file) RaiseStep("TIFFOpen");
  TIFF* tif = file.get();
  if (index < 1 || !TIFFSetDirectory(tif, static_cast<tdir_t>(index - 1))) RaiseStep("TIFFSetDirectory");

  PageTags t;
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) != 1) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_IMAGEWIDTH);
  if (TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.length) != 1) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_IMAGELENGTH);
  if (t.width == 0 || t.length == 0 || t.width > kMaxSide || t.length > kMaxSide)
    throw EPictureTooLarge("Picture size out of range: " + std::to_string(t.width) + " x " + std::to_string(t.length));
  ReadDepthTags(tif, t);

  const bool rgba = t.compression == COMPRESSION_JPEG || TIFFIsTiled(tif) ||
                    t.photometric == PHOTOMETRIC_SEPARATED || t.photometric == PHOTOMETRIC_YCBCR || t.bits > 8 ||
                    t.planar != PLANARCONFIG_CONTIG;
  // The RGBA reader's raster has four bytes a pixel, whatever the picture's format.
  if (rgba && uint64_t{t.width} * t.length * 4 > kMaxPixelBytes) throw EPictureTooLarge("Picture too large to read");

  TDibFormat format = dfTrueColor;
  TPaletteRecord palette;
  const bool minIsWhite = t.photometric == PHOTOMETRIC_MINISWHITE;
  if (t.photometric == PHOTOMETRIC_PALETTE) {
    // One bit through a colour map stays one bit, with the map's two colours.
    format = t.bits == 1 ? dfBlackWhite : t.bits < 5 ? dfColor16 : dfColor256;
    palette = ReadColorMap(tif, t.bits);
  } else if (t.photometric <= PHOTOMETRIC_MINISBLACK && (t.bits == 1 || t.bits == 4 || t.bits == 8)) {
    format = t.bits == 1 ? dfBlackWhite : t.bits == 4 ? dfGray16 : dfGray256;
  }

  const int kind = TiffKindOfTag(t.compression, t.t4Options);
  if (kind < 0 && t.compression != COMPRESSION_LZW)
    throw ETiffError(FormatCorvaneMessage(kTiffUnsupportedCompressionTag, {std::to_string(t.compression)}));
  // LZW and JPEG are read but never written: such pictures keep NewImage's kind.
  const bool writable = kind >= 0 && kind != tcJpeg;
  if (writable) CheckKind(kind, format);

  uint16_t unit = RESUNIT_INCH;
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float xRes = 0, yRes = 0;
  const uint16_t xDpi = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes) == 1 ? DpiOf(xRes, unit) : 0;
  const uint16_t yDpi = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes) == 1 ? DpiOf(yRes, unit) : 0;

  NewImage(static_cast<int32_t>(t.width), static_cast<int32_t>(t.length), format,
           t.photometric == PHOTOMETRIC_PALETTE ? &palette : nullptr, xDpi, yDpi);
  if (writable) SetCompression(kind);

  const int32_t width = Width(), height = Height();
  const size_t stride = RowStride();
  if (rgba) {
    std::vector<uint32_t> raster(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!TIFFReadRGBAImage(tif, t.width, t.length, raster.data(), 1)) RaiseStep("TIFFReadRGBAImage");
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* src = raster.data() + static_cast<size_t>(height - 1 - y) * width;
      if (format == dfTrueColor) {
        uint8_t* dst = ScanLine(y);
        for (int32_t x = 0; x < width; ++x, dst += 3) {
          dst[0] = static_cast<uint8_t>(TIFFGetB(src[x]));
          dst[1] = static_cast<uint8_t>(TIFFGetG(src[x]));
          dst[2] = static_cast<uint8_t>(TIFFGetR(src[x]));
        }
      } else {
        for (int32_t x = 0; x < width; ++x)
          SetPixel(x, y, (TIFFGetR(src[x]) << 16) | (TIFFGetG(src[x]) << 8) | TIFFGetB(src[x]));
      }
    }
    return;  // libtiff's RGBA reader has already applied min-is-white
  }

  const size_t copy = static_cast<size_t>(std::min<uint64_t>(t.scanline, stride));
  if (t.fax) {
    std::vector<uint8_t> line(static_cast<size_t>(t.scanline));
    for (int32_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) RaiseStep("TIFFReadScanline");
      std::memcpy(ScanLine(y), line.data(), copy);
    }
  } else {
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, t.length);
    const uint64_t stripBytes = uint64_t{rowsPerStrip} * t.scanline;
    if (stripBytes > kMaxPixelBytes) throw EPictureTooLarge("Strip too large");
    std::vector<uint8_t> strip(static_cast<size_t>(stripBytes));
    const int step = t.samples;
    // Colour rows of three or more samples go pixel by pixel; other rows are copied,
    // never more than a picture row holds.
    const bool perPixel =
        format == dfTrueColor && t.bits == 8 && step >= 3 && uint64_t(step) * t.width <= t.scanline;
    for (uint32_t row0 = 0; row0 < t.length; row0 += rowsPerStrip) {
      const uint32_t rows = std::min(rowsPerStrip, t.length - row0);
      const tmsize_t want = static_cast<tmsize_t>(uint64_t{rows} * t.scanline);
      if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row0, 0), strip.data(), want) < 0)
        RaiseStep("TIFFReadEncodedStrip");
      for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* src = strip.data() + r * t.scanline;
        uint8_t* dst = ScanLine(static_cast<int32_t>(row0 + r));
        if (!perPixel) {
          std::memcpy(dst, src, copy);
          continue;
        }
        for (int32_t x = 0; x < width; ++x, src += step, dst += 3) {
          dst[0] = src[2];
          dst[1] = src[1];
          dst[2] = src[0];
        }
      }
    }
  }
  if (minIsWhite && IsGrayFormat(format)) TNegativeTransform().Apply(*this);
}

int TTiffGraphic::GetImageCount(TStream& stream) {
  TMemoryStream scratch;
  TiffFile file(InMemory(stream, scratch), "r");
  if (!file) RaiseStep("TIFFOpen");
  if (!TIFFSetDirectory(file.get(), 0)) return 0;
  int count = 1;
  while (count < kMaxPages && TIFFReadDirectory(file.get())) ++count;
  return count;
}

void TTiffGraphic::ReadHeader(TStream& stream, int page) {
  header_ = TTiffHeader{};
  TMemoryStream scratch;
  TiffFile tiff(InMemory(stream, scratch), "r");
  PageTags t;
  if (!tiff || page < 1 || !TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(page - 1)) || !ReadSize(tiff.get(), t))
    return;
  header_.Width = t.width;
  header_.Height = t.length;
  ReadDepthTags(tiff.get(), t);
  header_.CompressionTag = t.compression;
  header_.BitsPerPixel = static_cast<uint16_t>(t.depth);
  header_.Kind = static_cast<uint8_t>(std::max(0, TiffKindOfTag(t.compression, t.t4Options)));
}

void TTiffGraphic::LoadTiffFile(const std::filesystem::path& file, int page) {
  const TStreamEmptier emptier(stream_);
  {
    TFileStream in(file, TFileMode::fmOpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.Size()));
    in.ReadExact(bytes.data(), bytes.size());
    stream_ = TMemoryStream(std::move(bytes));
  }
  ReadHeader(stream_, page == -1 ? 1 : page);
  if (page == -1) return;
  stream_.SetPosition(0);
  ReadImage(stream_, page);
}

void TTiffGraphic::SaveToStream(TStream& stream) {
  if (stream.Position() == 0) {
    Write(stream, false);
    return;
  }
  TMemoryStream scratch;
  Write(scratch, false);
  stream.WriteExact(scratch.Bytes());
}

void TTiffGraphic::AppendToStream(TStream& stream) {
  if (stream.Size() == 0) {
    SaveToStream(stream);
    return;
  }
  stream.SetPosition(0);
  Write(stream, true);
}

void TTiffGraphic::Write(TStream& stream, bool append) {
  const TDibFormat format = ImageFormat();
  if (!IsValidDibFormat(format)) throw ECorvaneError(std::string(kInvalidImageFormat));
  const int kind = compression_;
  CheckKind(kind, format);
  TiffFile file(stream, append ? "a" : "w");
  if (!file) RaiseStep("TIFFOpen");
  TIFF* tif = file.get();
  const auto setInt = [&](uint32_t tag, uint32_t value) {
    if (TIFFSetField(tif, tag, value) != 1) RaiseTag("TIFFSetIntField: Tag = ", tag);
  };
  const auto setFloat = [&](uint32_t tag, double value) {
    if (TIFFSetField(tif, tag, value) != 1) RaiseTag("TIFFSetFloatField: Tag = ", tag);
  };
  const auto setText = [&](uint32_t tag, const std::string& value) {
    if (TIFFSetField(tif, tag, value.c_str()) != 1) RaiseTag("TIFFSetField: Tag = ", tag);
  };
  const bool fax = kind == tcFaxGroup3_1D || kind == tcFaxGroup3_2D || kind == tcFaxGroup4;
  if (kind == tcFaxGroup3_1D || kind == tcFaxGroup3_2D) {
    setInt(TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    setInt(TIFFTAG_GROUP3OPTIONS, kind == tcFaxGroup3_2D ? GROUP3OPT_2DENCODING : 0);
  }
  setInt(TIFFTAG_ROWSPERSTRIP, kKinds[kind].rowsPerStrip);
  setInt(TIFFTAG_COMPRESSION, kKinds[kind].tag);
  setInt(TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  setText(TIFFTAG_SOFTWARE, kSoftware);
  setText(TIFFTAG_DATETIME, DateTimeNow());
  setInt(TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  setFloat(TIFFTAG_XRESOLUTION, XDensity());
  setFloat(TIFFTAG_YRESOLUTION, YDensity());
  setInt(TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width()));
  setInt(TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height()));

  const int bits = format == dfTrueColor ? 8 : DibFormatBits(format);
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  bool complement = false;
  if (format == dfBlackWhite) {
    const bool lightFirst = LightFirst(Palette());
    photometric = fax || lightFirst ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    complement = fax && !lightFirst;
  } else if (format == dfColor16 || format == dfColor256) {
    photometric = PHOTOMETRIC_PALETTE;
  } else if (format == dfTrueColor) {
    photometric = PHOTOMETRIC_RGB;
  }
  setInt(TIFFTAG_BITSPERSAMPLE, static_cast<uint32_t>(bits));
  setInt(TIFFTAG_SAMPLESPERPIXEL, format == dfTrueColor ? 3 : 1);
  setInt(TIFFTAG_PHOTOMETRIC, photometric);
  if (photometric == PHOTOMETRIC_PALETTE) {
    const size_t entries = size_t{1} << bits;
    std::vector<uint16_t> red(entries), green(entries), blue(entries);
    const auto used = Palette().Used();
    // x 257 so that 255 becomes 65535, full intensity on a 16-bit scale.
    for (size_t i = 0; i < std::min(entries, used.size()); ++i) {
      red[i] = static_cast<uint16_t>(used[i].Red * 257);
      green[i] = static_cast<uint16_t>(used[i].Green * 257);
      blue[i] = static_cast<uint16_t>(used[i].Blue * 257);
    }
    if (TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) != 1) RaiseStep("TIFFSetColormap");
  }

  std::vector<uint8_t> line(RowStride());
  for (int32_t y = 0; y < Height(); ++y) {
    std::memcpy(line.data(), ScanLine(y), line.size());
    if (complement) {
      for (uint8_t& b : line) b = static_cast<uint8_t>(~b);
    } else if (format == dfTrueColor) {
      for (size_t x = 0; x + 2 < static_cast<size_t>(Width()) * 3; x += 3) std::swap(line[x], line[x + 2]);
    }
    if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) RaiseStep("TIFFWriteScanline");
  }
  if (!TIFFFlush(tif)) RaiseStep("TIFFWriteDirectory");
}

}  // namespace kelvra
