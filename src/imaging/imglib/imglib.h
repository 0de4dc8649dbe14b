// imglib: our imaging library. Opens pictures through a registry of readers,
// reports their size and depth, and makes new pictures from old ones by
// scaling, rotating, mirroring and changing the colour depth.
//
// Conventions:
// - Pictures have sides of at most 1,048,576 pixels and at most 2 GiB of
//   pixel data; anything larger fails with kImgErrTooLarge.
// - Pictures live in a PixelStore (bottom-up DIB rows, BGR, palette of
//   TRGBQuad). Palette pictures always carry exactly 2^bits palette entries
//   (shorter palettes are padded with black), so every index is valid.
// - Functions returning ImgHandle give an empty handle on failure; functions
//   returning int give nonzero on success and 0 on failure.
// - Every call first sets the status to kImgOk; a failure sets a code and a
//   text. The status is kept per thread (each thread sees its own last call).
// - Nothing throws out of these functions: every error, out-of-memory
//   included, becomes a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/pixel_store.h"

namespace kelvra {

// ---- Status codes (ImgGetStatus) -------------------------------------------
enum : int {
  kImgOk = 0,
  kImgErrNoImage = 1,        // the handle is empty
  kImgErrArgument = 2,       // a size, flag, page, depth or count out of range
  kImgErrRead = 3,           // the file could not be read
  kImgErrUnknownFormat = 4,  // no reader accepts the data
  kImgErrBadData = 5,        // a reader rejected the data (text says why)
  kImgErrTooLarge = 6,       // the picture or file exceeds the size cap
  kImgErrNoMemory = 7,       // an allocation failed
};

int ImgGetStatus();
std::string ImgGetStatusText();  // "" when the last call succeeded

// ---- Library life cycle ------------------------------------------------------
// The built-in readers (BMP/DIB) are present from the start. ImgShutdown drops
// every reader registered with ImgRegisterReader and clears the status;
// ImgInit restores the built-in readers. Both are safe to call any number of
// times and in any order; codecs register themselves after ImgInit.
void ImgInit();
void ImgShutdown();

// ---- Readers -----------------------------------------------------------------
// What a header-only read learns about a file, without decoding its pixels.
struct ImgHeader {
  int32_t Width = 0, Height = 0;
  int Depth = 0;       // bits per pixel as the viewer counts them (above 15 is 24)
  int32_t Pages = 1;
  bool Paged = false;  // decode through a handle with pages (ImgOpenSolo), not load
};

// The options of a file decode; each reader takes those that concern it.
struct ImgReadOptions {
  uint32_t BackgroundColor = 0;  // 0x00BBGGRR; PNG transparency is flattened onto it
  int PcdStep = 3;               // Photo CD step, limited to what the disc holds and allows
  // JPEG: decode at 1/2, 1/4 or 1/8 when the Half JPEG chooser asks for it.
  bool ScaleJpeg = false;
  int32_t AreaWidth = 0, AreaHeight = 0;
  int32_t HalfJpegThreshold = 85;
  bool Embedded = false;                       // JPEG: the EXIF thumbnail instead
  std::function<void(int percent)> Progress;  // JPEG
};

// A decoded file and what its reader knows beyond the pixels.
struct ImgLoaded {
  PixelStore Pixels;
  int32_t FileWidth = 0, FileHeight = 0;  // the file's size when decoded reduced
  int32_t ReductionFactor = 1;
  bool EmbeddedFound = false;
  std::string InfoText;    // Photo CD information
  std::string RightsFile;  // Photo CD rights file, "" when none
  bool Damaged = false;    // only part of the picture could be read; the rest is filled
};

// A file format: how it is recognised, measured and decoded. decode, header and
// load throw a std::exception whose what() says what is wrong (for decode it
// becomes the status text); page is 1-based and within pageCount. imglib's
// opening uses probe, pageCount and decode; the viewer's probe and open use
// header and load.
struct ImgReader {
  std::string name;                     // format name, e.g. "BMP"
  std::vector<std::string> extensions;  // upper case, no dot: "BMP", "DIB"
  std::function<bool(const uint8_t* data, size_t size)> probe;     // is_a on the first bytes
  std::function<int(const uint8_t* data, size_t size)> pageCount;  // null means 1
  std::function<PixelStore(const uint8_t* data, size_t size, int page)> decode;
  // Header-only read of a file; null: open it with ImgOpenSolo and ask the handle.
  std::function<ImgHeader(const std::string& path, const ImgReadOptions& options)> header;
  // Decode of a file with the options; null: only through a handle (Paged).
  std::function<ImgLoaded(const std::string& path, const ImgReadOptions& options)> load;
};

// Adds a reader; a reader with the same name is replaced. Readers registered
// later win over earlier ones for the same extension. 0 when name, probe or
// decode is missing.
int ImgRegisterReader(ImgReader reader);

// ---- Handles -----------------------------------------------------------------
struct ImgImage;  // the picture behind a handle (internal)

// Owns one picture; move-only, frees itself. Empty means failure / none.
class ImgHandle {
 public:
  ImgHandle();
  explicit ImgHandle(std::unique_ptr<ImgImage> image);
  ImgHandle(ImgHandle&&) noexcept;
  ImgHandle& operator=(ImgHandle&&) noexcept;
  ImgHandle(const ImgHandle&) = delete;
  ImgHandle& operator=(const ImgHandle&) = delete;
  ~ImgHandle();

