/*
 * Reads and writes TIFF pictures through libtiff, using stream hooks that let libtiff work on the
 * program's TStream objects and read in-memory bytes in place. Reading opens the TIFF, copying it
 * into memory when it does not begin at the stream's position 0, then selects a directory and
 * gathers its tags into PageTags. From those tags it picks one of three readers: whole strips
 * copied into the picture, libtiff's RGBA raster reader, or a band-by-band sample reader that
 * scales any sample type to 8 bits. ReadHeader and GetImageCount look at directories only. Writing
 * sets tags from the picture's format and chosen compression kind, flips bytes where TIFF and the
 * picture's layout differ, and writes the rows scan line by scan line.
 */
#include "imaging/tiff/tiff_graphic.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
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

// Written into the Software tag of each saved file.
constexpr const char* kSoftware = "Corvane Image Library";

// Failures of a libtiff step become an ETiffError whose text is the step name after the class
// name; RaiseTag appends the tag number, so step "TIFFGetField: Tag = " with tag 256 gives
// "ETiffError TIFFGetField: Tag = 256".
[[noreturn]] void RaiseStep(const std::string& step) { throw ETiffError("ETiffError " + step); }

[[noreturn]] void RaiseTag(const char* step, uint32_t tag) { RaiseStep(step + std::to_string(tag)); }

// One row for each compression kind this class writes: its display name, the libtiff Compression
// tag value, and the RowsPerStrip written with it.
struct KindInfo {
  const char* name;
  uint16_t tag;
  uint32_t rowsPerStrip;
};

// Indexed by the kind number: TiffCompressionKindName looks up a name by it, and Write takes the
// tag and the rows per strip from it, so the rows' order is the kinds' order. Both Fax Group 3
// rows share one tag; Write tells them apart with the Group3Options tag.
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

// The kinds the writer accepts for a format: the general codecs for any format, and the fax kinds
// only for 1-bit black and white. JPEG and any other number fall to false, so KindAllowed never
// allows writing JPEG.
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

// Raises the user-facing message naming both the kind and the format when KindAllowed refuses the
// pair; SetCompression, ReadImage and Write call it before a kind is stored or used.
void CheckKind(int kind, TDibFormat format) {
  if (!KindAllowed(kind, format))
    throw ECorvaneError(
        FormatCorvaneMessage(kTiffCompressionNotSupported, {TiffCompressionKindName(kind), DibFormatName(format)}));
}

// The four CCITT compression tags; ReadDepthTags takes a page with one of them as 1-bit when it
// lacks BitsPerSample.
bool IsFaxTag(int tag) {
  return tag == COMPRESSION_CCITTRLE || tag == COMPRESSION_CCITTFAX3 || tag == COMPRESSION_CCITTFAX4 ||
         tag == COMPRESSION_CCITTRLEW;
}

// libtiff reports through these; nothing reaches stderr, and nothing is thrown across
// libtiff's frames: every libtiff failure comes back as a return value.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Clears libtiff's process-wide error and warning handlers exactly once, on the first TiffFile,
// even across threads; reports for each handle go to QuietHandler through the open options
// instead.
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
  // Non-empty only for a memory stream opened for reading. ClientMap hands these bytes to libtiff,
  // and an empty span makes ClientMap decline, so libtiff reads through ClientRead instead.
  std::span<const uint8_t> bytes;
};

// The handle libtiff passes back is the TiffClient that TiffFile gave to TIFFClientOpenExt.
TStream& StreamOf(thandle_t handle) { return *static_cast<TiffClient*>(handle)->stream; }

// Returns the byte count the stream read, or -1 for a negative size or any exception, so that no
// exception crosses libtiff's C frames.
tmsize_t ClientRead(thandle_t handle, void* buffer, tmsize_t size) {
  try {
    return size < 0 ? -1 : static_cast<tmsize_t>(StreamOf(handle).Read(buffer, static_cast<size_t>(size)));
  } catch (...) {
    return -1;
  }
}

// Same contract as ClientRead: the count written, or -1 on a negative size or any exception.
tmsize_t ClientWrite(thandle_t handle, void* buffer, tmsize_t size) {
  try {
    return size < 0 ? -1 : static_cast<tmsize_t>(StreamOf(handle).Write(buffer, static_cast<size_t>(size)));
  } catch (...) {
    return -1;
  }
}

// Maps C whence values to TSeekOrigin and returns the new position. An unsigned SEEK_SET offset
// above INT64_MAX, an unknown whence or any exception gives (toff_t)-1, which libtiff treats as
// failure. SEEK_CUR and SEEK_END offsets arrive unsigned, and the cast to int64_t turns a wrapped
// negative move back into its signed value.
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

// The stream belongs to the caller, so closing the TIFF leaves it open.
int ClientClose(thandle_t) { return 0; }

// Reports 0 when the stream cannot give its size.
toff_t ClientSize(thandle_t handle) {
  try {
    return StreamOf(handle).Size();
  } catch (...) {
    return 0;
  }
}

// Lets libtiff read an all-in-memory TIFF in place; returning 0 tells libtiff there is no mapping.
// The const_cast is only there to fit libtiff's signature; the handle is mapped only in read mode.
int ClientMap(thandle_t handle, void** base, toff_t* size) {
  const auto& bytes = static_cast<TiffClient*>(handle)->bytes;
  if (bytes.empty()) return 0;
  *base = const_cast<uint8_t*>(bytes.data());
  *size = bytes.size();
  return 1;
}

// Nothing to release: the mapped bytes belong to the memory stream.
void ClientUnmap(thandle_t, void*, toff_t) {}

