// The PNG reader of imglib, and the one call front ends save a PNG file with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "imaging/bitmap.h"
#include "imaging/dib_graphic.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {

// The reader "PNG". Opened through a handle, transparency is flattened onto the file's
// background colour, or white when it has none; loaded, onto the options' colour.
ImgReader PngReader();
// Registers (or re-registers) it; call after ImgInit.
void RegisterPngReader();

// A PNG held in an icon as 24-bit rows, transparency blended onto black as icons show
// it; the icon reader's PNG decoder. Raises EPNGError.
PixelStore DecodeIconPng(std::span<const uint8_t> bytes);

// Encodes in memory, writes beside path and renames over it. Raises EPNGError, or
// EFileWriteError when the file cannot be written.
void SavePngFile(const std::filesystem::path& path, const TDibGraphic& picture, bool interlaced);
// The working bitmap: palette bitmaps keep their palette, others are written at 24 bits.
void SavePngFile(const std::filesystem::path& path, const TBitmap& bitmap, bool interlaced);

}  // namespace kelvra
