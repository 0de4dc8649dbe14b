/*
 * Checks and reads Lab script files, and builds the file names that LOADFILE and SAVE may use. A
 * read is refused before any bytes are read when the reported size exceeds kLabScriptMaxBytes. It
 * is refused after reading when a control byte shows the data is not text; otherwise the bytes are
 * decoded and split into lines. Writing joins the lines with CR LF ends and goes through
 * WriteFileAtomically. Both name checks keep the result directly inside the current picture's
 * folder.
 */
#include "lab/lab_files.h"

#include <filesystem>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/text_decode.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Any byte below 0x20 other than tab, LF or CR counts as binary data; an empty file passes as
// text.
bool LooksLikeText(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes)
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
  return true;
}

// A slash, a backslash or ".." anywhere in the name counts, so even "a..b" is refused.
bool NamesAnotherFolder(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos;
}

}  // namespace

bool ReadLabScriptFile(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  const std::string name = fs::path(path).filename().string();
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = "Cannot read " + name + ".";
    return false;
  }
  // ReadWholeFile enforces the same limit, but checking here first gives the "too large" message
  // rather than a read failure.
  if (size > kLabScriptMaxBytes) {
    error = name + " is too large for a Lab script.";
    return false;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path, kLabScriptMaxBytes);
  } catch (const std::exception&) {
    error = "Cannot read " + name + ".";
    return false;
  }
  if (!LooksLikeText(bytes)) {
    error = name + " is not a text file.";
    return false;
  }
  lines = SplitTextLines(DecodeOutsideText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  return true;
}

bool WriteLabScriptFile(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  try {
    WriteFileAtomically(path, std::string_view(text));
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool LoadFilePath(const std::string& currentFile, const std::string& argument, std::string& path,
                  std::string& error) {
  if (currentFile.empty()) {
    error = "the picture has no file, so there is no folder to load from";
    return false;
  }
  const fs::path current(currentFile);
  const fs::path folder = current.parent_path().lexically_normal();
  fs::path wanted;
  // Example: with current "/pics/cat.jpg", "*_b.png" becomes "/pics/cat_b.png". The part after "*"
  // may not contain a folder part.
  if (!argument.empty() && argument[0] == '*') {
    const std::string rest = argument.substr(1);
    if (NamesAnotherFolder(rest)) {
      error = "\"" + argument + "\" would leave the picture's folder";
      return false;
    }
    wanted = fs::path(current).replace_extension().string() + rest;
  } else {
    wanted = fs::path(argument).is_absolute() ? fs::path(argument) : folder / argument;
  }
  wanted = wanted.lexically_normal();
  // After normalising, the file must sit directly in the picture's folder. So "sub/x.png" and
  // "../x.png" fail, and an absolute path passes only when it names that same folder.
  if (argument.empty() || wanted.parent_path() != folder || !wanted.has_filename()) {
    error = "\"" + argument + "\" is not a file in the picture's folder";
    return false;
  }
  path = wanted.string();
  return true;
}

bool SaveSuffixAllowed(const std::string& suffix) { return !NamesAnotherFolder(suffix); }

}  // namespace kelvra