// An open libtiff handle on a stream; closed (and, when writing, flushed) on every exit.
// A memory stream opened for reading is read in place.
class TiffFile {
 public:
  // A failed open, including a failed options allocation, leaves tif_ null, and callers test it
  // through operator bool before calling get().
  TiffFile(TStream& stream, const char* mode) {
    SilenceLibtiff();
    client_.stream = &stream;
    // Only a TMemoryStream exposes its bytes, and only in read mode are they offered for mapping;
    // written or appended streams go through the hooks alone.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && mode[0] == 'r') client_.bytes = memory->Bytes();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    // Caps any single libtiff allocation at kMaxPixelBytes, so a damaged header cannot make
    // libtiff allocate without bound.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixelBytes));
    // client_ is a member, so its address stays valid as libtiff's handle for as long as the
    // TiffFile lives; that is why the class is neither copyable nor movable.
    tif_ = TIFFClientOpenExt("stream", mode, &client_, ClientRead, ClientWrite, ClientSeek, ClientClose, ClientSize,
                             ClientMap, ClientUnmap, options);
    TIFFOpenOptionsFree(options);
  }
  // TIFFClose also flushes pending writes, so a write handle is finished even when an exception
  // leaves Write early.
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
  // A memory stream already at 0 is used as is. Otherwise the bytes from the position to the end
  // are read: a TIFF at offset 100 of a 1,100-byte stream becomes a 1,000-byte scratch stream
  // whose offset 0 is the TIFF header.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && memory->Position() == 0) return *memory;
  const uint64_t position = stream.Position(), size = stream.Size();
  // A position at or past the end gives an empty copy.
  std::vector<uint8_t> rest(size > position ? static_cast<size_t>(size - position) : 0);
  stream.ReadExact(rest.data(), rest.size());
  // scratch belongs to the caller, so the returned reference outlives this call.
  scratch = TMemoryStream(std::move(rest));
  return scratch;
}

// For reading directories only: a stream at its start is read where it is (a file is not
// copied into memory for its tags); any other gets its TIFF copied as InMemory does.
TStream& ForTags(TStream& stream, TMemoryStream& scratch) {
  // A stream at position 0 already has the TIFF's offsets right, so it is read through the hooks
  // without a copy, even when it is a file.
  return stream.Position() == 0 ? stream : InMemory(stream, scratch);
}

// The tags of the current directory that decide how a page is read.
struct PageTags {
  uint32_t width = 0, length = 0;
  // planar starts as 1, contiguous samples, for pages that do not say.
  uint16_t bits = 0, photometric = 0, compression = 0, planar = 1;
  uint16_t samplesPerPixel = 1, extraSamples = 0, sampleFormat = SAMPLEFORMAT_UINT;
  bool unassociatedAlpha = false;  // the first extra sample: colours not yet multiplied by it
  uint32_t t4Options = 0;
  bool fax = false;
  // libtiff's byte count for one decoded row; 0 when the width is 0.
  uint64_t scanline = 0;
  int samples = 1;  // scan-line bytes over width, rounded
  int depth = 0;    // bits x samples, at most 24
};

// Both dimensions must be present. ReadHeader stops at the first missing one, leaving the header
// cleared.
bool ReadSize(TIFF* tif, PageTags& t) {
  return TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.length) == 1;
}

// Errors meant for users, prefixed "TIFF: ", as opposed to RaiseStep's libtiff step names.
[[noreturn]] void RaiseWords(const std::string& text) { throw ETiffError("TIFF: " + text); }

// Covers both the current and the old-style JPEG tags.
bool IsJpegTag(int tag) { return tag == COMPRESSION_JPEG || tag == COMPRESSION_OJPEG; }

bool IsLab(uint16_t photometric) { return photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ICCLAB; }

// How a page's pixels are read: the strip reader of 1, 4 and 8-bit grey, palette and
// 8-bit colour rows; libtiff's RGBA reader for JPEG, YCbCr, CMYK, tiles, planes and
// 16-bit grey and colour; our own sample reader for every other sample size and kind.
enum class Road { Strips, Rgba, Samples };

// The VOID (undefined) sample format is read as unsigned.
bool UnsignedSamples(const PageTags& t) {
  return t.sampleFormat == SAMPLEFORMAT_UINT || t.sampleFormat == SAMPLEFORMAT_VOID;
}

// usual is where the page would go by its layout alone: the RGBA reader for tiled,
// planar-separate, CMYK, YCbCr, JPEG or over-8-bit pages, the strip reader otherwise. The
// photometric switch then sends kinds or sizes that neither reader handles to the sample reader.
// For example, 8-bit tiled RGB goes to Rgba, 8-bit stripped RGB to Strips, 12-bit RGB to Samples,
// and float grey to Samples.
Road RoadOf(TIFF* tif, const PageTags& t) {
  const bool rgba = IsJpegTag(t.compression) || TIFFIsTiled(tif) || t.photometric == PHOTOMETRIC_SEPARATED ||
                    t.photometric == PHOTOMETRIC_YCBCR || t.bits > 8 || t.planar != PLANARCONFIG_CONTIG;
  const Road usual = rgba ? Road::Rgba : Road::Strips;
  // JPEG and YCbCr pages go to libtiff whatever their sample format, since its RGBA reader
  // converts them.
  if (IsJpegTag(t.compression) || t.photometric == PHOTOMETRIC_YCBCR) return Road::Rgba;
  if (!UnsignedSamples(t) || IsLab(t.photometric)) return Road::Samples;
  // Colours leave out the extra samples: RGBA with one extra sample has 3 colours.
  const int colours = t.samplesPerPixel - t.extraSamples;
  switch (t.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      // Fax pages take the usual road whatever their bits.
      if (t.fax || (t.samplesPerPixel == 1 && (t.bits == 1 || t.bits == 4 || t.bits == 8 || t.bits == 16)))
        return usual;
      return Road::Samples;
    case PHOTOMETRIC_PALETTE: return t.bits == 1 || t.bits == 4 || t.bits == 8 ? usual : Road::Samples;
    case PHOTOMETRIC_RGB: return (t.bits == 8 || t.bits == 16) && colours >= 3 ? usual : Road::Samples;
    case PHOTOMETRIC_SEPARATED: return t.bits == 8 ? usual : Road::Samples;
    case PHOTOMETRIC_MASK: return Road::Samples;  // which refuses it in words
    // Other photometric values take the usual road, and TIFFRGBAImageOK decides later whether they
    // can be read.
    default: return usual;
  }
}

