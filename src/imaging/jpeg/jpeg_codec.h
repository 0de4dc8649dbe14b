// The libjpeg glue: header reading, decoding straight into bitmap rows and encoding
// from bitmap rows into memory. libjpeg errors surface as EJpegError; nothing is
// ever thrown through libjpeg's own frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "imaging/bitmap.h"

namespace kelvra {

struct TJpegHeader {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Progressive = false;  // more than one scan
  int Depth = 24;            // 8 for a one-component file
};

enum TJpegDither : int { jdOrdered = 0, jdFloydSteinberg = 1, jdNone = 2 };

// Colours of the one-pass quantiser for 8-bit output.
inline constexpr int kJpegQuantColors = 236;
// Largest scale: 1/2^scale, and 4 behaves as 3 (1/8, the library's smallest).
inline constexpr int kJpegMaxScale = 4;

struct TJpegDecodeOptions {
  int Scale = 0;                   // 0..4
  bool Smoothing = false;          // block smoothing
  bool Grayscale = false;          // grey output (8-bit, grey palette)
  bool EightBit = false;           // 236 colours, one pass
  bool Fast = false;               // fast integer DCT, ordered dither
  bool ProgressiveDisplay = false; // show each scan of a multi-scan file
  int Dither = jdNone;             // for 8-bit colour output
};

// Called after each batch of rows with rows x 100 / height; may throw EJpegAbort.
using TJpegProgress = std::function<void(int percent)>;

struct TJpegEncodeOptions {
  int Setting = 48;       // linear quality scale factor, 1..500
  bool Subsample = false; // keep the library's 2x2 chroma subsampling
  bool Optimize = true;
  bool FloatDct = true;
  int Smoothing = 0;      // 0..255, passed unchanged
  bool Grayscale = false;
  bool Progressive = false;
};

// EJpegError(kJpegErrNoHeader) when the header cannot be read.
TJpegHeader ReadJpegHeaderBytes(std::span<const uint8_t> bytes);

// The output size libjpeg gives for the options (header errors as above).
void JpegOutputSize(std::span<const uint8_t> bytes, const TJpegDecodeOptions& options, int32_t& width,
                    int32_t& height);

// What a finished decode found in the data.
struct TJpegDecodeReport {
  bool Damaged = false;  // the data ended early: rows from GoodRows on are mid grey
  int32_t GoodRows = 0;  // output rows that came from the file
};

// Decodes into bitmap: reused when it already has the output size and format (pf24bit,
// or pf8bit for grey and 8-bit output), else given a new store. CMYK and YCCK files
// become blue-green-red (or grey) rows. A file that ends early still decodes, marked
// damaged in report. False when the progress callback aborted (the rows decoded so far stay).
bool DecodeJpegBytes(std::span<const uint8_t> bytes, const TJpegDecodeOptions& options, TBitmap& bitmap,
                     const TJpegProgress& progress = {}, TJpegDecodeReport* report = nullptr);

// The same from a file read a buffer at a time as the decoder goes, never whole in
// memory; the same pictures, reports and errors. A file that cannot be read throws
// std::runtime_error naming it.
bool DecodeJpegFile(const std::filesystem::path& file, const TJpegDecodeOptions& options, TBitmap& bitmap,
                    const TJpegProgress& progress = {}, TJpegDecodeReport* report = nullptr);
// The header from the start of a file (read further only when its markers are longer).
TJpegHeader ReadJpegHeaderFile(const std::filesystem::path& file);

// Encodes the bitmap's rows (converted to 24 bits first when needed), top row first.
std::vector<uint8_t> EncodeJpegBitmap(const TBitmap& source, const TJpegEncodeOptions& options);
// The same from a picture that is not needed afterwards: its memory goes back to the
// system row by row while the encoder fills its own, and source is left empty.
std::vector<uint8_t> EncodeJpegBitmap(TBitmap&& source, const TJpegEncodeOptions& options);

}  // namespace kelvra
