/*
 * Makes single thumbnails and draws on 24-bit bitmaps. DecodeJpegThumb turns a JPEG's bytes into a
 * reduced-scale picture without throwing, and a worker thread can call it because it touches only
 * its own arguments. MakeJpegThumb and MakePictureThumb read a file on the owner thread and pass
 * the picture to RenderThumb, which centres it on a white thumbnail. When decoding fails they fall
 * back to a blank thumbnail or the warning icon. ShrinkThumb and SelectionOverlay change a
 * finished bitmap in place for display.
 */
#include "explorer/thumb_maker.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/formats/picture_formats.h"
#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_error.h"
#include "imaging/jpeg/jpeg_thumb_modes.h"
#include "platform/atomic_file.h"

namespace kelvra {

namespace {

// The size request handed to SizeRequestScale, so the decoder reduces the scale only as far as
// this box still allows.
constexpr int32_t kJpegRequestW = 336, kJpegRequestH = 252;
// Passed as both the width and the height limit to SizeRequestAllowed for the chosen scale.
constexpr int32_t kJpegLimit = 32000;
// Icons are stretched to this square whatever their own size.
constexpr int32_t kIconSide = 63;

// Writes pixels in B, G, R byte order, so the bitmap must already be 24-bit.
void Fill(TBitmap& b, uint8_t blue, uint8_t green, uint8_t red) {
  for (int32_t y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width(); ++x) row[3 * x] = blue, row[3 * x + 1] = green, row[3 * x + 2] = red;
  }
}

// Out-of-range coordinates are skipped, so the drawing code below can run a shape past the edges
// without checking.
void Pixel(TBitmap& b, int32_t x, int32_t y, uint8_t blue, uint8_t green, uint8_t red) {
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
  uint8_t* p = b.ScanLine(y) + 3 * x;
  p[0] = blue, p[1] = green, p[2] = red;
}

// Nearest-neighbour stretch of a 24-bit picture into dest at (left, top), size w x h,
// sampling each target pixel's centre.
void StretchInto(const TBitmap& src, TBitmap& dest, int32_t left, int32_t top, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || src.Empty()) return;
  const int64_t sw = src.Width(), sh = src.Height();
  std::vector<int32_t> columns(static_cast<size_t>(w));
  // Each target column samples the source column under its centre. For example, w = 3 and sw = 6
  // give columns 1, 3 and 5. The min keeps the index at sw - 1 or below.
  for (int32_t x = 0; x < w; ++x) columns[x] = static_cast<int32_t>(std::min(sw - 1, ((2 * x + 1) * sw) / (2 * w)));
  for (int32_t y = 0; y < h; ++y) {
    const int32_t dy = top + y;
    // Rows and columns outside dest are skipped, so a negative left or top only clips the picture.
    if (dy < 0 || dy >= dest.Height()) continue;
    const uint8_t* s = src.ScanLine(static_cast<int32_t>(std::min(sh - 1, ((2 * y + 1) * sh) / (2 * h))));
    uint8_t* d = dest.ScanLine(dy);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t dx = left + x;
      if (dx < 0 || dx >= dest.Width()) continue;
      std::memcpy(d + 3 * dx, s + 3 * columns[x], 3);
    }
  }
}

}  // namespace

// ---- Drawing ---------------------------------------------------------------------

void BlankThumb(TBitmap& thumb) {
  // Resetting the bitmap first drops any old pixel format, so the result is always a fresh 24-bit
  // white bitmap.
  thumb = TBitmap();
  thumb.SetSize(kThumbWidth, kThumbHeight);
  Fill(thumb, 255, 255, 255);
}