// Everything after width and length; raises the steps of the design's texts.
void ReadDepthTags(TIFF* tif, PageTags& t) {
  // Compression is read first because the fax test, the Group3Options read and the BitsPerSample
  // rule below all depend on it.
  if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression) != 1) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_COMPRESSION);
  t.fax = IsFaxTag(t.compression);
  // Group3Options stays 0 when absent, which TiffKindOfTag reads as 1D coding.
  if (t.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &t.t4Options);
  // A fax page without BitsPerSample is taken as 1-bit; any other page without it is refused.
  if (TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bits) != 1) {
    if (!t.fax) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_BITSPERSAMPLE);
    t.bits = 1;
  }
  // A fax page says which of its levels is black like any other page.
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric) != 1) t.photometric = 0;
  // Defaulted reads give libtiff's defaults when a tag is absent: contiguous planes, one sample a
  // pixel, unsigned samples.
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samplesPerPixel);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &t.sampleFormat);
  uint16_t extra = 0;
  uint16_t* kinds = nullptr;
  // kinds points into libtiff's directory and is only read here. Extra samples are capped at
  // samplesPerPixel, so samplesPerPixel minus extraSamples is never negative.
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) == 1) {
    t.extraSamples = std::min(extra, t.samplesPerPixel);
    t.unassociatedAlpha = t.extraSamples > 0 && kinds && kinds[0] == EXTRASAMPLE_UNASSALPHA;
  }
  t.scanline = t.width ? TIFFScanlineSize64(tif) : 0;
  // For 8-bit RGB of width 100, the scan line is 300 bytes, so samples is 3 and depth is 24. For
  // 1-bit width 100, it is 13 bytes, and 0.13 rounds to 0, so samples is clamped up to 1 and depth
  // is 1.
  const int64_t samples = t.width ? Round(static_cast<double>(t.scanline) / t.width) : 0;
  t.samples = static_cast<int>(std::clamp<int64_t>(samples, 1, 65535));
  t.depth = static_cast<int>(std::min<int64_t>(int64_t{t.bits} * t.samples, 24));
  // The depths the strip reader takes; the other readers take theirs.
  if (t.depth != 1 && t.depth != 4 && t.depth != 8 && t.depth != 24 && RoadOf(tif, t) == Road::Strips)
    RaiseStep("Unsupported bit count: " + std::to_string(t.depth));
}

// Turns a resolution into whole dots per inch. Inches are taken as they are; any other unit is
// multiplied by 2.54, so 118.11 becomes 300. NaN and infinities give 0, and results are clamped to
// 0..65535.
uint16_t DpiOf(float value, uint16_t unit) {
  if (!std::isfinite(value)) return 0;
  const double dpi = unit == RESUNIT_INCH ? value : value * 2.54;
  return static_cast<uint16_t>(Clamp<int64_t>(Round(std::clamp(dpi, 0.0, 65535.0)), 0, 65535));
}

// TIFF colour maps hold 16-bit levels. A map whose entries all stay below 256 is taken as already
// 8-bit; otherwise each level is scaled by 255/65535, so 65535 gives 255 and 32896 gives 128.
TPaletteRecord ReadColorMap(TIFF* tif, uint16_t bits) {
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  // Over 16 bits the shift below would pass the map's size; a missing map or channel raises the
  // TIFFGetField3 step.
  if (bits > 16 || TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green || !blue)
    RaiseTag("TIFFGetField3: Tag = ", TIFFTAG_COLORMAP);
  // entries is 2^bits, e.g. 16 for 4-bit, and the palette keeps at most kMaxEntries of them.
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

// TIFF's DateTime text in local time as "YYYY:MM:DD HH:MM:SS": 19 characters plus the terminator,
// in a 32-byte buffer.
std::string DateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return text;
}

// Codecs read but never written, when the installed libtiff has them.
bool ReadOnlyCodec(int tag) {
  switch (tag) {
    case COMPRESSION_LZW:
    case COMPRESSION_OJPEG:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
    case COMPRESSION_WEBP: return TIFFIsCODECConfigured(static_cast<uint16_t>(tag)) != 0;
    default: return false;
  }
}

// The colour kind of a page in a user's words.
std::string KindName(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: return "grey";
    case PHOTOMETRIC_RGB: return "RGB";
    case PHOTOMETRIC_PALETTE: return "palette";
    case PHOTOMETRIC_MASK: return "transparency mask";
    case PHOTOMETRIC_SEPARATED: return "CMYK";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB: return "Lab";
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV: return "LogLuv";
    default: return "colour kind " + std::to_string(photometric);
  }
}

// What a user is told about a page libtiff's RGBA reader will not take.
std::string UnreadableKind(const PageTags& t) {
  return std::to_string(t.bits) + "-bit " + KindName(t.photometric) +
         (IsJpegTag(t.compression) ? " JPEG" : "") + " pictures are not supported";
}

// Colours under an unassociated alpha, shown over black as the RGBA reader shows them.
void Flatten(uint8_t* bgr, uint8_t alpha) {
  for (int c = 0; c < 3; ++c) bgr[c] = static_cast<uint8_t>((bgr[c] * alpha + 127) / 255);
}

// ---- The sample reader -----------------------------------------------------------------

constexpr const char* kDamagedData = "the picture data is damaged and cannot be read";

// Raises, in words, for a page whose samples our own reader cannot take.
void CheckSamples(const PageTags& t) {
  // Checks the colour kind and its sample count first, then the sample type and size. Palette
  // pages are checked for size and sign up front because their samples are indices.
  bool kindOk = false;
  switch (t.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: kindOk = t.samplesPerPixel >= 1; break;
    case PHOTOMETRIC_PALETTE:
      if (t.bits > 8 || !UnsignedSamples(t))
        RaiseWords(std::to_string(t.bits) + "-bit palette pictures are not supported");
      kindOk = t.samplesPerPixel == 1;
      break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB: kindOk = t.samplesPerPixel >= 3; break;
    case PHOTOMETRIC_SEPARATED: kindOk = t.samplesPerPixel >= 4; break;
    default: RaiseWords(KindName(t.photometric) + " pictures are not supported");
  }
  if (!kindOk)
    RaiseWords(KindName(t.photometric) + " pictures of " + std::to_string(t.samplesPerPixel) +
               " samples a pixel are not supported");
  bool bitsOk = false;
  std::string kind;
  switch (t.sampleFormat) {
    case SAMPLEFORMAT_INT:
      bitsOk = t.bits == 8 || t.bits == 16 || t.bits == 32;
      kind = "signed ";
      break;
    case SAMPLEFORMAT_IEEEFP:
      bitsOk = t.bits == 16 || t.bits == 32 || t.bits == 64;
      kind = "floating-point ";
      break;
    case SAMPLEFORMAT_UINT:
    // Unsigned samples of any size from 1 to 16 bits are unpacked bit by bit by SampleAt; 32-bit
    // ones are read whole.
    case SAMPLEFORMAT_VOID: bitsOk = (t.bits >= 1 && t.bits <= 16) || t.bits == 32; break;
    default: RaiseWords("complex samples are not supported");
  }
  // Lab keeps its own sample layout: 8 or 16 bits.
  if (IsLab(t.photometric)) bitsOk = t.bits == 8 || t.bits == 16;
  if (!bitsOk) RaiseWords(std::to_string(t.bits) + "-bit " + kind + "samples are not supported");
}

