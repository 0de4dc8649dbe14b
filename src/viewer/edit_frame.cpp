/*
 * Holds the viewer's pixel-level edits on PixelStore rows at 1, 4, 8 or 24 bits per pixel. Every
 * entry point first clips its region with ClipToPicture, so the row and column loops stay inside
 * the picture. PixelAt gives one comparable value per pixel at any depth, which the trim's
 * uniform-row and uniform-column tests build on. Copying keeps the source depth, while drawing
 * converts palette pixels to BGR and needs a 24-bit target.
 */
#include "viewer/edit_frame.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "imaging/pixel_rows.h"

namespace kelvra {
namespace {

// Index or BGR value of one pixel, comparable across a row.
uint32_t PixelAt(const PixelStore& p, const uint8_t* row, int32_t x) {
  // Depths other than 24, 8 and 4 are read as 1 bit, most significant bit first. At 4 bits an even
  // x takes the high nibble: x = 3 reads the low nibble of byte 1.
  switch (p.BitsPerPixel) {
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 8: return row[x];
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
  }
}

bool RowUniform(const PixelStore& p, int32_t y, int32_t left, int32_t right, uint32_t colour) {
  const uint8_t* row = p.Row(y);
  for (int32_t x = left; x < right; ++x)
    if (PixelAt(p, row, x) != colour) return false;
  return true;
}

bool ColumnUniform(const PixelStore& p, int32_t x, int32_t top, int32_t bottom, uint32_t colour) {
  for (int32_t y = top; y < bottom; ++y)
    if (PixelAt(p, p.Row(y), x) != colour) return false;
  return true;
}

}  // namespace

TSelection ClipToPicture(TSelection s, int32_t width, int32_t height) {
  // Normalising first puts Left <= Right and Top <= Bottom. Clamping Right to at least Left keeps
  // the width from going negative: a selection from -10 to 50 on a picture 40 wide becomes 0..40.
  s = NormalizeSelection(s);
  s.Left = std::clamp(s.Left, 0, std::max(width, 0));
  s.Top = std::clamp(s.Top, 0, std::max(height, 0));
  s.Right = std::clamp(s.Right, s.Left, std::max(width, 0));
  s.Bottom = std::clamp(s.Bottom, s.Top, std::max(height, 0));
  return s;
}

PixelStore CopyRegion(const PixelStore& source, TSelection region) {
  const TSelection r = ClipToPicture(region, source.Width, source.Height);
  if (r.Empty()) throw std::invalid_argument("The region lies outside the picture");
  PixelStore out;
  out.Allocate(r.Width(), r.Height(), source.BitsPerPixel);
  out.Palette = source.Palette;
  out.XPelsPerMeter = source.XPelsPerMeter;
  out.YPelsPerMeter = source.YPelsPerMeter;
  const int bits = source.BitsPerPixel;
  // Byte-aligned depths copy each row slice directly. Below 8 bits the region's left edge can fall
  // inside a byte, so each whole source row is unpacked to indices and repacked starting at
  // r.Left.
  if (bits >= 8) {
    const size_t bytes = static_cast<size_t>(r.Width()) * (bits / 8);
    for (int32_t y = 0; y < r.Height(); ++y)
      std::memcpy(out.Row(y), source.Row(r.Top + y) + static_cast<size_t>(r.Left) * (bits / 8), bytes);
    return out;
  }
  std::vector<uint8_t> indices(static_cast<size_t>(source.Width));
  for (int32_t y = 0; y < r.Height(); ++y) {
    UnpackIndices(source.Row(r.Top + y), bits, source.Width, indices.data());
    PackIndices(indices.data() + r.Left, bits, r.Width(), out.Row(y));
  }
  return out;
}

TSelection TrimmedRegion(const PixelStore& p, TSelection region) {
  TSelection r = ClipToPicture(region, p.Width, p.Height);
  if (r.Empty()) return r;
  // The reference colour is the top-left pixel of the clipped region, not of the whole picture.
  const uint32_t colour = PixelAt(p, p.Row(r.Top), r.Left);
  TSelection t = r;
  while (t.Top < t.Bottom && RowUniform(p, t.Top, t.Left, t.Right, colour)) ++t.Top;
  // After this check row t.Top holds a pixel of another colour at some column, so the loops below
  // need no bounds: the bottom loop stops at row t.Top at the latest, and the column loops stop at
  // that pixel's column.
  if (t.Top == t.Bottom) return {};  // one colour throughout: nothing to keep
  while (RowUniform(p, t.Bottom - 1, t.Left, t.Right, colour)) --t.Bottom;
  while (ColumnUniform(p, t.Left, t.Top, t.Bottom, colour)) ++t.Left;
  while (ColumnUniform(p, t.Right - 1, t.Top, t.Bottom, colour)) --t.Right;
  return t;
}

void DrawInto(PixelStore& target, const PixelStore& source, TSelection region) {
  if (target.BitsPerPixel != 24) throw std::invalid_argument("Pasting needs a 24-bit picture");
  const TSelection r = ClipToPicture(region, target.Width, target.Height);
  // The copy is cut to the smaller of the clipped region and the source, so a source larger than
  // the region is cropped, never scaled.
  const int32_t width = std::min(r.Width(), source.Width);
  const int32_t height = std::min(r.Height(), source.Height);
  if (width <= 0 || height <= 0) return;
  // The palette lookup is used only for sources below 24 bits; their rows are turned into BGR in a
  // scratch buffer before the copy.
  const std::array<TRGBQuad, 256> palette = FullPalette(source.Palette);
  std::vector<uint8_t> indices(static_cast<size_t>(source.Width));
  std::vector<uint8_t> bgr(static_cast<size_t>(source.Width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = source.Row(y);
    if (source.BitsPerPixel != 24) {
      UnpackIndices(from, source.BitsPerPixel, source.Width, indices.data());
      IndicesToBgr(indices.data(), source.Width, palette, bgr.data());
      from = bgr.data();
    }
    // Rows are written from the region's top-left corner, taking width * 3 bytes from the start of
    // each source row.
    std::memcpy(target.Row(r.Top + y) + static_cast<size_t>(r.Left) * 3, from, static_cast<size_t>(width) * 3);
  }
}

}  // namespace kelvra
