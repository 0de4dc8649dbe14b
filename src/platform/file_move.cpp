#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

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
    // What another program put there in the meantime is not ours to remove.
    std::error_code ignored;
    if (ec != std::errc::file_exists) fs::remove_all(to, ignored);
    return false;
  }
  const bool folder = fs::is_directory(fs::symlink_status(from, ec));
  fs::remove_all(from, ec);
  if (ec) {
    error = "Cannot remove " + Quoted(from) + ": " + ec.message();
    // A file still whole where it was: the copy goes, so the move failed cleanly. A
    // folder may be half removed, so its copy is the one complete set and stays.
    std::error_code ignored;
    if (!folder && Exists(from)) fs::remove(to, ignored);
    else error = "Copied " + Quoted(from) + " but cannot remove it: " + ec.message();
    return false;
  }
  return true;
}

namespace {

// Gives `from` the name `to` unless something has that name.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // The file system does not know the no-replace flag: check, then rename.
    if (Exists(to)) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    err = errno;
  }
  return err;
}

}  // namespace

bool CopyFileNoReplace(const fs::path& from, const fs::path& to, std::string& error) {
  if (Exists(to)) {
    error = Quoted(to) + " already exists.";
    return false;
  }
  const fs::path part = to.parent_path() / ("." + to.filename().string() + "." + std::to_string(::getpid()) + ".part");
  std::error_code ec;
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "Cannot copy " + Quoted(from) + " to " + Quoted(to) + ": " + ec.message();
    std::error_code ignored;
    fs::remove(part, ignored);
    return false;
  }
  if (const int err = RenameNoReplace(part, to); err != 0) {
    error = err == EEXIST ? Quoted(to) + " already exists."
                          : "Cannot copy " + Quoted(from) + " to " + Quoted(to) + ": " + std::strerror(err);
    std::error_code ignored;
    fs::remove(part, ignored);
    return false;
  }
  return true;
}

bool MovePath(const fs::path& from, const fs::path& to, std::string& error) {
  if (!Exists(from)) {
    error = Quoted(from) + " does not exist.";
    return false;
  }
  const int err = RenameNoReplace(from, to);
  if (err == 0) return true;
  if (err == EXDEV) return CopyThenRemove(from, to, error);
  error = err == EEXIST ? Quoted(to) + " already exists."
                        : "Cannot move " + Quoted(from) + " to " + Quoted(to) + ": " + std::strerror(err);
  return false;
}

}  // namespace kelvra
