#include "imaging/png/png_graphic.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "imaging/codecs/codec_graphic.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

// imglib's limit on a side; libpng refuses larger headers with its own message.
constexpr png_uint_32 kMaxSide = png_uint_32{1} << 20;
// Deflate never packs more than 1032 bytes into one, so a file holding fewer bytes
// than the rows need over that is truncated: refused before the picture is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

[[noreturn]] void Raise(std::string_view text) { throw EPNGError(std::string(text)); }

// Shared by the C callbacks and the functions that call libpng. libpng errors leave
// through longjmp to the setjmp of the function that called libpng; those functions
// hold only trivially destructible locals, and the exception is thrown by the caller.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  TStream* stream = nullptr;
  bool writing = false;
  char message[256] = {};

  ~PngJob() {
    if (writing)
      png_destroy_write_struct(&png, info ? &info : nullptr);
    else if (png)
      png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }

  [[noreturn]] void Fail() const { Raise(message[0] ? message : "libpng error"); }
};

void OnError(png_structp png, png_const_charp text) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::strncpy(job->message, text ? text : "", sizeof job->message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  size_t got = 0;
  try {
    got = job->stream->Read(data, length);
  } catch (...) {
    got = 0;
  }
  if (got != length) png_error(png, kPngCutShort.data());
}

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  size_t put = 0;
  try {
    put = job->stream->Write(data, length);
  } catch (...) {
    put = 0;
  }
  if (put != length) png_error(png, "Write Error");
}

void FlushData(png_structp) {}

struct PngInfo {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
  bool hasBackground = false;
  png_color_16 background{};
  bool hasPhys = false;
  png_uint_32 xPpm = 0, yPpm = 0;
  int unit = 0;
};

// Chunks whose data libpng would hold in memory but we never use are skipped unread, so a
// hostile length costs no allocation; libpng only warns about overlong chunks.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0sRGB\0cHRM\0hIST\0tIME\0sBIT\0oFFs\0pCAL\0sCAL";

bool ReadInfo(PngJob& job, PngInfo& out) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_user_limits(job.png, kMaxSide, kMaxSide);
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 5);
  png_set_read_fn(job.png, &job, ReadData);
  png_set_sig_bytes(job.png, 8);
  png_read_info(job.png, job.info);
  png_get_IHDR(job.png, job.info, &out.width, &out.height, &out.bitDepth, &out.colorType, &out.interlace,
               &out.compression, &out.filter);
  png_color_16p background = nullptr;
  if (png_get_bKGD(job.png, job.info, &background) && background) {
    out.hasBackground = true;
    out.background = *background;
  }
  out.hasPhys = png_get_pHYs(job.png, job.info, &out.xPpm, &out.yPpm, &out.unit) != 0;
  return true;
}

// Transformations: 16 bits stripped to 8, BGR order, transparency flattened onto the
// background, interlace handling. The number of passes comes back in passes.
bool SetTransforms(PngJob& job, const PngInfo& in, bool trueColor, const png_color_16& background,
                   bool fileBackground, int& passes) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  if (in.bitDepth == 16) png_set_strip_16(job.png);
  if (trueColor) png_set_bgr(job.png);
  // Partly transparent pixels are blended in the stored values, as for files without a
  // gAMA chunk; otherwise libpng blends in linear light and a gamma-1.8 file differs.
  png_set_gamma(job.png, 1.0, 1.0);
  png_set_background(job.png, &background,
                     fileBackground ? PNG_BACKGROUND_GAMMA_FILE : PNG_BACKGROUND_GAMMA_SCREEN, fileBackground ? 1 : 0,
                     1.0);
  passes = in.interlace == PNG_INTERLACE_ADAM7 ? png_set_interlace_handling(job.png) : 1;
  png_read_update_info(job.png, job.info);
  return true;
}

bool GetPalette(PngJob& job, png_colorp& palette, int& count, bool& found) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  found = png_get_PLTE(job.png, job.info, &palette, &count) != 0;
  return true;
}

bool GetRowBytes(PngJob& job, size_t& rowBytes) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  rowBytes = png_get_rowbytes(job.png, job.info);
  return true;
}

bool ReadRows(PngJob& job, TDibGraphic& picture, int passes) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  const int32_t height = picture.Height();
  for (int pass = 0; pass < passes; ++pass)
    for (int32_t row = 0; row < height; ++row) png_read_row(job.png, picture.ScanLine(row), nullptr);
  png_read_end(job.png, nullptr);
  return true;
}

bool ReadWholeImage(PngJob& job, png_bytepp rows) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_read_image(job.png, rows);
  png_read_end(job.png, nullptr);
  return true;
}

// The picture format of a bit depth and colour type; raises the design's texts.
TDibFormat FormatOf(int bitDepth, int colorType) {
  const bool gray = colorType == PNG_COLOR_TYPE_GRAY, palette = colorType == PNG_COLOR_TYPE_PALETTE;
  switch (bitDepth) {
    case 1:
      if (gray || palette) return dfBlackWhite;
      break;
    case 2:
    case 4:
      if (gray) return dfGray16;
      if (palette) return dfColor16;
      break;
    case 8:
    case 16:
      if (gray || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) return dfGray256;
      if (palette) return dfColor256;
      if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) return dfTrueColor;
      break;
    default:
      Raise(kPngInvalidBitDepth);
  }
  Raise(kPngInvalidColorType);
}

