#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/folders.h"
#include "platform/hex_text.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

int OpenLockFile(const fs::path& file, int flags) {
  int fd;
  do {
    fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

fs::path GlobalAtomFile(std::string_view name) {
  const std::string encoded = PercentEncode(name, "-_");
  if (auto runtime = XdgRuntimeDir()) return *runtime / ("kelvra-atom-" + encoded + ".lock");
  return SystemTempDir() / ("kelvra-" + std::to_string(getuid()) + "-atom-" + encoded + ".lock");
}

bool GlobalAtomExists(std::string_view name) {
  const int fd = OpenLockFile(GlobalAtomFile(name), O_RDONLY);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // also drops the shared lock taken for the test
  return held;
}

TGlobalAtom::TGlobalAtom(std::string_view name) : file_(GlobalAtomFile(name)) {
  // The holder unlinks the file on release, so a lock won on a file that was unlinked
  // in the meantime is worthless: retry on the current file.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = OpenLockFile(file_, O_RDWR | O_CREAT);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return;
    }
    struct stat held {}, current {};
    if (fstat(fd, &held) == 0 && ::stat(file_.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
        held.st_ino == current.st_ino) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
}

TGlobalAtom::~TGlobalAtom() { Release(); }

void TGlobalAtom::Release() {
  if (fd_ < 0) return;
  ::unlink(file_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kelvra
