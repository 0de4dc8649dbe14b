// The TIFF reader of imglib, pages included, and the one call front ends save a TIFF
// file with.
#pragma once

#include <filesystem>
#include <optional>

#include "imaging/bitmap.h"
#include "imaging/dib_graphic.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {

// The reader "TIFF" (TIF, TIFF), pages included. Its header read marks Paged the files
// its load cannot take: several pages, 1 bit, or a header the own reader refuses.
ImgReader TiffReader();
// Registers (or re-registers) it; call after ImgInit.
void RegisterTiffReader();

// One page, encoded in memory, written beside path and renamed over it. Without a kind
// the picture's default (Fax Group 4 for black and white, Packbits otherwise). Raises
// ETiffError, ECorvaneError for a kind the picture's format cannot take, or
// EFileWriteError when the file cannot be written.
void SaveTiffFile(const std::filesystem::path& path, const TDibGraphic& picture, std::optional<int> kind = {});
// The working bitmap: palette bitmaps keep their palette, others are written at 24 bits.
void SaveTiffFile(const std::filesystem::path& path, const TBitmap& bitmap, std::optional<int> kind = {});

}  // namespace kelvra