bool RenderThumb(const TBitmap& picture, TBitmap& thumb) {
  BlankThumb(thumb);
  // The blank thumbnail is kept when the picture is empty, and the caller gets false.
  if (picture.Empty()) return false;
  // The picture is fitted into the inner box, and the shifts below centre it, rounding the offset
  // down when the spare width or height is odd.
  const TFitSize f = FitToBox(picture.Width(), picture.Height(), kThumbInnerWidth, kThumbInnerHeight);
  TBitmap spare;
  StretchInto(In24Bits(picture, spare), thumb, (kThumbWidth - f.Width) >> 1, (kThumbHeight - f.Height) >> 1, f.Width,
              f.Height);
  return true;
}

void MakeIconThumb(const TBitmap& icon, TBitmap& thumb) {
  BlankThumb(thumb);
  if (icon.Empty()) return;
  TBitmap spare;
  StretchInto(In24Bits(icon, spare), thumb, (kThumbWidth - kIconSide) >> 1, (kThumbHeight - kIconSide) >> 1, kIconSide,
              kIconSide);
}

void GenericFileIcon(TBitmap& icon) {
  icon = TBitmap();
  icon.SetSize(32, 32);
  Fill(icon, 255, 255, 255);
  // A sheet with its top-right corner folded.
  for (int32_t y = 2; y < 30; ++y)
    for (int32_t x = 6; x < 26; ++x) {
      // Skips the triangle above the diagonal x - 19 = y - 2, which cuts off the top-right corner.
      // On row 2 every x from 20 upward is cut.
      const bool cut = x - 19 > y - 2;
      if (cut) continue;
      // The outline is the sheet border, the diagonal, and the fold's two sides: column 19 down to
      // row 8, and row 8 right of column 19.
      const bool edge = x == 6 || x == 25 || y == 2 || y == 29 || x - 19 == y - 2 || (x == 19 && y < 9) ||
                        (y == 8 && x > 19);
      // Inside the sheet, every fourth row from 12 onward gets a grey text line between columns 10
      // and 22.
      if (edge)
        Pixel(icon, x, y, 64, 64, 64);
      else if (y > 10 && y % 4 == 0 && x > 9 && x < 23)
        Pixel(icon, x, y, 160, 160, 160);
    }
}

void WarningIcon(TBitmap& icon) {
  icon = TBitmap();
  icon.SetSize(32, 32);
  Fill(icon, 255, 255, 255);
  // A yellow triangle with a black exclamation mark.
  for (int32_t y = 3; y < 30; ++y) {
    // The half-width grows with the row. Row 3 gives 0, which is an empty span, so the apex is a
    // point. Row 29 gives 15, which fills columns 1 to 30.
    const int32_t half = (y - 3) * 15 / 26;
    for (int32_t x = 16 - half; x <= 15 + half; ++x) Pixel(icon, x, y, 0, 200, 255);
  }
  // Black bar of the exclamation mark, rows 10 to 21.
  for (int32_t y = 10; y < 22; ++y)
    for (int32_t x = 14; x < 18; ++x) Pixel(icon, x, y, 0, 0, 0);
  // Its dot, rows 24 to 26, with a white gap of two rows above it.
  for (int32_t y = 24; y < 27; ++y)
    for (int32_t x = 14; x < 18; ++x) Pixel(icon, x, y, 0, 0, 0);
}

void ShrinkThumb(TBitmap& bitmap, int32_t displayWidth, int32_t displayHeight) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (bitmap.Empty() || displayWidth <= 0 || displayHeight <= 0) return;
  // The bitmap is left alone when it already fits in both directions. When only one direction is
  // too big, the other keeps its size because dw and dh are capped at w and h.
  if (displayWidth >= w && displayHeight >= h) return;
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
  const int32_t dw = std::min(displayWidth, w), dh = std::min(displayHeight, h);
  std::vector<int32_t> columns(static_cast<size_t>(dw));
  for (int32_t x = 0; x < dw; ++x)
    columns[x] = dw > 1 ? std::min(w - 1, static_cast<int32_t>(int64_t{w - 1} * x / (dw - 1))) : 0;
  // Source rows are never above their target row (dh <= h), so rows go top down
  // through one spare row.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int32_t y = 0; y < dh; ++y) {
    // With h = 10 and dh = 5, the source rows are 0, 1, 3, 5 and 7. Copying the source row into
    // row first means memcpy never reads and writes the same memory when sy equals y.
    const int32_t sy = std::min(h - 1, static_cast<int32_t>(int64_t{h - 1} * y / dh));
    std::memcpy(row.data(), bitmap.ScanLine(sy), row.size());
    uint8_t* d = bitmap.ScanLine(y);
    for (int32_t x = 0; x < dw; ++x) std::memcpy(d + 3 * x, row.data() + 3 * columns[x], 3);
  }
  // Cropping to dw x dh happens only after all rows are moved, since the moves read rows beyond
  // the new height.
  bitmap.SetSize(dw, dh);
}

