/*
 * Registers the Photo CD decoder with imglib as the "PCD" reader. Probing and in-memory decoding
 * work on raw bytes and always decode Base. The header and load entries open the file by path,
 * clamp the step option with PcdStep, and set that step before asking for size or pixels. PcdLoad
 * also reads the info record, looks for the rights file and builds the information text before
 * decoding.
 */
#include "imaging/pcd/pcd_reader.h"

#include <algorithm>
#include <filesystem>

#include "imaging/pcd/pcd_image.h"
#include "imaging/pcd/pcd_info.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// The step the Photo-CD option gives, within what the disc has and allows.
int PcdStep(const TPcdHandle& pcd, int stepOption) {
  uint32_t mask = 0;
  int16_t count = 0;
  PCDgetCount(pcd, mask, count);
  const TPcdAttributes attributes = PCDgetAttributes(pcd);
  int allowed = count;
  if (attributes.Encrypted) {
    const uint32_t open = mask & ~static_cast<uint32_t>(attributes.Encrypted);
    // Removes the encrypted bits from the mask and allows steps up to the highest open bit: mask 7
    // with bit 2 encrypted leaves 3, so steps 0 and 1. An empty open mask leaves step 0 alone and
    // keeps __builtin_clz from being called with 0.
    allowed = 1 + (open == 0 ? 0 : 31 - __builtin_clz(open));
  }
  // Clamps the option into 0 .. min(count, allowed) - 1: an option of 5 gives 2 with three steps,
  // and a negative option gives 0.
  return std::max(0, std::min({stepOption, count - 1, allowed - 1}));
}

ImgHeader PcdHeader(const std::string& path, const ImgReadOptions& options) {
  TPcdHandle pcd = PCDopen(fs::path(path));
  PCDsetResolution(pcd, PcdStep(pcd, options.PcdStep));
  const TPcdSize size = PCDgetSize(pcd);
  return {size.Width, size.Height, 24};
}

// Decodes at the step and fills the information text.
ImgLoaded PcdLoad(const std::string& path, const ImgReadOptions& options) {
  TPcdHandle pcd = PCDopen(fs::path(path));
  uint32_t mask = 0;
  int16_t count = 0;
  PCDgetCount(pcd, mask, count);
  const int step = PcdStep(pcd, options.PcdStep);
  PCDsetResolution(pcd, step);
  const TPcdSize size = PCDgetSize(pcd);
  const TPcdImageInfo info = PCDreadImageInfo(pcd);
  const fs::path rights = PcdRightsFilePath(fs::path(path), info.RightsFile);
  const int allowed = count;  // the uncompressed steps are never encrypted
  ImgLoaded loaded;
  // With three steps the maximum and allowed lines read "2 x 3", and current reads step and step +
  // 1, for example "1 x 2" at Base/4.
  loaded.InfoText = PcdInfoText(size.Width, size.Height, {count - 1, count}, {allowed - 1, allowed},
                                {step, step + 1}, PCDgetAttributes(pcd), info, !rights.empty());
  loaded.RightsFile = rights.string();
  PCDsetFormat(pcd, kPcdFormatRgb24);
  TBitmap bitmap;
  PCDloadImage(pcd, bitmap);
  loaded.Pixels = bitmap.TakeStore();
  return loaded;
}

}  // namespace

ImgReader PcdReader() {
  ImgReader reader;
  reader.name = "PCD";
  reader.extensions = {"PCD"};
  reader.probe = [](const uint8_t* data, size_t size) { return IsPcdImagePack({data, size}); };
  // The third argument is ignored here; in-memory decoding always uses Base.
  reader.decode = [](const uint8_t* data, size_t size, int) { return DecodePcdStep({data, size}, kPcdStepBase); };
  reader.header = PcdHeader;
  reader.load = PcdLoad;
  return reader;
}

int RegisterPcdReader() { return ImgRegisterReader(PcdReader()); }

}  // namespace kelvra
