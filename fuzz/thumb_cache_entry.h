// Shared by the cache file fuzzer and the corpus replay test: a ".rec" file from disk is
// checked and read; what reads must write back and read again to the same record and
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "explorer/thumb_cache.h"

namespace kelvra::fuzz {

// True when the bytes read as a cache file. Aborts when a file that read does not
// survive the round trip.
inline bool ThumbFileEntry(const uint8_t* data, size_t size) {
  TFileRecord record;
  TBitmap thumb;
  if (!DecodeThumbFile(std::span(data, size), record, thumb)) return false;
  const auto again = EncodeThumbFile(record, thumb);
  TFileRecord record2;
  TBitmap thumb2;
  if (!DecodeThumbFile(again, record2, thumb2) || !(record2 == record)) std::abort();
  for (int y = 0; y < thumb.Height(); ++y)
    if (std::memcmp(thumb.ScanLine(y), thumb2.ScanLine(y), size_t(thumb.Width()) * 3) != 0) std::abort();
  return true;
}

}  // namespace kelvra::fuzz
