/*
 * Moves a file, folder or link into a freedesktop-style trash folder. MoveToTrash resolves the
 * item's parent folder and refuses the root and any folder that holds the trash. It then makes
 * files/ and info/, and for the names name, name.2, name.3 and so on creates the .trashinfo file
 * exclusively before moving the item to files/ under the same name. Every failure after the info
 * file exists removes that file again, so a name stays reserved only when the move succeeds.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/file_move.h"
#include "platform/folders.h"
#include "platform/hex_text.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxNameTries = 10000;

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  // Local time in the form year-month-dayThour:minute:second, with no time zone.
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

// "photo.jpg" -> "photo.2.jpg"; folders and names without extension -> "name.2".
std::string NumberedName(const fs::path& name, bool isFolder, int n) {
  const std::string number = "." + std::to_string(n);
  if (isFolder || !name.has_extension()) return name.string() + number;
  return name.stem().string() + number + name.extension().string();
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// True when `inner` is `outer` or lies inside it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    // With outer "/home/a/", the empty last element is skipped, so "/home/a/x" still counts as
    // lying within it.
    if (o->empty()) continue;  // trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

std::string TrashInfoPath(std::string_view path) { return PercentEncode(path, "/-_.~"); }

TFreedesktopTrash::TFreedesktopTrash() : dir_(XdgDataHome() / "Trash") {}

TFreedesktopTrash::TFreedesktopTrash(fs::path trashDir) : dir_(std::move(trashDir)) {}

bool TFreedesktopTrash::MoveToTrash(const fs::path& item, std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(item, ec);
  if (!fs::exists(status)) {
    error = "\"" + item.string() + "\" does not exist.";
    return false;
  }
  // The parent folder is resolved, the item itself is not: a link goes to the trash as a link.
  fs::path path = fs::absolute(item, ec).lexically_normal();
  // A normalized "dir/" has an empty file name; its parent path "dir" names the item itself.
  if (!path.has_filename()) path = path.parent_path();
  if (path.has_parent_path()) path = fs::weakly_canonical(path.parent_path(), ec) / path.filename();
  // The root has no file name left after this; the check also refuses the trash folder itself and
  // every folder that contains it.
  if (!path.has_filename() || IsWithin(fs::weakly_canonical(dir_, ec), path)) {
    error = "\"" + item.string() + "\" cannot be moved to the trash.";
    return false;
  }

  const fs::path files = dir_ / "files";
  const fs::path info = dir_ / "info";
  const bool made = fs::create_directories(files, ec);
  fs::create_directories(info, ec);
  // Owner-only access is set only when this call created a folder, so a trash that already exists
  // keeps its permissions.
  if (made) fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (!fs::is_directory(files) || !fs::is_directory(info)) {
    error = "Cannot create the trash folder \"" + dir_.string() + "\".";
    return false;
  }

  const std::string infoText =
      "[Trash Info]\nPath=" + TrashInfoPath(path.string()) + "\nDeletionDate=" + DeletionDate() + "\n";
  const bool isFolder = fs::is_directory(status);
  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string name = n == 1 ? path.filename().string() : NumberedName(path.filename(), isFolder, n);
    const fs::path infoFile = info / (name + ".trashinfo");
    // Creating the info file exclusively reserves the name, as other trash users expect.
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // The name is already taken by another entry, so the next number is tried, up to
      // kMaxNameTries.
      if (errno == EEXIST) continue;
      error = "Cannot write \"" + infoFile.string() + "\": " + std::strerror(errno);
      return false;
    }
    const bool written = WriteAll(fd, infoText);
    if (::close(fd) != 0 || !written) {
      error = "Cannot write \"" + infoFile.string() + "\".";
      ::unlink(infoFile.c_str());
      return false;
    }
    const fs::path target = files / name;
    if (fs::exists(fs::symlink_status(target, ec))) {  // left over without its info file
      ::unlink(infoFile.c_str());
      continue;
    }
    if (MovePath(path, target, error)) return true;
    ::unlink(infoFile.c_str());
    return false;
  }
  error = "No free name in the trash for \"" + item.string() + "\".";
  return false;
}

}  // namespace kelvra
