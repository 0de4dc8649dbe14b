// The files a script touches: ".bip" script files, and the names LOADFILE and SAVE
// build, which stay inside the picture's own folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra {

// Scripts are a few lines; anything near this is not a script.
inline constexpr uint64_t kLabScriptMaxBytes = 1u << 20;

// Reads a ".bip" file (UTF-8 or Windows-1252, any line end). False with the reason when
// it cannot be read, is not text or is too large for a script.
bool ReadLabScriptFile(const std::string& path, std::vector<std::string>& lines, std::string& error);
// Writes the lines with CR LF ends beside the target, then renames over it.
bool WriteLabScriptFile(const std::string& path, const std::vector<std::string>& lines, std::string& error);

// The file LOADFILE names: a leading "*" stands for the current file without its
// extension (whatever its length); other names are taken in the current file's folder.
// False with the reason for a name outside that folder or without a current file.
bool LoadFilePath(const std::string& currentFile, const std::string& argument, std::string& path,
                  std::string& error);

// A SAVE suffix ends up in the file name: it may not name another folder.
bool SaveSuffixAllowed(const std::string& suffix);

}  // namespace kelvra
