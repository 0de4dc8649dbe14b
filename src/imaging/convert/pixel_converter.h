// TPixelConverter: rows of samples from one colour model and depth into another, for
// readers that meet planar, 16-bit, CMYK or Lab data.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kelvra {

class EColorConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Colour model codes.
enum : int {
  cmIndexed = 1,
  cmGray = 2,
  cmGrayAlpha = 3,
  cmRGB = 4,
  cmRGBA = 5,
  cmBGR = 6,
  cmBGRA = 7,
  cmNone = 8,  // nothing converts from it
  cmCMYK = 9,
  cmLab = 10,
};

// Bits of the source and target flag bytes.
enum : uint8_t {
  cfAlpha = 1,          // set from the model whenever the conversion is prepared
  cfToneTable = 2,      // 8-bit samples pass the tone table
  cfBigEndian = 4,      // 16-bit source samples are big-endian
  cfLabL255 = 8,        // Lab L stored 0..255
  cfLabOffset128 = 16,  // Lab a and b stored with an offset of 128
};

// The pixel formats a converter's target fits (the bitmap pixel formats of that name).
enum class TConverterPixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf24bit, pf32bit, pfCustom };

// A palette entry as a GDI palette holds it: red, green, blue, flags (blue first when reversed).
using TGdiPaletteEntry = std::array<uint8_t, 4>;

class TPixelConverter {
 public:
  TPixelConverter();

  // 1..16, else "Invalid color depth.".
  void SetSourceBits(int bits);
  void SetTargetBits(int bits);
  // 1..4, else "Invalid pixel depth and target samples.".
  void SetSourceSamples(int samples);
  void SetTargetSamples(int samples);
  void SetSourceModel(int model);
  void SetTargetModel(int model);
  void SetSourceFlags(uint8_t flags);
  void SetTargetFlags(uint8_t flags);

  int SourceBits() const { return srcBits_; }
  int TargetBits() const { return dstBits_; }
  int SourceSamples() const { return srcSamples_; }
  int TargetSamples() const { return dstSamples_; }
  int SourceModel() const { return srcModel_; }
  int TargetModel() const { return dstModel_; }
  uint8_t SourceFlags() const { return srcFlags_; }
  uint8_t TargetFlags() const { return dstFlags_; }

  // Identity until a caller fills it.
  std::array<uint8_t, 256>& ToneTable() { return tone_; }

  // Converts count pixels. planeCount 1: interleaved samples in planes[0]; 2 or more:
  // sample s of every pixel in planes[s]. Mask bit 7 goes with the first pixel of each
  // group of eight; a pixel whose bit is 0 keeps its destination bytes. Raises
  // "Indexed and non-indexed conversion not supported." or "Color conversion failed.".
  void ConvertRow(const uint8_t* const* planes, int planeCount, uint8_t mask, int count, uint8_t* dest);

  TConverterPixelFormat TargetPixelFormat() const;

  // min(count, 256) entries from palette data. layout 0: RGB triples; 1: RGB and a pad
  // byte; 2 or 3: red, green and blue planes (planes[0..2], or one buffer with planes
  // of count bytes each when planeCount is 1).
  std::vector<TGdiPaletteEntry> MakePalette(const uint8_t* const* planes, int planeCount, bool reverse,
                                            int count, int layout) const;
  // 2^min(target bits x target samples, 8) greys, white first when inverted.
  std::vector<TGdiPaletteEntry> MakeGrayPalette(bool inverted) const;

 private:
  enum class Routine {
    None, Copy16, Rescale16, Packed, SampleRescale,
    RgbToRgb, RgbToBgr, BgrToRgb, BgrToBgr, CmykToRgb, CmykToBgr, LabToRgb, LabToBgr,
  };
  void Prepare();
  void Changed() { needsPreparing_ = true; }
  uint32_t ReadSample(const uint8_t* const* planes, int planeCount, int64_t pixel, int sample) const;
  void WriteSample(uint8_t* dest, int64_t pixel, int sample, uint32_t value) const;
  uint8_t To8(uint32_t v) const;
  uint32_t FromTone8(uint8_t v) const;
  void ConvertPixel(const uint8_t* const* planes, int planeCount, int64_t pixel, uint8_t* dest) const;

  int srcModel_ = cmRGB, dstModel_ = cmBGR;
  int srcBits_ = 8, dstBits_ = 8;
  int srcSamples_ = 3, dstSamples_ = 3;
  uint8_t srcFlags_ = 0, dstFlags_ = 0;
  std::array<uint8_t, 256> tone_{};
  Routine routine_ = Routine::None;
  bool needsPreparing_ = true;
};

// What a PSD file brings: its colour kind (a model code), bits per sample and channels.
struct TPsdLayout {
  int ColorKind = cmRGB;
  int Bits = 8;
  int Channels = 3;
};

// Sets the converter up for a PSD file's pixel data and returns the bitmap's pixel format.
TConverterPixelFormat SetUpPsdConverter(TPixelConverter& converter, const TPsdLayout& psd);

}  // namespace kelvra