// IEEE half precision: a 5-bit exponent biased by 15 and a 10-bit mantissa. Subnormals are
// mantissa × 2^-24; normal values add the hidden 1024 and scale by 2^(exponent − 25). For 0x3C00
// the exponent is 15 and the mantissa 0, giving 1024 × 2^-10 = 1.
float HalfToFloat(uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
  if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
  return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

// Sample i of a row as libtiff decodes it: packed from the high bit below 8 bits,
// whole native numbers from 8 bits on.
double SampleAt(const uint8_t* row, uint64_t i, const PageTags& t) {
  const bool isFloat = t.sampleFormat == SAMPLEFORMAT_IEEEFP, isSigned = t.sampleFormat == SAMPLEFORMAT_INT;
  switch (t.bits) {
    case 8: return isSigned ? static_cast<int8_t>(row[i]) : row[i];
    case 16: {
      uint16_t v;
      std::memcpy(&v, row + 2 * i, 2);
      if (isFloat) return HalfToFloat(v);
      return isSigned ? static_cast<double>(static_cast<int16_t>(v)) : static_cast<double>(v);
    }
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * i, 4);
      if (isFloat) {
        float f;
        std::memcpy(&f, &v, 4);
        return f;
      }
      return isSigned ? static_cast<double>(static_cast<int32_t>(v)) : static_cast<double>(v);
    }
    case 64: {
      double d;
      std::memcpy(&d, row + 8 * i, 8);
      return d;
    }
    default: {
      uint32_t v = 0;
      for (uint64_t bit = i * t.bits, end = bit + t.bits; bit < end; ++bit)
        v = (v << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1);
      return v;
    }
  }
}

// Maps samples to 0..255: unsigned and signed integers over their whole range,
// floating point over 0..1; signed and floating-point samples over the file's
// SMinSampleValue..SMaxSampleValue when it gives them.
struct SampleScale {
  double low = 0, high = 255;

  // For signed 16-bit samples the range is −32768..32767, so 0 lands at lround(32768 × 255 /
  // 65535) = 128.
  SampleScale(TIFF* tif, const PageTags& t) {
    const double span = t.bits >= 64 ? 18446744073709551615.0 : std::ldexp(1.0, t.bits) - 1;
    if (t.sampleFormat == SAMPLEFORMAT_IEEEFP) {
      low = 0, high = 1;
    } else if (t.sampleFormat == SAMPLEFORMAT_INT) {
      low = -std::ldexp(1.0, t.bits - 1), high = std::ldexp(1.0, t.bits - 1) - 1;
    } else {
      low = 0, high = span;
    }
    if (t.sampleFormat == SAMPLEFORMAT_INT || t.sampleFormat == SAMPLEFORMAT_IEEEFP) {
      double smin = 0, smax = 0;
      // Both tags must be present and finite, and the maximum must exceed the minimum; otherwise
      // the type's own range stays.
      if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &smin) == 1 &&
          TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &smax) == 1 &&
          std::isfinite(smin) && std::isfinite(smax) && smax > smin)
        low = smin, high = smax;
    }
  }
  // Values at or below low give 0, values at or above high give 255, and the rest scale linearly:
  // float 0.5 over 0..1 gives lround(127.5) = 128.
  uint8_t Level(double v) const {
    if (!(v > low)) return 0;  // NaN too
    if (v >= high) return 255;
    return static_cast<uint8_t>(std::lround((v - low) * 255.0 / (high - low)));
  }
};

