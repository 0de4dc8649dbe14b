/*
 * Reads a Photo CD image pack from a file or from memory and turns one of its three uncompressed
 * resolution steps into an upright 24-bit PixelStore. Opening checks the header mark and copies
 * the bytes up to the end of the largest step into a TPcdImage, which also holds the chosen step.
 * Every PCD call first goes through Need, which throws on an empty handle. Loading runs
 * DecodePcdStep: it checks that the bytes reach the step's end, converts PhotoYCC rows to blue,
 * green and red through shared lookup tables, and turns the result by the rotation stored in the
 * header.
 */
#include "imaging/pcd/pcd_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace kelvra {
namespace {

// The pack is made of 2048-byte sectors. Sector 1 holds the image pack
// information (IPI); its fields are addressed from the sector's start.
constexpr size_t kSector = 0x800;
constexpr size_t kIpi = kSector;
constexpr char kIpiMark[] = "PCD_IPI";
constexpr size_t kIpiMarkLength = sizeof(kIpiMark) - 1;
constexpr size_t kVersionAt = kIpi + 7;
constexpr size_t kMediumAt = kIpi + 21;
constexpr size_t kProductTypeAt = kIpi + 22;
constexpr size_t kScannerProductAt = kIpi + 62;
constexpr size_t kPhotofinisherAt = kIpi + 165;
constexpr size_t kCopyrightStatusAt = kIpi + 331;
constexpr size_t kCopyrightFileAt = kIpi + 332;
constexpr size_t kCopyrightFileLength = 12;
constexpr uint8_t kRestrictionsApply = 1;
// Image component attributes: the low two bits give the rotation.
constexpr size_t kAttributesAt = kIpi + 0x602;
// Everything up to here must be present for the pack to open.
constexpr size_t kHeaderBytes = 2 * kSector;

struct TStepLayout {
  size_t Offset;
  int32_t Width;
  int32_t Height;
};

// Each step is stored landscape as pairs of luma rows followed by one row of
// each chroma component at half width (one chroma sample per 2 x 2 pixels).
constexpr TStepLayout kSteps[kPcdStepCount] = {
    {4 * kSector, 192, 128},
    {23 * kSector, 384, 256},
    {96 * kSector, 768, 512},
};

// Counts bytes from the pack's start to the end of the step, at 1.5 bytes per pixel for the luma
// plus two quarter-size chroma planes; for Base that is 96 x 2048 + 768 x 512 x 3 / 2 = 786432.
constexpr size_t StepEnd(const TStepLayout& s) {
  return s.Offset + static_cast<size_t>(s.Width) * static_cast<size_t>(s.Height) * 3 / 2;
}

// Nothing past the end of the largest step is read.
constexpr size_t kBytesKept = StepEnd(kSteps[kPcdStepBase]);

constexpr const char* kMediumNames[] = {
    "Color negative", "Color reversal", "Color hard copy", "Thermal hard copy", "B&W negative",
    "B&W reversal",   "B&W hard copy",  "Internegative",   "Synthetic image",
};

void CheckPack(std::span<const uint8_t> bytes) {
  if (!IsPcdImagePack(bytes)) throw EPcdError("Not a Photo CD image pack");
}

const TPcdImage& Need(const TPcdHandle& h) {
  if (!h) throw EPcdError("No Photo CD image is open");
  return *h;
}

// Copies min(length, N) bytes starting at at, and the field's other bytes keep their NUL; at +
// min(length, N) must lie inside bytes.
template <size_t N>
void CopyField(std::array<char, N>& field, std::span<const uint8_t> bytes, size_t at, size_t length = N) {
  std::memcpy(field.data(), bytes.data() + at, std::min(length, N));
}

// PhotoYCC to RGB, in 16.16 fixed point:
//   L = 1.3584 Y, C1' = 2.2179 (C1 - 156), C2' = 1.8215 (C2 - 137)
//   R = L + C2', G = L - 0.194 C1' - 0.509 C2', B = L + C1'
// Values above reference white are clipped.
struct TYccTables {
  int32_t Luma[256];
  int32_t RedC2[256];
  int32_t GreenC1[256];
  int32_t GreenC2[256];
  int32_t BlueC1[256];

