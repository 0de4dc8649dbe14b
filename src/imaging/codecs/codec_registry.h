// Hooks the BMP, PCX, TGA, GIF, PSD and icon readers into imglib and gives front ends
// one call to save a picture as BMP, PCX or TGA.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/dib_graphic.h"
#include "imaging/imglib/imglib.h"

namespace kelvra {

// The readers named "BMP", "PCX", "TGA", "GIF", "PSD" and "ICO" with their probes,
// header-only reads and decodes (the icon is measured through a handle).
std::vector<ImgReader> CodecReaders();
// Registers readers named "BMP" (replacing imglib's built-in one; extensions BMP VGA
// BGA RLE DIB RL4 RL8), "PCX" (PCX PCC), "TGA" (TGA VST AFI), "GIF" (GIF), "PSD" (PSD
// PDD) and "ICO" (ICO). Call after ImgInit; nonzero when all were accepted.
int RegisterCodecReaders();

// formatName "BMP", "PCX" or "TGA" (any case, with or without a dot). The picture is
// encoded in memory, written beside path and renamed over it, so a failure leaves an
// existing file as it was. Raises EGbmError ("gbm_guess_filetype failed." for another
// name, or the codec's own texts) and EFileWriteError when the file cannot be written.
void SavePictureFile(const std::filesystem::path& path, const TDibGraphic& picture, std::string_view formatName);
// The working bitmap: palette bitmaps keep their palette, others are written at 24 bits.
void SavePictureFile(const std::filesystem::path& path, const TBitmap& bitmap, std::string_view formatName);

}  // namespace kelvra
