// The entry point fuzz_pcd drives and the core tests replay its corpus through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imaging/pcd/pcd_image.h"
#include "imaging/pcd/pcd_info.h"

namespace kelvra::fuzz {

// Opens the bytes as a Photo CD image pack, reads its record the way the import does
// and loads every step; true when any step loaded.
inline bool PcdEntry(const uint8_t* data, size_t size) {
  TPcdHandle h;
  try {
    h = PCDopenMem({data, size});
  } catch (const EPcdError&) {
    return false;
  }
  const TPcdImageInfo info = PCDreadImageInfo(h);
  const bool rights = !PcdRightsFileName(info.RightsFile).empty();
  bool loaded = false;
  for (int step = 0; step < kPcdStepCount; ++step) {
    PCDsetResolution(h, step);
    const TPcdSize expected = PCDgetSize(h);
    PcdInfoText(expected.Width, expected.Height, {step, expected.Width}, {step, expected.Width},
                {step, expected.Width}, PCDgetAttributes(h), info, rights);
    TBitmap bitmap;
    try {
      PCDloadImage(h, bitmap);
    } catch (const EPcdError&) {
      continue;
    }
    // The size told before loading must be the size loaded.
    if (bitmap.Width() != expected.Width || bitmap.Height() != expected.Height) std::abort();
    loaded = true;
  }
  return loaded;
}

}  // namespace kelvra::fuzz