// CIE L*a*b* relative to the file's white point (D50 unless given) to sRGB, adapted to
// D65 so that the file's white stays white.
class LabToRgb {
 public:
  // The WhitePoint tag gives the chromaticity x, y, which becomes XYZ with Y = 1 as X = x/y and Z
  // = (1 − x − y)/y. It is used only when both values are positive and sum to less than 1, so the
  // divisions stay finite.
  explicit LabToRgb(TIFF* tif) {
    double white[3] = {0.96422, 1.0, 0.82521};
    float* chroma = nullptr;
    if (TIFFGetField(tif, TIFFTAG_WHITEPOINT, &chroma) == 1 && chroma && chroma[1] > 0 && chroma[0] > 0 &&
        chroma[0] + chroma[1] < 1) {
      white[0] = chroma[0] / chroma[1];
      white[2] = (1 - chroma[0] - chroma[1]) / chroma[1];
    }
    white_[0] = white[0], white_[1] = white[1], white_[2] = white[2];
    // Bradford from the white point to D65, then XYZ to linear sRGB.
    static constexpr double kBradford[3][3] = {
        {0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    static constexpr double kBradfordInverse[3][3] = {
        {0.9869929, -0.1470543, 0.1599627}, {0.4323053, 0.5183603, 0.0492912}, {-0.0085287, 0.0400428, 0.9684867}};
    static constexpr double kToSrgb[3][3] = {
        {3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560}, {0.0556434, -0.2040259, 1.0572252}};
    static constexpr double kD65[3] = {0.95047, 1.0, 1.08883};
    double coneWhite[3], coneD65[3];
    for (int r = 0; r < 3; ++r) {
      coneWhite[r] = coneD65[r] = 0;
      for (int c = 0; c < 3; ++c) coneWhite[r] += kBradford[r][c] * white[c], coneD65[r] += kBradford[r][c] * kD65[c];
    }
    // adapt = Bradford⁻¹ · diag(D65 cone ÷ white cone) · Bradford, which sends the file's white to
    // D65; matrix_ then puts XYZ-to-linear-sRGB in front, so Convert needs one matrix multiply a
    // pixel.
    double adapt[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        adapt[r][c] = 0;
        for (int k = 0; k < 3; ++k)
          adapt[r][c] += kBradfordInverse[r][k] * (coneD65[k] / coneWhite[k]) * kBradford[k][c];
      }
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        matrix_[r][c] = 0;
        for (int k = 0; k < 3; ++k) matrix_[r][c] += kToSrgb[r][k] * adapt[k][c];
      }
  }

  // Blue, green, red bytes.
  void Convert(double l, double a, double b, uint8_t* bgr) const {
    // Lab to XYZ uses the inverse of the CIE f function, scaled by the white, followed by matrix_,
    // a clamp to 0..1 and the sRGB transfer curve. L = 100 with a = b = 0 gives fx = fy = fz = 1
    // and XYZ equal to the white, which adaptation sends to D65, about 255 in each channel.
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const auto inverse = [](double f) {
      return f > 6.0 / 29 ? f * f * f : 3 * (6.0 / 29) * (6.0 / 29) * (f - 4.0 / 29);
    };
    const double xyz[3] = {white_[0] * inverse(fx), white_[1] * inverse(fy), white_[2] * inverse(fz)};
    for (int r = 0; r < 3; ++r) {
      double v = matrix_[r][0] * xyz[0] + matrix_[r][1] * xyz[1] + matrix_[r][2] * xyz[2];
      v = std::clamp(v, 0.0, 1.0);
      v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      // r runs red, green, blue, so 2 − r stores them blue first.
      bgr[2 - r] = static_cast<uint8_t>(std::lround(v * 255));
    }
  }

 private:
  double white_[3];
  double matrix_[3][3];
};

// The page's decoded rows a band at a time, a strip or a row of tiles high: one plane
// of interleaved samples, or one plane a sample.
class BandReader {
 public:
  // band_ is the strip's RowsPerStrip or the tile length, clamped to 1..length. The rows buffer
  // holds band_ rows of scanline bytes for each plane and is checked against kMaxPixelBytes before
  // allocating; 3 planes of 1000-byte rows in 64-row strips need 192,000 bytes.
  BandReader(TIFF* tif, const PageTags& t, int planes) : tif_(tif), t_(t), planes_(planes) {
    uint32_t height = 0;
    if (TIFFIsTiled(tif)) {
      TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth_);
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &height);
      tileRow_ = TIFFTileRowSize64(tif);
      const uint64_t tileBytes = TIFFTileSize64(tif);
      // Zero tile sizes would leave Read's tile loop unable to advance.
      if (tileWidth_ == 0 || height == 0 || tileRow_ == 0) RaiseWords(kDamagedData);
      if (tileBytes > kMaxPixelBytes) throw EPictureTooLarge("Tile too large");
      tile_.resize(static_cast<size_t>(tileBytes));
    } else {
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &height);
    }
    band_ = std::clamp<uint32_t>(height, 1, t.length);
    // Dividing the limit, rather than multiplying scanline × band × planes, keeps the check itself
    // from overflowing.
    if (t.scanline == 0 || t.scanline > kMaxPixelBytes / band_ / static_cast<uint64_t>(planes))
      throw EPictureTooLarge("Picture too large to read");
    rows_.resize(static_cast<size_t>(t.scanline * band_ * static_cast<uint64_t>(planes)));
  }

  uint32_t Band() const { return band_; }

  // Decodes the band from row0, a multiple of Band().
  void Read(uint32_t row0) {
    row0_ = row0;
    // The last band may be short: length 100 with 32-row bands reads 4 rows at row0 96.
    const uint32_t rows = std::min(band_, t_.length - row0);
    for (int p = 0; p < planes_; ++p) {
      if (tile_.empty()) {
        // Strips decode straight into their plane, with the size bounded by the band's real rows,
        // so a short last strip fits.
        if (TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, row0, static_cast<uint16_t>(p)), Plane(p),
                                 static_cast<tmsize_t>(rows * t_.scanline)) < 0)
          RaiseStep("TIFFReadEncodedStrip");
        continue;
      }
      // pixelBits is one pixel's bits in this plane: all samples when contiguous, one sample when
      // planes are separate. It places each tile within the page row.
      const uint64_t pixelBits = uint64_t{t_.bits} * (planes_ == 1 ? t_.samplesPerPixel : 1);
      for (uint32_t tx = 0; tx < t_.width; tx += tileWidth_) {
        if (TIFFReadEncodedTile(tif_, TIFFComputeTile(tif_, tx, row0, 0, static_cast<uint16_t>(p)), tile_.data(),
                                static_cast<tmsize_t>(tile_.size())) < 0)
          RaiseWords(kDamagedData);
        // from is the tile's first byte in the page row, and bytes trims the last tile where it
        // passes the width. With width 100 and 64-wide 8-bit grey tiles, the second tile starts at
        // byte 64 and copies 36 of its 64 bytes.
        const uint64_t from = tx * pixelBits / 8, bytes = std::min(tileRow_, t_.scanline - from);
        // Tile rows are taken from the tile's top, which is right because Band() equals the tile
        // length and row0 is a multiple of it.
        for (uint32_t y = 0; y < rows; ++y) std::memcpy(Plane(p) + y * t_.scanline + from, &tile_[y * tileRow_], bytes);
      }
    }
  }

  // Row y of the page, in the band last read, of plane p.
  const uint8_t* Row(int p, uint32_t y) { return Plane(p) + (y - row0_) * t_.scanline; }

 private:
  uint8_t* Plane(int p) { return &rows_[static_cast<size_t>(p) * band_ * t_.scanline]; }

  TIFF* tif_;
  // A reference, so the PageTags must outlive the reader.
  const PageTags& t_;
  int planes_;
  uint32_t band_ = 1, row0_ = 0, tileWidth_ = 0;
  uint64_t tileRow_ = 0;
  std::vector<uint8_t> rows_, tile_;
};

