// Photo CD image packs: our own reader of the three uncompressed resolutions
// (Base/16 192 x 128, Base/4 384 x 256, Base 768 x 512), with the operations
// the viewer calls to open a disc picture, choose a step and load it.
//
// Every failure (a file that cannot be read, is not an image pack, or is too
// short for what is asked of it) raises EPcdError with a plain text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/pixel_store.h"

namespace kelvra {

class EPcdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Resolution steps, smallest first; the step index runs from 0 to kPcdStepCount - 1.
inline constexpr int kPcdStepBase16 = 0;
inline constexpr int kPcdStepBase4 = 1;
inline constexpr int kPcdStepBase = 2;
inline constexpr int kPcdStepCount = 3;

// PCDsetFormat's code for 24-bit colour output, the only output we make.
inline constexpr int kPcdFormatRgb24 = 11;

struct TPcdAttributes {
  uint8_t Encrypted = 0;  // the uncompressed steps are never encrypted: always 0
  uint8_t Watermark = 0;  // likewise never watermarked: always 0
};

// The picture's texts, as fixed character fields: a field ends at its first NUL
// (or fills its whole length); unused fields are all NUL.
struct TPcdImageInfo {
  uint8_t Version = 0;                   // major number of the image pack's format version
  std::array<char, 20> MediaType{};      // the film or print that was scanned ("Color negative", ...)
  std::array<char, 20> ProductType{};    // its product code as the scanner recorded it
  std::array<char, 16> Scanner{};        // scanner product name
  std::array<char, 60> Photofinisher{};  // as recorded; all 0xFF on discs that leave it unset
  std::array<char, 30> RightsFile{};     // the disc's rights file name; blank without restrictions
};

struct TPcdSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// An opened image pack: the bytes of its header and uncompressed steps.
struct TPcdImage {
  std::vector<uint8_t> Bytes;
  int Step = kPcdStepBase;
};

using TPcdHandle = std::unique_ptr<TPcdImage>;

// Opens a file or bytes in memory; only the part holding the header and the three
// steps is kept. Refuses anything that is not an image pack; a pack cut short opens,
// and loading a step it does not hold fails.
TPcdHandle PCDopen(const std::filesystem::path& path);
TPcdHandle PCDopenMem(std::span<const uint8_t> bytes);
// Releases the pack; the handle becomes empty.
void PCDclose(TPcdHandle& h);

TPcdAttributes PCDgetAttributes(const TPcdHandle& h);
// resolutionMask has bit i set for every step i we can read (7), count is kPcdStepCount.
void PCDgetCount(const TPcdHandle& h, uint32_t& resolutionMask, int16_t& count);
int PCDgetResolution(const TPcdHandle& h);
// Steps outside 0 .. count - 1 are refused.
void PCDsetResolution(TPcdHandle& h, int step);
// Quarter turns counter-clockwise that bring the scanned picture upright (0 to 3),
// from the header; PCDgetSize and PCDloadImage apply it.
int PCDgetRotation(const TPcdHandle& h);
// The picture's size at the chosen step, turned upright (portrait pictures are taller).
TPcdSize PCDgetSize(const TPcdHandle& h);
TPcdImageInfo PCDreadImageInfo(const TPcdHandle& h);
// Only kPcdFormatRgb24 is accepted.
void PCDsetFormat(TPcdHandle& h, int format);
// The chosen step as a 24-bit bitmap, upright.
void PCDloadImage(const TPcdHandle& h, TBitmap& bitmap);

// The same decoding on bytes that are not copied: 24-bit pixels of one step, upright.
PixelStore DecodePcdStep(std::span<const uint8_t> bytes, int step);
// True when the bytes carry the image pack's header mark.
bool IsPcdImagePack(std::span<const uint8_t> bytes);

}  // namespace kelvra
