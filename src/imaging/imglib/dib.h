// Packed DIBs and BMP files: the one format the library reads by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/imglib/imglib.h"

namespace kelvra::imglib {

// Parses a packed DIB (header, colour table, pixels). When pixelOffset is
// nonzero the pixels start there instead of right after the colour table
// (a BMP file's bfOffBits, counted from the start of data). Throws EImgError
// with kImgErrBadData or kImgErrTooLarge on anything out of range.
PixelStore ParsePackedDib(const uint8_t* data, size_t size, uint64_t pixelOffset = 0);

// The same, reusing the buffer's memory for the pixels where the layout allows.
PixelStore ParsePackedDib(std::vector<uint8_t>&& dib);

// A packed DIB of the store (header, colour table, its rows as they are), as the
// clipboard carries pictures.
std::vector<uint8_t> PackDib(const PixelStore& s);

// The built-in reader of BMP/DIB files (BITMAPFILEHEADER + packed DIB).
ImgReader BmpReader();

}  // namespace kelvra::imglib