// Pixels through our own sample reader into a picture NewImage made: palette pages and
// 2-bit grey as indices, everything else as 24-bit colour.
void ReadSamples(TIFF* tif, const PageTags& t, TDibGraphic& picture) {
  // Separate planes give one plane for each sample, with one sample a pixel; contiguous pages have
  // a single plane of interleaved samples.
  const int planes = t.planar == PLANARCONFIG_SEPARATE ? t.samplesPerPixel : 1;
  BandReader band(tif, t, planes);
  const SampleScale scale(tif, t);
  const bool lab = IsLab(t.photometric);
  const std::optional<LabToRgb> toRgb = lab ? std::optional<LabToRgb>(LabToRgb(tif)) : std::nullopt;
  const bool minIsWhite = t.photometric == PHOTOMETRIC_MINISWHITE;
  // channels counts colour samples: 1 for grey (photometric 0 or 1) and palette, 4 for CMYK, 3 for
  // RGB and Lab.
  const int channels = t.photometric <= PHOTOMETRIC_MINISBLACK || t.photometric == PHOTOMETRIC_PALETTE ? 1
                       : t.photometric == PHOTOMETRIC_SEPARATED                                          ? 4
                                                                                                          : 3;
  // The largest unsigned value of the sample size, e.g. 255 for 8 bits; the Lab scaling uses it.
  const double top = std::ldexp(1.0, t.bits) - 1;
  // The alpha sample follows the colour samples.
  const bool alpha = t.unassociatedAlpha && t.samplesPerPixel > channels;
  const int used = channels + (alpha ? 1 : 0);
  for (uint32_t y = 0; y < t.length; ++y) {
    // A new band is decoded whenever y reaches a band boundary, so band.Row holds for every y of
    // the loop.
    if (y % band.Band() == 0) band.Read(y);
    // Five rows at most: four CMYK channels plus alpha.
    const uint8_t* rows[5];
    for (int c = 0; c < used; ++c) rows[c] = band.Row(planes == 1 ? 0 : c, y);
    const auto sample = [&](int c, uint32_t x) {
      // With one plane, sample c of pixel x is at x × samplesPerPixel + c, so blue of RGBA pixel
      // 10 is sample 42; with separate planes it is sample x of plane c.
      return SampleAt(rows[c], planes == 1 ? uint64_t{x} * t.samplesPerPixel + c : x, t);
    };
    const int32_t row = static_cast<int32_t>(y);
    // ReadImage makes an index format for this reader only for palette pages and 2-bit grey.
    if (picture.ImageFormat() != dfTrueColor) {
      // Indices into the colour map, or 2-bit grey levels spread over sixteen.
      for (uint32_t x = 0; x < t.width; ++x) {
        const int v = static_cast<int>(sample(0, x));
        picture.SetPixelIndex(static_cast<int32_t>(x), row,
                              t.photometric == PHOTOMETRIC_PALETTE ? v : 5 * (minIsWhite ? 3 - v : v));
      }
      continue;
    }
    uint8_t* dst = picture.ScanLine(row);
    for (uint32_t x = 0; x < t.width; ++x, dst += 3) {
      if (lab) {
        double l = sample(0, x), a = sample(1, x), b = sample(2, x);
        // L over its range; a and b signed (CIELab) or offset by half (ICC Lab).
        const double unit = t.bits == 16 ? 256.0 : 1.0;
        // L is scaled from 0..top to 0..100. CIELab a and b are two's complement at the sample
        // size, so 8-bit 200 becomes 200 − 256 = −56; ICC Lab offsets them by 128. At 16 bits, the
        // unit divides both down to the 8-bit scale.
        l = l * 100 / top;
        if (t.photometric == PHOTOMETRIC_CIELAB) {
          const double half = (top + 1) / 2;
          a = (a >= half ? a - (top + 1) : a) / unit;
          b = (b >= half ? b - (top + 1) : b) / unit;
        } else {
          a = a / unit - 128, b = b / unit - 128;
        }
        toRgb->Convert(l, a, b, dst);
      } else if (channels == 1) {
        const uint8_t level = scale.Level(sample(0, x));
        dst[0] = dst[1] = dst[2] = minIsWhite ? static_cast<uint8_t>(255 - level) : level;
      } else if (channels == 3) {
        dst[2] = scale.Level(sample(0, x));
        dst[1] = scale.Level(sample(1, x));
        dst[0] = scale.Level(sample(2, x));
      } else {
        // CMYK to RGB: each colour is (255 − C) × (255 − K) / 255, rounded; C = 0 with K = 128
        // gives (255 × 127 + 127) / 255 = 127.
        const int k = 255 - scale.Level(sample(3, x));
        for (int c = 0; c < 3; ++c)
          dst[2 - c] = static_cast<uint8_t>(((255 - scale.Level(sample(c, x))) * k + 127) / 255);
      }
      // Alpha follows the colour samples, so it is sample number channels.
      if (alpha) Flatten(dst, scale.Level(sample(channels, x)));
    }
  }
}

}  // namespace

// Kinds outside kKinds give "Unknown" instead of indexing past the table.
const char* TiffCompressionKindName(int kind) {
  return kind >= 0 && kind < static_cast<int>(std::size(kKinds)) ? kKinds[kind].name : "Unknown";
}

// Names for Compression tag values, including ones this class reads but does not write.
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

// RLE variants count as 1D Group 3, and both deflate tags count as ZLib, so an Adobe deflate page
// keeps the ZLib kind. Tags with no kind, such as LZW, give −1.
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

// A new picture starts with Fax Group 4 for black and white and Packbits otherwise; KindAllowed
// accepts both for those formats.
void TTiffGraphic::NewImage(int32_t width, int32_t height, TDibFormat format, const TPaletteRecord* palette,
                            uint16_t xDpi, uint16_t yDpi) {
  TDibGraphic::NewImage(width, height, format, palette, xDpi, yDpi);
  compression_ = format == dfBlackWhite ? tcFaxGroup4 : tcPackbits;
}

// Refuses a kind the current format cannot be written with, leaving the stored kind unchanged.
// Because the check uses the format, calls must come after NewImage.
void TTiffGraphic::SetCompression(int kind) {
  CheckKind(kind, ImageFormat());
  compression_ = static_cast<uint8_t>(kind);
}