void SelectionOverlay(TBitmap& bitmap, uint8_t blue, uint8_t green, uint8_t red) {
  if (bitmap.Empty()) return;
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Lightens the picture with white dots on every odd pixel. The frame comes after the dots, so it
  // covers any dots on the border.
  for (int32_t y = 1; y < h; y += 2)
    for (int32_t x = 1; x < w; x += 2) Pixel(bitmap, x, y, 255, 255, 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) Pixel(bitmap, x, y, blue, green, red);
}

// ---- JPEG ------------------------------------------------------------------------

TJpegThumbResult DecodeJpegThumb(std::span<const uint8_t> file, bool embeddedThumbs, bool worker, TBitmap& decoded) {
  TJpegThumbResult r;
  decoded = TBitmap();
  TJpegHeader header;
  try {
    // A header that cannot be read ends the decode with kJpegErrHeader and leaves decoded empty.
    header = ReadJpegHeaderBytes(file);
  } catch (...) {
    r.Error = kJpegErrHeader;
    return r;
  }
  r.Width = header.Width, r.Height = header.Height, r.Bits = header.Depth;
  // Only the owner thread handles JPEGs that are not 24-bit. A worker returns Declined, and the
  // record goes back to the owner.
  if (worker && header.Depth != 24) {
    r.Declined = true;
    return r;
  }
  std::span<const uint8_t> data = file;
  TJpegHeader dataHeader = header;
  if (embeddedThumbs) {
    // The embedded picture is used only when its own header reads. Otherwise data and dataHeader
    // still describe the whole file.
    if (auto embedded = EmbeddedThumbnailData(file)) {
      try {
        dataHeader = ReadJpegHeaderBytes(*embedded);
        data = *embedded;
        r.UsedEmbedded = true;
      } catch (...) {
        // An embedded picture without a readable header: the file itself is decoded.
      }
    }
  }
  bool searched = false;
  // The loop runs at most twice: once on data, and once more after a JFIF search, which only
  // happens for kJpegErrRetryJfif on the file's own data.
  for (;;) {
    try {
      TJpegDecodeOptions o;
      o.Scale = SizeRequestScale(dataHeader.Width, dataHeader.Height, kJpegRequestW, kJpegRequestH);
      o.Fast = true;
      o.Smoothing = false;
      // A scaled size that SizeRequestAllowed refuses is reported as a header error before any
      // decoding.
      if (!SizeRequestAllowed(dataHeader.Width, dataHeader.Height, o.Scale, kJpegLimit, kJpegLimit)) {
        r.Error = kJpegErrHeader;
        return r;
      }
      DecodeJpegBytes(data, o, decoded);
      r.Error = kJpegErrNone;
      break;
    } catch (const EJpegError& e) {
      decoded = TBitmap();
      r.Error = e.Code();
    } catch (...) {
      decoded = TBitmap();
      r.Error = kJpegErrHeader;
    }
    // Junk before the header: look for "JFIF" and try once more from there.
    if (r.Error != kJpegErrRetryJfif || r.UsedEmbedded || searched) break;
    searched = true;
    const auto moved = JfifSearch(file);
    // A result of the same size means the search moved nothing, so there is no second try.
    if (moved.size() == file.size()) break;
    try {
      dataHeader = ReadJpegHeaderBytes(moved);
    } catch (...) {
      break;
    }
    data = moved;
    // Width, Height and Bits now describe the data that starts at the found position.
    r.Width = dataHeader.Width, r.Height = dataHeader.Height, r.Bits = dataHeader.Depth;
  }
  if (decoded.Empty()) {
    // A decode that threw nothing but gave no pixels still counts as a failure.
    if (r.Error == kJpegErrNone) r.Error = kJpegErrHeader;
    return r;
  }
  // A warning code still counts as Ok, because pixels were decoded.
  r.Ok = r.Error == kJpegErrNone || r.Error == kJpegErrWarning;
  return r;
}