  // Each entry is one term of the formulas above for one byte value, so a pixel needs only
  // additions. Y 0 with chroma bytes 156 and 137 makes every chroma term 0, which gives black, and
  // Y 100 gives L = 135.84, or 8902410 in fixed point.
  TYccTables() {
    auto fixed = [](double v) { return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); };
    for (int i = 0; i < 256; ++i) {
      const double c1 = 2.2179 * (i - 156);
      const double c2 = 1.8215 * (i - 137);
      Luma[i] = fixed(1.3584 * i);
      RedC2[i] = fixed(c2);
      GreenC1[i] = fixed(-0.194 * c1);
      GreenC2[i] = fixed(-0.509 * c2);
      BlueC1[i] = fixed(c1);
    }
  }
};

const TYccTables& Tables() {
  static const TYccTables tables;
  return tables;
}

// Adding one half (0x8000) before dropping the 16 fraction bits rounds to the nearest value, and
// the clamp keeps it in 0..255: 135.84 becomes 136, and 1.3584 x 200 = 271.68 becomes 255.
inline uint8_t ToByte(int32_t fixed) {
  const int32_t v = (fixed + 0x8000) >> 16;
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The step as stored (landscape), top row first in the store's row order.
PixelStore DecodeLandscape(std::span<const uint8_t> bytes, const TStepLayout& s) {
  PixelStore p;
  p.Allocate(s.Width, s.Height, 24);
  const TYccTables& t = Tables();
  const size_t w = static_cast<size_t>(s.Width);
  // Each pair of picture rows is a block of 3w bytes: two luma rows of w bytes, then w/2 bytes of
  // C1 and w/2 bytes of C2 shared by both rows. For Base (w 768), pair 10 starts 23040 bytes past
  // the offset, and its C1 run starts 1536 bytes into the block.
  for (int32_t pair = 0; pair < s.Height / 2; ++pair) {
    const uint8_t* block = bytes.data() + s.Offset + static_cast<size_t>(pair) * 3 * w;
    const uint8_t* c1 = block + 2 * w;
    const uint8_t* c2 = c1 + w / 2;
    for (int half = 0; half < 2; ++half) {
      const uint8_t* luma = block + half * w;
      uint8_t* out = p.Row(2 * pair + half);
      for (size_t x = 0; x < w; ++x) {
        const int32_t l = t.Luma[luma[x]];
        // Pixels x and x + 1, with x even, read the same chroma bytes, as do both rows of the
        // pair.
        const uint8_t b1 = c1[x / 2], b2 = c2[x / 2];
        out[3 * x] = ToByte(l + t.BlueC1[b1]);
        out[3 * x + 1] = ToByte(l + t.GreenC1[b1] + t.GreenC2[b2]);
        out[3 * x + 2] = ToByte(l + t.RedC2[b2]);
      }
    }
  }
  return p;
}

// Turns a 24-bit picture by quarter turns counter-clockwise.
PixelStore Turn(PixelStore src, int quarterTurns) {
  if (quarterTurns == 0) return src;
  const int32_t w = src.Width, h = src.Height;
  const bool swap = quarterTurns != 2;
  PixelStore dst;
  dst.Allocate(swap ? h : w, swap ? w : h, 24);
  for (int32_t dy = 0; dy < dst.Height; ++dy) {
    uint8_t* out = dst.Row(dy);
    for (int32_t dx = 0; dx < dst.Width; ++dx) {
      int32_t x, y;
      // Each output pixel (dx, dy) fetches its source pixel. After one turn of a 768 x 512
      // picture, the 512 x 768 result's top-left pixel comes from source (767, 0); after three
      // turns it comes from (0, 511).
      switch (quarterTurns) {
        case 1: x = w - 1 - dy, y = dx; break;
        case 2: x = w - 1 - dx, y = h - 1 - dy; break;
        default: x = dy, y = h - 1 - dx; break;
      }
      std::memcpy(out + 3 * dx, src.Row(y) + 3 * x, 3);
    }
  }
  return dst;
}

// The low two bits give 0 to 3 quarter turns. kAttributesAt lies below kHeaderBytes, so any span
// that passed CheckPack holds this byte.
int RotationOf(std::span<const uint8_t> bytes) { return bytes[kAttributesAt] & 3; }

}  // namespace

bool IsPcdImagePack(std::span<const uint8_t> bytes) {
  return bytes.size() >= kHeaderBytes && std::memcmp(bytes.data() + kIpi, kIpiMark, kIpiMarkLength) == 0;
}