// The background to flatten onto: the file's own chunk, which libpng expands to the
// rows' form, or a Windows colour at the depth libpng composes at: the file's own for
// low-depth grey, 8 bits for the others (palette entries are 8-bit whatever the index
// depth; 16-bit files are composed as stripped).
png_color_16 BackgroundFor(const PngInfo& in, bool useFile, uint32_t colorRef) {
  const int depth = in.bitDepth < 8 && in.colorType != PNG_COLOR_TYPE_PALETTE ? in.bitDepth : 8;
  const int maxValue = (1 << depth) - 1;
  png_color_16 b{};
  if (useFile) {
    b = in.background;
    if ((in.colorType & PNG_COLOR_MASK_COLOR) == 0)
      b.gray = static_cast<png_uint_16>(b.gray & ((1 << in.bitDepth) - 1));
    return b;
  }
  const int red = colorRef & 0xFF, green = (colorRef >> 8) & 0xFF, blue = (colorRef >> 16) & 0xFF;
  const auto scale = [&](int level) { return static_cast<png_uint_16>((level * maxValue + 127) / 255); };
  b.red = scale(red);
  b.green = scale(green);
  b.blue = scale(blue);
  b.gray = scale((30 * red + 60 * green + 10 * blue) / 100);
  return b;
}

uint16_t DpiOf(png_uint_32 pelsPerMeter) {
  return static_cast<uint16_t>(Clamp<int64_t>(Round(pelsPerMeter * 0.0254), 0, 65535));
}

int ZlibLevel(int compressionLevel) {
  static constexpr int kLevels[] = {1, 5, 9};
  return kLevels[Clamp(compressionLevel, 0, 2)];
}

// A black-and-white 1-bit picture is written as grey: black at 0. A palette with the
// light entry first has its bits inverted so the file still shows what the picture shows.
bool LightFirst(const TPaletteRecord& palette) {
  if (palette.Count < 2) return false;
  const auto level = [](const TRGBQuad& q) { return 30 * q.Red + 60 * q.Green + 10 * q.Blue; };
  return level(palette.Entries[0]) > level(palette.Entries[1]);
}

// Two colours other than black and white (yellow and blue, say) need a palette file.
bool ColouredPair(const TPaletteRecord& palette) {
  const auto grey = [](const TRGBQuad& q, uint8_t v) { return q.Red == v && q.Green == v && q.Blue == v; };
  for (int i = 0; i < std::min<int>(palette.Count, 2); ++i)
    if (!grey(palette.Entries[i], 0) && !grey(palette.Entries[i], 255)) return true;
  return false;
}

struct WriteSettings {
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_GRAY;
  bool interlaced = true;
  bool bgr = false;
  bool invertMono = false;
  int zlibLevel = 5;
  double gamma = 0.5;
  png_uint_32 xPpm = 0, yPpm = 0;
};

bool WriteAll(PngJob& job, const TDibGraphic& picture, const WriteSettings& s) {
  png_color palette[256];
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_write_fn(job.png, &job, WriteData, FlushData);
  png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(picture.Width()),
               static_cast<png_uint_32>(picture.Height()), s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
    const auto used = picture.Palette().Used();
    for (size_t i = 0; i < used.size(); ++i)
      palette[i] = png_color{used[i].Red, used[i].Green, used[i].Blue};
    png_set_PLTE(job.png, job.info, palette, static_cast<int>(used.size()));
  }
  png_set_pHYs(job.png, job.info, s.xPpm, s.yPpm, PNG_RESOLUTION_METER);
  png_set_gAMA(job.png, job.info, s.gamma);
  png_set_compression_level(job.png, s.zlibLevel);
  png_write_info(job.png, job.info);
  if (s.bgr) png_set_bgr(job.png);
  if (s.invertMono) png_set_invert_mono(job.png);
  const int passes = s.interlaced ? png_set_interlace_handling(job.png) : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (int32_t row = 0; row < picture.Height(); ++row) png_write_row(job.png, picture.ScanLine(row));
  png_write_end(job.png, job.info);
  return true;
}

}  // namespace

void TPngGraphic::ReadImage(TStream& stream, int) { Decode(stream, false); }

void TPngGraphic::LoadPngFile(const std::filesystem::path& file, bool headerOnly) {
  // libpng reads the file as it goes (for a header, only up to the picture data).
  TFileStream in(file, TFileMode::fmOpenRead);
  Decode(in, headerOnly);
}