// index counts pages from 1.
void TTiffGraphic::ReadImage(TStream& stream, int index) {
  TMemoryStream scratch;
  // scratch is declared first so it outlives file, since libtiff may read its bytes in place.
  TiffFile file(InMemory(stream, scratch), "r");
  if (!file) RaiseStep("TIFFOpen");
  TIFF* tif = file.get();
  // An index below 1 is refused before the 0-based directory number is formed.
  if (index < 1 || !TIFFSetDirectory(tif, static_cast<tdir_t>(index - 1)))
    RaiseWords("the file has no page " + std::to_string(index));

  PageTags t;
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) != 1) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_IMAGEWIDTH);
  if (TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.length) != 1) RaiseTag("TIFFGetField: Tag = ", TIFFTAG_IMAGELENGTH);
  if (t.width == 0 || t.length == 0 || t.width > kMaxSide || t.length > kMaxSide)
    throw EPictureTooLarge("Picture size out of range: " + std::to_string(t.width) + " x " + std::to_string(t.length));
  ReadDepthTags(tif, t);

  const Road road = RoadOf(tif, t);
  if (road == Road::Samples) CheckSamples(t);
  const bool rgba = road == Road::Rgba;
  // The RGBA reader's raster has four bytes a pixel, whatever the picture's format.
  if (rgba && uint64_t{t.width} * t.length * 4 > kMaxPixelBytes) throw EPictureTooLarge("Picture too large to read");

  TDibFormat format = dfTrueColor;
  TPaletteRecord palette;
  const bool minIsWhite = t.photometric == PHOTOMETRIC_MINISWHITE;
  // 2-bit unsigned single-sample pages on the sample road are the only non-palette pages read into
  // an index format.
  const bool twoBits = road == Road::Samples && t.bits == 2 && t.samplesPerPixel == 1 && UnsignedSamples(t);
  if (t.photometric == PHOTOMETRIC_PALETTE) {
    // One bit through a colour map stays one bit, with the map's two colours.
    format = t.bits == 1 ? dfBlackWhite : t.bits < 5 ? dfColor16 : dfColor256;
    palette = ReadColorMap(tif, t.bits);
  } else if (t.photometric <= PHOTOMETRIC_MINISBLACK && road != Road::Samples &&
             (t.bits == 1 || t.bits == 4 || t.bits == 8)) {
    format = t.bits == 1 ? dfBlackWhite : t.bits == 4 ? dfGray16 : dfGray256;
  } else if (t.photometric <= PHOTOMETRIC_MINISBLACK && twoBits) {
    format = dfGray16;
  }

  // Pages with a read-only codec or JPEG are read, but keep NewImage's default kind; a writable
  // kind must still fit the format, or the page is refused before any pixel is read.
  const int kind = TiffKindOfTag(t.compression, t.t4Options);
  if (kind < 0 && !ReadOnlyCodec(t.compression))
    throw ETiffError(FormatCorvaneMessage(kTiffUnsupportedCompressionTag, {std::to_string(t.compression)}));
  // LZW, JPEG and the other read-only codecs are never written: such pictures keep NewImage's kind.
  const bool writable = kind >= 0 && kind != tcJpeg;
  if (writable) CheckKind(kind, format);

  // Starts from inches in case the unit tag is absent; a missing resolution gives 0 dpi.
  uint16_t unit = RESUNIT_INCH;
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float xRes = 0, yRes = 0;
  const uint16_t xDpi = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes) == 1 ? DpiOf(xRes, unit) : 0;
  const uint16_t yDpi = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes) == 1 ? DpiOf(yRes, unit) : 0;

  // NewImage resets the compression kind, so SetCompression has to come after it.
  NewImage(static_cast<int32_t>(t.width), static_cast<int32_t>(t.length), format,
           t.photometric == PHOTOMETRIC_PALETTE ? &palette : nullptr, xDpi, yDpi);
  if (writable) SetCompression(kind);

  const int32_t width = Width(), height = Height();
  const size_t stride = RowStride();
  if (rgba) {
    // width × height four-byte pixels, already checked against kMaxPixelBytes above.
    std::vector<uint32_t> raster(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Refusing the kind and failing on the data are told apart.
    char why[1024] = "";
    TIFFRGBAImage image{};
    // libtiff writes its reason into why, but the user's message is built from the page's own
    // tags.
    if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&image, tif, 1, why)) RaiseWords(UnreadableKind(t));
    // Bottom-left orientation makes raster row 0 the picture's bottom row, so picture row y is
    // taken from raster row height − 1 − y.
    image.req_orientation = ORIENTATION_BOTLEFT;
    const int got = TIFFRGBAImageGet(&image, raster.data(), t.width, t.length);
    TIFFRGBAImageEnd(&image);
    if (!got) RaiseWords(kDamagedData);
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
        // Index formats get the colour packed with red in bits 16–23, green in 8–15 and blue in
        // 0–7.
        for (int32_t x = 0; x < width; ++x)
          SetPixel(x, y, (TIFFGetR(src[x]) << 16) | (TIFFGetG(src[x]) << 8) | TIFFGetB(src[x]));
      }
    }
    return;  // libtiff's RGBA reader has already applied min-is-white
  }

  if (road == Road::Samples) {
    ReadSamples(tif, t, *this);
    return;
  }

  // No more than either the decoded row or the picture row holds; 1-bit width 100 decodes 13 bytes
  // a row.
  const size_t copy = static_cast<size_t>(std::min<uint64_t>(t.scanline, stride));
  // Fax pages are read one scan line at a time in order, the way TIFFReadScanline reads through
  // compressed strips.
  if (t.fax) {
    std::vector<uint8_t> line(static_cast<size_t>(t.scanline));
    for (int32_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) RaiseWords(kDamagedData);
      std::memcpy(ScanLine(y), line.data(), copy);
    }
  } else {
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, t.length);
    // One strip's decoded bytes, checked against the limit before the buffer is allocated.
    const uint64_t stripBytes = uint64_t{rowsPerStrip} * t.scanline;
    if (stripBytes > kMaxPixelBytes) throw EPictureTooLarge("Strip too large");
    std::vector<uint8_t> strip(static_cast<size_t>(stripBytes));
    // Whole bytes per pixel, e.g. 4 for 8-bit RGBA.
    const int step = t.samples;
    // Colour rows of three or more samples go pixel by pixel; other rows are copied,
    // never more than a picture row holds.
    const bool perPixel =
        format == dfTrueColor && t.bits == 8 && step >= 3 && uint64_t(step) * t.width <= t.scanline;
    // Alpha is flattened only for three colours plus an unassociated alpha; any other extra sample
    // is skipped over by step.
    const bool alpha = perPixel && t.unassociatedAlpha && step >= 4 && t.samplesPerPixel - t.extraSamples == 3;
    for (uint32_t row0 = 0; row0 < t.length; row0 += rowsPerStrip) {
      const uint32_t rows = std::min(rowsPerStrip, t.length - row0);
      // The last strip may hold fewer rows, and want asks for just those.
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
          // TIFF stores red, green, blue; the picture row stores blue, green, red.
          dst[0] = src[2];
          dst[1] = src[1];
          dst[2] = src[0];
          if (alpha) Flatten(dst, src[3]);
        }
      }
    }
  }
  // Only the strip road gets here, and its grey rows keep the file's levels, so min-is-white 1-,
  // 4- and 8-bit grey is negated now.
  if (minIsWhite && IsGrayFormat(format)) TNegativeTransform().Apply(*this);
}

