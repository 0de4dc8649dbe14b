#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kelvra {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

}  // namespace

bool CopyThenRemove(const fs::path& from, const fs::path& to, std::string& error) {
  if (Exists(to)) {
    error = Quoted(to) + " already exists.";
    return false;
  }
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    error = "Cannot copy " + Quoted(from) + " to " + Quoted(to) + ": " + ec.message();
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return false;
  }
  fs::remove_all(from, ec);
  if (ec) {
    error = "Copied " + Quoted(from) + " but cannot remove it: " + ec.message();
    return false;
  }
  return true;
}

bool MovePath(const fs::path& from, const fs::path& to, std::string& error) {
  if (!Exists(from)) {
    error = Quoted(from) + " does not exist.";
    return false;
  }
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // The file system does not know the no-replace flag: check, then rename.
    if (Exists(to)) {
      err = EEXIST;
    } else if (::rename(from.c_str(), to.c_str()) == 0) {
      return true;
    } else {
      err = errno;
    }
  }
  if (err == EXDEV) return CopyThenRemove(from, to, error);
  error = err == EEXIST ? Quoted(to) + " already exists."
                        : "Cannot move " + Quoted(from) + " to " + Quoted(to) + ": " + std::strerror(err);
  return false;
}

}  // namespace kelvra