void TPngGraphic::Decode(TStream& stream, bool headerOnly) {
  const uint64_t available = stream.Size() - std::min(stream.Size(), stream.Position());
  png_byte signature[8] = {};
  if (stream.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) Raise(kPngInvalidFile);

  PngJob job;
  job.stream = &stream;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  if (!job.png) Raise(kPngCreateReadFailed);
  job.info = png_create_info_struct(job.png);
  if (!job.info) Raise(kPngCreateInfoFailed);

  PngInfo in;
  if (!ReadInfo(job, in)) job.Fail();
  header_.Width = static_cast<int32_t>(in.width);
  header_.Height = static_cast<int32_t>(in.height);
  header_.Bits = in.bitDepth * ((in.colorType == PNG_COLOR_TYPE_RGB || in.colorType == PNG_COLOR_TYPE_RGB_ALPHA) ? 3 : 1);
  header_.ColorType = in.colorType;
  header_.InterlaceType = in.interlace;
  header_.CompressionType = in.compression;
  header_.FilterType = in.filter;

  const TDibFormat format = FormatOf(in.bitDepth, in.colorType);
  const bool useFileBackground = in.hasBackground && !IgnoreFileBackground;
  const png_color_16 background = BackgroundFor(in, useFileBackground, BackgroundColor);
  uint16_t xDpi = 0, yDpi = 0;
  if (in.hasPhys && in.unit == PNG_RESOLUTION_METER) {
    xDpi = DpiOf(in.xPpm);
    yDpi = DpiOf(in.yPpm);
  }
  if (in.interlace != PNG_INTERLACE_NONE && in.interlace != PNG_INTERLACE_ADAM7) Raise(kPngInvalidInterlace);
  int passes = 1;
  if (!SetTransforms(job, in, format == dfTrueColor, background, useFileBackground, passes)) job.Fail();
  if (headerOnly) return;

  const int channels = (in.colorType & PNG_COLOR_MASK_COLOR ? 3 : 1) + (in.colorType & PNG_COLOR_MASK_ALPHA ? 1 : 0);
  const uint64_t fileRowBytes =
      (static_cast<uint64_t>(in.width) * static_cast<uint64_t>(channels) * static_cast<uint64_t>(in.bitDepth) + 7) / 8;
  if (available * kMaxDeflateRatio < (fileRowBytes + 1) * in.height) Raise("Not enough image data");

  TPaletteRecord palette;
  if (in.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    bool found = false;
    if (!GetPalette(job, entries, count, found)) job.Fail();
    if (!found || !entries || count <= 0) Raise(kPngGetPlteFailed);
    palette.Count = static_cast<uint16_t>(std::min(count, 256));
    for (int i = 0; i < palette.Count; ++i)
      palette.Entries[i] = TRGBQuad{entries[i].blue, entries[i].green, entries[i].red, 0};
  }
  NewImage(header_.Width, header_.Height, format, palette.Count ? &palette : nullptr, xDpi, yDpi);

  size_t rowBytes = 0;
  if (!GetRowBytes(job, rowBytes)) job.Fail();
  if (in.bitDepth != 2) {
    if (rowBytes > RowStride()) Raise(kPngInvalidColorType);
    if (!ReadRows(job, *this, passes)) job.Fail();
    return;
  }
  // Two bits a pixel have no picture format of their own: spread them into nibbles.
  std::vector<png_byte> buffer(rowBytes * in.height);
  std::vector<png_bytep> rows(in.height);
  for (png_uint_32 y = 0; y < in.height; ++y) rows[y] = buffer.data() + rowBytes * y;
  if (!ReadWholeImage(job, rows.data())) job.Fail();
  const int factor = in.colorType == PNG_COLOR_TYPE_GRAY ? 5 : 1;
  for (int32_t y = 0; y < Height(); ++y) {
    const png_byte* src = rows[y];
    for (int32_t x = 0; x < Width(); ++x)
      SetPixelIndex(x, y, ((src[x >> 2] >> (6 - 2 * (x & 3))) & 3) * factor);
  }
}

void TPngGraphic::SaveToStream(TStream& stream) {
  const TDibFormat format = ImageFormat();
  if (!IsValidDibFormat(format)) throw ECorvaneError(std::string(kInvalidImageFormat));
  WriteSettings s;
  s.bitDepth = format == dfTrueColor ? 8 : DibFormatBits(format);
  const bool colouredMono = format == dfBlackWhite && ColouredPair(Palette());
  s.colorType = format == dfColor16 || format == dfColor256 || colouredMono ? PNG_COLOR_TYPE_PALETTE
                : format == dfTrueColor                    ? PNG_COLOR_TYPE_RGB
                                                           : PNG_COLOR_TYPE_GRAY;
  s.interlaced = Interlaced;
  s.bgr = format == dfTrueColor;
  s.invertMono = format == dfBlackWhite && !colouredMono && LightFirst(Palette());
  s.zlibLevel = ZlibLevel(CompressionLevel);
  s.gamma = Gamma;
  s.xPpm = static_cast<png_uint_32>(DpiToPelsPerMeter(XDensity()));
  s.yPpm = static_cast<png_uint_32>(DpiToPelsPerMeter(YDensity()));

  PngJob job;
  job.writing = true;
  job.stream = &stream;
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  if (!job.png) Raise(kPngCreateWriteFailed);
  job.info = png_create_info_struct(job.png);
  if (!job.info) Raise(kPngCreateInfoFailed);
  if (!WriteAll(job, *this, s)) job.Fail();
}

}  // namespace kelvra
