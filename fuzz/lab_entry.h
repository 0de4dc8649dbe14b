// Shared by the Lab script fuzzer and the corpus replay test: every line of the text
// is split as the interpreter splits it, and the names it would build stay in the
// picture's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lab/lab_files.h"
#include "lab/lab_line.h"
#include "platform/text_decode.h"

namespace kelvra::fuzz {

// False when a line breaks a promise of the parser (a fault); true otherwise.
inline bool LabScriptHolds(const uint8_t* data, size_t size) {
  const std::string text = DecodeOutsideText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& line : SplitTextLines(text)) {
    const TLabLine parsed = ParseLabLine(line);
    // The keyword is the upper-cased line or the part before its first "=".
    const size_t eq = line.find('=');
    const std::string upper = UpperAscii(line);
    if (!parsed.Keyword.empty() && parsed.Keyword != upper &&
        (eq == std::string::npos || parsed.Keyword != upper.substr(0, eq)))
      return false;
    if (parsed.Keyword.empty() && parsed.Args != TLabArgs{}) return false;
    std::string path, error;
    if (LoadFilePath("/pictures/pic.jpg", parsed.Text, path, error) &&
        std::filesystem::path(path).parent_path() != "/pictures")
      return false;
    if (SaveSuffixAllowed(parsed.Text) && (parsed.Text.find('/') != std::string::npos ||
                                           parsed.Text.find("..") != std::string::npos))
      return false;
  }
  return true;
}

}  // namespace kelvra::fuzz
