// Making one thumbnail: the JPEG decode at reduced scale (worker or owner thread),
// reading other pictures, and the pure drawing steps on 24-bit bitmaps (fit on white,
// icon thumbnails, the display-size shrink and the selection overlay).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "explorer/thumb_cache.h"
#include "imaging/bitmap.h"

namespace kelvra {

// ---- Drawing ---------------------------------------------------------------------

// A white 168 x 126 24-bit bitmap.
void BlankThumb(TBitmap& thumb);
// The picture fitted into 166 x 124 (FitToBox) and drawn centred on a white 168 x 126
// bitmap by a nearest-neighbour stretch (no smoothing). Any pixel format. False for an
// empty picture (thumb is then blank).
bool RenderThumb(const TBitmap& picture, TBitmap& thumb);
// MakeIconThumb: the icon (24-bit, already on white) stretched to 63 x 63 at (52, 31)
// of a white 168 x 126 bitmap. An empty icon leaves the thumbnail blank.
void MakeIconThumb(const TBitmap& icon, TBitmap& thumb);
// A plain page-shaped icon for callers that have no icon theme (kelvra-cli).
void GenericFileIcon(TBitmap& icon);
void WarningIcon(TBitmap& icon);

// The display-size shrink in place: row y takes source row min(H-1, (H-1)*y/dh),
// column x takes min(W-1, (W-1)*x/(dw-1)). Does nothing unless the display size is
// smaller in some direction and positive.
void ShrinkThumb(TBitmap& bitmap, int32_t displayWidth, int32_t displayHeight);
// The selected look: pixels with odd x and odd y turned white, then a 2-pixel frame
// of the highlight colour (blue, green, red) around the bitmap.
void SelectionOverlay(TBitmap& bitmap, uint8_t blue, uint8_t green, uint8_t red);

// ---- JPEG ------------------------------------------------------------------------

inline constexpr int kJpegErrNone = 0;
inline constexpr int kJpegErrHeader = 666;
inline constexpr int kJpegErrRetryJfif = 52;
inline constexpr int kJpegErrWarning = 67;

struct TJpegThumbResult {
  bool Ok = false;
  int Error = 0;          // 0, 666, or the library's message code
  int32_t Width = 0;      // the picture's size and bits from its header
  int32_t Height = 0;
  int Bits = 0;
  bool UsedEmbedded = false;
  bool Declined = false;  // a worker refused it (grey): the owner thread is to make it
};

// Algorithm of one JPEG thumbnail over the whole file's bytes: header, the embedded
// picture when allowed, the JFIF search after error 52, then the size-request decode
// (336 x 252, fast integer DCT, no block smoothing) into decoded. A worker declines
// pictures that are not 24-bit. Never throws.
TJpegThumbResult DecodeJpegThumb(std::span<const uint8_t> file, bool embeddedThumbs, bool worker, TBitmap& decoded);

// MakeJpegThumb on the owner thread: the decode, then once more without the embedded
// picture when that failed, then the warning icon. thumb gets the fitted picture.
// Returns the last decode's result (Ok false when the warning icon was drawn).
TJpegThumbResult MakeJpegThumb(const std::filesystem::path& file, bool embeddedThumbs, TBitmap& thumb);

// ---- Other pictures --------------------------------------------------------------

// Pictures above this many pixels are not decoded for a thumbnail.
inline constexpr uint64_t kThumbMaxPixels = 100'000'000;
// JPEG files above this are not read whole for a thumbnail.
inline constexpr uint64_t kThumbMaxJpegBytes = uint64_t{1} << 30;

enum class TPictureThumb {
  Made,         // thumb holds the picture
  TooLarge,     // above kThumbMaxPixels (or 32001 or more in both directions)
  Failed,       // a picture type, but unreadable or not renderable
  NotAPicture,  // no reader takes the extension
};
struct TPictureThumbResult {
  TPictureThumb Kind = TPictureThumb::Failed;
  int32_t Width = 0, Height = 0;
  int Bits = 0;
};
// LoadPictureForThumb and RenderThumb for a picture that is not a JPEG: the header is
// read first, then the picture through its format's reader. Never throws.
TPictureThumbResult MakePictureThumb(const std::filesystem::path& file, std::string_view upperExt, TBitmap& thumb);

}  // namespace kelvra
