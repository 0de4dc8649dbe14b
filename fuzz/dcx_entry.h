// The entry point fuzz_dcx drives and the core tests replay its corpus through.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "imaging/dcx/dcx_reader.h"
#include "imaging/imglib/imglib.h"

namespace kelvra::fuzz {

// Pages beyond this many are counted but not decoded, so one input stays quick.
inline constexpr int32_t kMaxFuzzDcxPages = 8;

// Opens the bytes as a "DCX" file through imglib and selects its first pages; true when
// the file opened.
inline bool DcxEntry(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    ImgInit();
    return RegisterDcxReader() != 0;
  }();
  if (!registered) return false;
  ImgHandle h = ImgOpenMem(data, size, "DCX");
  if (!h) return false;
  int32_t count = 0;
  ImgPageCount(h, count);
  for (int32_t page = 2; page <= std::min(count, kMaxFuzzDcxPages); ++page) ImgSetPage(h, page);
  return true;
}

}  // namespace kelvra::fuzz