  explicit operator bool() const { return image_ != nullptr; }
  ImgImage* get() const { return image_.get(); }
  void reset();

 private:
  std::unique_ptr<ImgImage> image_;
};

// Laid out as a BITMAPINFOHEADER (40 bytes) of the current page.
struct TImgInfo {
  uint32_t Size = 40;
  int32_t Width = 0;
  int32_t Height = 0;  // positive: the store is bottom-up
  uint16_t Planes = 1;
  uint16_t BitCount = 0;  // 1, 4, 8 or 24
  uint32_t Compression = 0;  // always BI_RGB
  uint32_t SizeImage = 0;    // stride x height
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  uint32_t ClrUsed = 0;  // palette entries, 0 for 24 bits
  uint32_t ClrImportant = 0;
};
static_assert(sizeof(TImgInfo) == 40);

// Flags reported by ImgGetInfoStruct.
enum : uint32_t {
  kImgInfoPalette = 1,    // pixels are palette indices
  kImgInfoGray = 2,       // every palette entry is a grey (R = G = B)
  kImgInfoMultiPage = 4,  // the source has more than one page
};

// Depth as callers use it: bits x planes, anything above 15 counted as 24.
int ImgDepth(const TImgInfo& info);

// Opens a file (mapped read-only while a multi-page source stays open); the
// reader is chosen by extension (case-insensitive), else by probing the
// contents. The second argument is reserved and must be 0.
ImgHandle ImgOpenSolo(const std::string& path, int reserved = 0);
// Opens bytes in memory; typeHint is an extension such as "TIF" or "BMP"
// (with or without dot, any case) or null; probing is the fallback. The bytes
// are copied when the source has more than one page, so the caller's buffer
// need not outlive the handle.
ImgHandle ImgOpenMem(const uint8_t* data, size_t size, const char* typeHint);
// A handle owning a packed DIB: a BITMAPINFOHEADER (40 bytes or one of the
// longer versions), the colour table, then the pixels. BI_RGB only; 1, 4, 8,
// 24 and 32 bits (32 becomes 24); top-down (negative height) is accepted.
ImgHandle ImgFromDIB(std::vector<uint8_t> packedDib);
// A handle owning the given pixels (checked for consistency).
ImgHandle ImgFromPixels(PixelStore pixels);
// Releases the picture; the handle becomes empty. Always 1.
int ImgClose(ImgHandle& h);

int ImgPageCount(const ImgHandle& h, int32_t& count);
int ImgGetPage(const ImgHandle& h, int32_t& page);  // 1-based
int ImgSetPage(ImgHandle& h, int32_t page);         // decodes that page
int ImgGetInfoStruct(const ImgHandle& h, TImgInfo& info, uint32_t& flags);

// The pixels of the current page; an empty store for an empty handle.
const PixelStore& ImgPixels(const ImgHandle& h);
// Moves the current page's pixels out instead of copying them. The handle keeps its
// pages: ImgSetPage decodes any page again, the current one included.
PixelStore ImgTakePixels(ImgHandle& h);
// The palette of a palette picture, empty for 24 bits or an empty handle.
std::vector<TRGBQuad> ImgGetPalette(const ImgHandle& h);
// "BMP" for files opened by that reader, "DIB" for ImgFromDIB, "" for
// ImgFromPixels; new handles made from a handle keep its name.
std::string ImgFormatName(const ImgHandle& h);

// ---- Scaling -----------------------------------------------------------------
// Source rectangle of ImgCopy, inclusive on all sides, in top-down
// coordinates: (0, 0, width - 1, height - 1) is the whole picture. It is
// clipped to the picture; nothing left after clipping is an error.
struct TImgRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum : uint32_t {
  // Nearest neighbour at the same depth and palette (intermediate copies).
  kImgCopyPlain = 0,
  // 1-bit pictures: a target pixel is black when any source pixel it covers
  // is black (the darker palette entry). Output stays 1-bit. Other depths
  // are scaled as with kImgCopySmooth.
  kImgCopyPreserveBlack = 1,
  // As kImgCopyPreserveBlack for white (the lighter palette entry).
  kImgCopyPreserveWhite = 2,
  // Smooth scaling: area averaging along an axis that shrinks, bicubic
  // (Catmull-Rom) along one that grows. 24-bit and colour-palette pictures
  // come out 24-bit; pictures whose palette is all greys (including 1-bit
  // black and white) come out 8-bit grey (palette entry i = grey i).
  kImgCopySmooth = 4,
  // 1-bit pictures: each target pixel is the area average of the source
  // pixels it covers, as an 8-bit grey, so small text stays readable.
  // Other depths are scaled as with kImgCopySmooth.
  kImgCopyGrayAverage = 32,
};

// New handle of exactly width x height (both >= 1) from rect (or the whole
// picture when null). Exactly one of the flag values above; others are an
// error.
ImgHandle ImgCopy(const ImgHandle& h, int32_t width, int32_t height, const TImgRect* rect,
                  uint32_t flags);

// ---- Rotation and mirroring ------------------------------------------------
// Turns the picture counter-clockwise by angle hundredths of a degree (taken
// modulo 36000, negative angles too). 0 copies; 9000, 18000 and 27000 move
// pixels exactly. Other angles give the bounding box of the turned picture
// with the uncovered corners in bgColor, a Windows colour 0x00BBGGRR.
// 24-bit pictures are sampled bilinearly (edges blend into the background);
// palette pictures keep their depth and palette and are sampled nearest, the
// background being the palette entry nearest to bgColor.
ImgHandle ImgRotate(const ImgHandle& h, int32_t angle, uint32_t bgColor);

// The same on a pixel store, for callers that hold no handle; they throw
// (std::bad_alloc, EPictureTooLarge) instead of setting a status.
PixelStore RotatePixels(const PixelStore& source, int32_t angle, uint32_t bgColor);
void MirrorPixels(PixelStore& pixels, int horizontal, int vertical);

// In place. horizontal: mirror about the horizontal axis (top and bottom
// change places); vertical: mirror about the vertical axis (left and right
// change places). Nonzero on success.
int ImgMirror(ImgHandle& h, int horizontal, int vertical);

// ---- Colour depth --------------------------------------------------------------
// Method codes of ImgReduceColors: one dither bit, optionally the grey bit,
// and one palette bit. The program passes 20, 36, 68 (standard to optimal),
// the same plus 8 for greys, 1, 2, 4 for black and white, and 32 to
// posterize.
enum : int {
  kImgDitherNone = 1,      // nearest palette entry (also when no dither bit is set)
  kImgDitherOrdered = 2,   // 8x8 Bayer matrix
  kImgDitherFloyd = 4,     // Floyd-Steinberg error diffusion
  kImgReduceGray = 8,      // palette of evenly spaced greys (i x 255 / (colors - 1))
  kImgPaletteFixed = 16,   // fixed palette: 16 VGA colours for 16, else a 6x6x6
                           // cube plus grey ramp (uniform cube for fewer colours)
  kImgPaletteMedianCut = 32,  // median cut over a 5-bit-per-channel histogram
  kImgPaletteWu = 64,         // Wu's variance-minimising quantiser
};
// Without a palette bit: 2 colours give black and white (grey, then the
// dither), more colours use kImgPaletteWu. With more than one dither or
// palette bit the strongest wins (Floyd over ordered over none; Wu over median
// cut over fixed). The grey bit overrides the palette bits.

// New handle with at most `colors` (2..256) colours: 1 bit for 2 colours,
// 4 bits up to 16, 8 bits above.
ImgHandle ImgReduceColors(const ImgHandle& h, int colors, int method);

// New handle at 4, 8 or 24 bits with every pixel's colour kept; the palette is
// kept (padded) for 4 and 8 bits. Asking for fewer bits than the picture has
// is an error.
ImgHandle ImgIncreaseColors(const ImgHandle& h, int bits);

}  // namespace kelvra