// Walks the directory chain from the first. Returns 0 when even the first directory cannot be
// read, and stops counting at kMaxPages.
int TTiffGraphic::GetImageCount(TStream& stream) {
  TMemoryStream scratch;
  TiffFile file(ForTags(stream, scratch), "r");
  if (!file) RaiseStep("TIFFOpen");
  if (!TIFFSetDirectory(file.get(), 0)) return 0;
  int count = 1;
  while (count < kMaxPages && TIFFReadDirectory(file.get())) ++count;
  return count;
}

// header_ stays cleared when the file will not open, the page is out of range or a size is
// missing; once the size is read, errors from ReadDepthTags propagate with Width and Height
// already set.
void TTiffGraphic::ReadHeader(TStream& stream, int page) {
  header_ = TTiffHeader{};
  TMemoryStream scratch;
  TiffFile tiff(ForTags(stream, scratch), "r");
  PageTags t;
  if (!tiff || page < 1 || !TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(page - 1)) || !ReadSize(tiff.get(), t))
    return;
  header_.Width = t.width;
  header_.Height = t.length;
  ReadDepthTags(tiff.get(), t);
  header_.CompressionTag = t.compression;
  header_.BitsPerPixel = static_cast<uint16_t>(t.depth);
  // Tags with no kind are stored as 0, not −1.
  header_.Kind = static_cast<uint8_t>(std::max(0, TiffKindOfTag(t.compression, t.t4Options)));
  header_.Photometric = t.photometric;
}

void TTiffGraphic::LoadTiffFile(const std::filesystem::path& file, int page) {
  const TStreamEmptier emptier(stream_);
  {
    TFileStream in(file, TFileMode::fmOpenRead);
    // The whole file is read into stream_; the TFileStream closes at the end of this block, before
    // any parsing.
    std::vector<uint8_t> bytes(static_cast<size_t>(in.Size()));
    in.ReadExact(bytes.data(), bytes.size());
    stream_ = TMemoryStream(std::move(bytes));
  }
  // A page of −1 reads only the first page's header, not its pixels.
  ReadHeader(stream_, page == -1 ? 1 : page);
  if (page == -1) return;
  // Back to 0 after ReadHeader's seeks, so that ReadImage reads stream_ in place instead of
  // copying it from wherever the header read stopped.
  stream_.SetPosition(0);
  ReadImage(stream_, page);
}

// At position 0 libtiff writes straight to the stream. Elsewhere the TIFF is built in memory
// first, since its offsets count from its own first byte, and then copied in at the position.
void TTiffGraphic::SaveToStream(TStream& stream) {
  if (stream.Position() == 0) {
    Write(stream, false);
    return;
  }
  TMemoryStream scratch;
  Write(scratch, false);
  stream.WriteExact(scratch.Bytes());
}

// An empty stream gets a plain save; otherwise libtiff's append mode adds a directory to the TIFF,
// which must begin at the stream's position 0.
void TTiffGraphic::AppendToStream(TStream& stream) {
  if (stream.Size() == 0) {
    SaveToStream(stream);
    return;
  }
  stream.SetPosition(0);
  Write(stream, true);
}

// The kind is checked against the format before the handle opens. Tags are set first, the rows are
// written in order, and the flush comes last.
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
  // Group 3 gets its Compression set before Group3Options, a tag libtiff only accepts once the fax
  // codec is chosen.
  if (kind == tcFaxGroup3_1D || kind == tcFaxGroup3_2D) {
    setInt(TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    setInt(TIFFTAG_GROUP3OPTIONS, kind == tcFaxGroup3_2D ? GROUP3OPT_2DENCODING : 0);
  }
  // CheckKind has limited kind to the allowed kinds, which are all rows of kKinds.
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

  // True colour is written as three 8-bit samples; other formats use their own bit count as one
  // sample.
  const int bits = format == dfTrueColor ? 8 : DibFormatBits(format);
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  bool complement = false;
  if (format == dfBlackWhite) {
    // Fax pages are written min-is-white, with their bytes complemented when the palette puts dark
    // first; a light-first palette's rows already have 0 as light and go out unchanged. Other
    // black-and-white pages are min-is-white only when light comes first.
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
    // 2^bits entries, e.g. 16 for 4-bit; entries past the palette's used colours stay 0.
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

  // Each row is copied into line, so complementing or swapping never changes the picture itself.
  std::vector<uint8_t> line(RowStride());
  for (int32_t y = 0; y < Height(); ++y) {
    std::memcpy(line.data(), ScanLine(y), line.size());
    if (complement) {
      for (uint8_t& b : line) b = static_cast<uint8_t>(~b);
    } else if (format == dfTrueColor) {
      // Swaps blue and red in every pixel; padding bytes past Width() × 3 are left as they are.
      for (size_t x = 0; x + 2 < static_cast<size_t>(Width()) * 3; x += 3) std::swap(line[x], line[x + 2]);
    }
    // Rows go out in order, the way TIFFWriteScanline writes compressed strips.
    if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) RaiseStep("TIFFWriteScanline");
  }
  // The flush writes the directory, and TiffFile's TIFFClose then releases the handle.
  if (!TIFFFlush(tif)) RaiseStep("TIFFWriteDirectory");
}

}  // namespace kelvra
