// Moving files and folders without ever replacing what is at the destination.
#pragma once

#include <filesystem>
#include <string>

namespace kelvra {

// Renames `from` to `to`; across file systems copies it (folders with their contents,
// symbolic links as links) and then removes the original. Fails when `to` exists.
// On failure returns false with a message in `error`.
bool MovePath(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// The cross-file-system half of MovePath: a failed copy is removed again.
bool CopyThenRemove(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

}  // namespace kelvra
