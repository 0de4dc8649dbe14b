#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/large_buffer.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(const std::string& what, const fs::path& p) {
  return what + " \"" + p.string() + "\": " + std::strerror(errno);
}

}  // namespace

void WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".kelvra-XXXXXX";
  std::string tmpl = (dir / hidden).string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) throw EFileWriteError(ErrnoText("Cannot create a file in", dir));
  // Keep the permissions of a file we replace; new files get the usual 0666 & ~umask.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string msg = ErrnoText("Cannot write", target);
      ::close(fd);
      ::unlink(tmpl.c_str());
      throw EFileWriteError(msg);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string msg = ErrnoText("Cannot write", target);
    ::unlink(tmpl.c_str());
    throw EFileWriteError(msg);
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    const std::string msg = ErrnoText("Cannot replace", target);
    ::unlink(tmpl.c_str());
    throw EFileWriteError(msg);
  }
}

void WriteFileAtomically(const fs::path& target, std::string_view text) {
  WriteFileAtomically(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {

int OpenForReading(const fs::path& file, struct stat& st) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(ErrnoText("Cannot open", file));
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error("Not a regular file \"" + file.string() + "\"");
  }
  return fd;
}

// Fills out from fd until it is full or the file ends; out keeps what was read.
void ReadInto(int fd, std::vector<uint8_t>& out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(done);
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const fs::path& file, uint64_t maxBytes) {
  struct stat st {};
  const int fd = OpenForReading(file, st);
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    throw std::runtime_error("File too large \"" + file.string() + "\"");
  }
  // Large files land in huge pages: a fresh buffer's page faults cost more than the read.
  std::vector<uint8_t> out = ReserveLargeBuffer(static_cast<size_t>(st.st_size));
  out.resize(static_cast<size_t>(st.st_size));
  ReadInto(fd, out);
  return out;
}

std::vector<uint8_t> ReadFileStart(const fs::path& file, size_t count) {
  struct stat st {};
  const int fd = OpenForReading(file, st);
  std::vector<uint8_t> out(std::min(count, static_cast<size_t>(std::max<off_t>(st.st_size, 0))));
  ReadInto(fd, out);
  return out;
}

}  // namespace kelvra
