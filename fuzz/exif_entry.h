// The entry point fuzz_exif drives and the core tests replay its corpus through: the
// JPEG text scan, the EXIF date and both file edits over arbitrary bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imaging/jpeg/jpeg_text.h"

namespace kelvra::fuzz {

// Aborts on a broken promise; returns whether the texts could be read.
inline bool ExifTextsRead(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  auto require = [](bool held) {
    if (!held) __builtin_trap();
  };
  const std::string date = ExifDateText(bytes);
  require(date.empty() || date.rfind("Taken = ", 0) == 0 || date.rfind("Edited = ", 0) == 0);
  for (TStripMode mode : {TStripMode::CommentsOnly, TStripMode::AllExtraInfo}) {
    try {
      require(StripJpegText(bytes, mode).size() <= size);
    } catch (const EJpegTextError&) {
    }
  }
  try {
    const std::string text = "fuzz\r\n";
    require(InsertJpegComment(bytes, text).size() == size + text.size() + 4);
  } catch (const EJpegTextError&) {
  }
  try {
    const TJpegText text = ScanJpegText(bytes);
    require(text.ExifFound || text.ExifLines.empty());
    require(text.CommentFound || text.Comments.empty());
    return true;
  } catch (const EJpegTextError&) {
    return false;
  }
}

}  // namespace kelvra::fuzz
