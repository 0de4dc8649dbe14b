// Moving files and folders without ever replacing what is at the destination.
#pragma once

#include <filesystem>
#include <string>

namespace kelvra {

// Renames `from` to `to`; across file systems copies it (folders with their contents,
// symbolic links as links) and then removes the original. Fails when `to` exists.
// On failure returns false with a message in `error`.
bool MovePath(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// The cross-file-system half of MovePath: a failed copy is removed again, and so is the
// copy of a file whose original cannot be removed, so a failed move leaves one file.
bool CopyThenRemove(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// Copies the file `from` to `to` through a temporary file beside `to`, which only takes
// the name when the copy is whole; fails when `to` exists. A failed copy leaves nothing.
bool CopyFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

}  // namespace kelvra
