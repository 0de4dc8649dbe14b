/*
 * Reads a regular file through a POSIX descriptor, front to back, with its size taken once when it
 * is opened.
 */
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kelvra {

TFileReader::TFileReader(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("Cannot open \"" + file.string() + "\": " + std::strerror(errno));
  struct stat st {};
  // Directories, pipes and devices are refused, so size_ always comes from a regular file.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw std::runtime_error("Not a regular file \"" + file.string() + "\"");
  }
  size_ = static_cast<uint64_t>(st.st_size);
  // Decoders read front to back: let the kernel read well ahead.
  (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TFileReader::~TFileReader() { ::close(fd_); }

ptrdiff_t TFileReader::Read(std::span<uint8_t> into) noexcept {
  for (;;) {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    // 0 means end of file, and a short count is returned as it is, so the caller loops for more.
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

bool TFileReader::Skip(uint64_t count) noexcept {
  // Seeking past the end still succeeds, so a skip beyond the file shows up only as the next Read
  // returning 0.
  return ::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) >= 0;
}

}  // namespace kelvra
