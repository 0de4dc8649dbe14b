// The picture classes behind the decoder table that read GIF, PSD, PNG, TIFF and
// Photo CD files, kept apart from the table itself.
#pragma once

#include <string>

#include "imaging/bitmap.h"
#include "viewer/picture_loader.h"

namespace kelvra {

// Header-only read of a PNG, PSD, GIF or TIFF file into r (size, depth and, for
// TIFF, whether the imaging library must decode it). Throws on a bad file.
void ProbeOwnHeader(TDecoder decoder, const std::string& path, TProbeResult& r);
// Decodes a PNG, PSD, GIF or TIFF file with its own reader.
void DecodeOwn(TDecoder decoder, const std::string& path, const TOpenOptions& options, TBitmap& bitmap);

// Photo CD: size at the chosen step (the option limited by what the disc allows).
void ProbePhotoCd(const std::string& path, int stepOption, TProbeResult& r);
// Decodes at that step and fills the information text.
void OpenPhotoCd(const std::string& path, int stepOption, TOpenedPicture& picture);

}  // namespace kelvra