PixelStore DecodePcdStep(std::span<const uint8_t> bytes, int step) {
  CheckPack(bytes);
  if (step < 0 || step >= kPcdStepCount)
    throw EPcdError("Photo CD resolution step " + std::to_string(step) + " does not exist");
  const TStepLayout& s = kSteps[step];
  // A pack shorter than kBytesKept still opens, and only the steps whose last byte it holds
  // decode: bytes that end after Base/4 load steps 0 and 1 but throw for step 2.
  if (bytes.size() < StepEnd(s))
    throw EPcdError("Photo CD file is truncated: it ends before the " + std::to_string(s.Width) + " x " +
                    std::to_string(s.Height) + " picture");
  return Turn(DecodeLandscape(bytes, s), RotationOf(bytes));
}

TPcdHandle PCDopen(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status))
    throw EPcdError("Cannot open file \"" + path.string() + "\"");
  const uint64_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) throw EPcdError("Cannot open file \"" + path.string() + "\"");
  // Reads no further than kBytesKept; a file shorter than kHeaderBytes is read whole and then
  // refused by CheckPack.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, kBytesKept)));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<size_t>(in.gcount()) != bytes.size()) throw EPcdError("Cannot read file \"" + path.string() + "\"");
  CheckPack(bytes);
  auto image = std::make_unique<TPcdImage>();
  image->Bytes = std::move(bytes);
  return image;
}

TPcdHandle PCDopenMem(std::span<const uint8_t> bytes) {
  CheckPack(bytes);
  auto image = std::make_unique<TPcdImage>();
  const auto kept = bytes.first(std::min(bytes.size(), kBytesKept));
  image->Bytes.assign(kept.begin(), kept.end());
  return image;
}

void PCDclose(TPcdHandle& h) { h.reset(); }

TPcdAttributes PCDgetAttributes(const TPcdHandle& h) {
  Need(h);
  return {};
}

void PCDgetCount(const TPcdHandle& h, uint32_t& resolutionMask, int16_t& count) {
  Need(h);
  resolutionMask = (1u << kPcdStepCount) - 1;
  count = kPcdStepCount;
}

int PCDgetResolution(const TPcdHandle& h) { return Need(h).Step; }

void PCDsetResolution(TPcdHandle& h, int step) {
  Need(h);
  if (step < 0 || step >= kPcdStepCount)
    throw EPcdError("Photo CD resolution step " + std::to_string(step) + " does not exist");
  h->Step = step;
}

int PCDgetRotation(const TPcdHandle& h) { return RotationOf(Need(h).Bytes); }

TPcdSize PCDgetSize(const TPcdHandle& h) {
  const TPcdImage& image = Need(h);
  const TStepLayout& s = kSteps[image.Step];
  // Odd rotations swap the sides, so Base with rotation 1 reports 512 x 768.
  if (RotationOf(image.Bytes) % 2) return {s.Height, s.Width};
  return {s.Width, s.Height};
}

TPcdImageInfo PCDreadImageInfo(const TPcdHandle& h) {
  const std::span<const uint8_t> bytes = Need(h).Bytes;
  TPcdImageInfo info;
  info.Version = bytes[kVersionAt];
  const uint8_t medium = bytes[kMediumAt];
  if (medium < std::size(kMediumNames)) {
    const char* name = kMediumNames[medium];
    // Copies the name without its NUL; MediaType starts zeroed and the longest name has 17 bytes,
    // so the field stays NUL-ended.
    std::memcpy(info.MediaType.data(), name, std::strlen(name));
  }
  CopyField(info.ProductType, bytes, kProductTypeAt);
  CopyField(info.Scanner, bytes, kScannerProductAt);
  CopyField(info.Photofinisher, bytes, kPhotofinisherAt);
  // RightsFile is filled only when the status byte equals kRestrictionsApply, and then only 12 of
  // its 30 bytes, so bytes 12 onward stay NUL.
  if (bytes[kCopyrightStatusAt] == kRestrictionsApply)
    CopyField(info.RightsFile, bytes, kCopyrightFileAt, kCopyrightFileLength);
  return info;
}

void PCDsetFormat(TPcdHandle& h, int format) {
  Need(h);
  if (format != kPcdFormatRgb24) throw EPcdError("Photo CD output format " + std::to_string(format) + " is not supported");
}

void PCDloadImage(const TPcdHandle& h, TBitmap& bitmap) {
  const TPcdImage& image = Need(h);
  bitmap.AdoptStore(DecodePcdStep(image.Bytes, image.Step));
}

}  // namespace kelvra