TJpegThumbResult MakeJpegThumb(const std::filesystem::path& file, bool embeddedThumbs, TBitmap& thumb) {
  TJpegThumbResult r;
  std::vector<uint8_t> bytes;
  try {
    // A file that cannot be read, or is larger than kThumbMaxJpegBytes when ReadWholeFile refuses
    // it, gives a blank thumbnail and Ok false, not the warning icon.
    bytes = ReadWholeFile(file, kThumbMaxJpegBytes);
  } catch (...) {
    r.Error = kJpegErrHeader;
    BlankThumb(thumb);
    return r;
  }
  TBitmap decoded;
  r = DecodeJpegThumb(bytes, embeddedThumbs, false, decoded);
  // When embedded thumbnails were allowed, the second decode uses only the file's own data. It is
  // skipped after a header error.
  if (!r.Ok && embeddedThumbs && r.Error != kJpegErrHeader) r = DecodeJpegThumb(bytes, false, false, decoded);
  // Any failure from here on draws the warning icon, and the result keeps the last decode's size
  // and error code.
  if (r.Ok && RenderThumb(decoded, thumb)) return r;
  r.Ok = false;
  TBitmap warning;
  WarningIcon(warning);
  MakeIconThumb(warning, thumb);
  return r;
}

// ---- Other pictures --------------------------------------------------------------

TPictureThumbResult MakePictureThumb(const std::filesystem::path& file, std::string_view upperExt, TBitmap& thumb) {
  TPictureThumbResult r;
  BlankThumb(thumb);
  const ImgReader* reader = FindPictureReader(upperExt);
  if (!reader) {
    r.Kind = TPictureThumb::NotAPicture;
    return r;
  }
  try {
    ImgReadOptions options;
    options.BackgroundColor = 0x00FFFFFF;
    const ImgHeader h = ReadPictureHeader(*reader, file.string(), options);
    // Any depth above 15 is reported as 24, because that is the format of the rendered thumbnail.
    r.Width = h.Width, r.Height = h.Height, r.Bits = h.Depth > 15 ? 24 : h.Depth;
    // A zero or negative size returns the default Failed kind with a blank thumbnail.
    if (h.Width <= 0 || h.Height <= 0) return r;
    // The header decides before any pixel is decoded: a huge picture would cost its
    // whole size in memory for a 168 x 126 result.
    if (uint64_t(h.Width) * uint64_t(h.Height) > kThumbMaxPixels || (h.Width >= 32001 && h.Height >= 32001)) {
      r.Kind = TPictureThumb::TooLarge;
      return r;
    }
    PixelStore pixels;
    // Pictures that are paged, or whose reader has no load function, go through ImgOpenSolo
    // instead. A null handle again gives Failed.
    if (reader->load && !h.Paged) {
      pixels = reader->load(file.string(), options).Pixels;
    } else {
      ImgHandle handle = ImgOpenSolo(file.string());
      if (!handle) return r;
      pixels = ImgTakePixels(handle);
    }
    TBitmap picture;
    picture.AdoptStore(std::move(pixels));
    if (!RenderThumb(picture, thumb)) return r;
    r.Kind = TPictureThumb::Made;
  } catch (...) {
    BlankThumb(thumb);
    r.Kind = TPictureThumb::Failed;
  }
  return r;
}

}  // namespace kelvra
