/*
 * Writes files by building the new contents in a temporary file beside the target and renaming it
 * over the target only after a complete write, chmod and fsync. TAtomicFile first asks for an
 * unnamed O_TMPFILE file, which gets a hidden name only at Commit; where that is refused, it uses
 * a hidden mkostemp file from the start. Any failure closes and removes the temporary file and
 * throws EFileWriteError. The same code also reads whole files, or their starts, through
 * TFileReader.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/large_buffer.h"
#include "platform/read_file.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(const std::string& what, const fs::path& p) {
  return what + " \"" + p.string() + "\": " + std::strerror(errno);
}

// ".name.kelvra-" and six random letters: hidden, and never a name the user chose.
std::string HiddenPrefix(const fs::path& target) { return "." + target.filename().string() + ".kelvra-"; }

std::string HiddenName(const fs::path& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string name = HiddenPrefix(target);
  // Each of the six characters is drawn from the 36 letters and digits; the trailing NUL is
  // excluded from the count.
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

mode_t NewFileMode(const fs::path& target) {
  struct stat st {};
  // An existing target's permission bits are kept. The umask can only be read by setting it, so it
  // is set to 0 and restored at once.
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the unnamed file fd a hidden name in dir; false when the system will not.
bool LinkUnnamed(int fd, const fs::path& dir, const fs::path& target, std::string& named) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = (dir / HiddenName(target)).string();
    // The /proc link is tried first, then the AT_EMPTY_PATH form. An existing name draws a fresh
    // one, up to 16 tries; any other error gives up.
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
      named = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

TAtomicFile::TAtomicFile(fs::path target) : target_(std::move(target)) {
  dir_ = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // Older kernels and some file systems (network, FUSE) refuse unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    throw EFileWriteError(ErrnoText("Cannot create a file beside", target_));
  std::string tmpl = (dir_ / (HiddenPrefix(target_) + "XXXXXX")).string();
  fd_ = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd_ < 0) throw EFileWriteError(ErrnoText("Cannot create a file beside", target_));
  named_ = std::move(tmpl);
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!named_.empty()) ::unlink(named_.c_str());
  named_.clear();
}

void TAtomicFile::Fail(const std::string& what) {
  // The message is built before Discard, because the close and unlink there may change errno.
  const std::string msg = ErrnoText(what, target_);
  Discard();
  throw EFileWriteError(msg);
}

void TAtomicFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) throw EFileWriteError("Cannot write \"" + target_.string() + "\": the file is closed");
  size_t done = 0;
  // Loops over short writes and retries on EINTR. Fail throws, so a negative count never reaches
  // done.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write");
    }
    done += static_cast<size_t>(n);
  }
}

void TAtomicFile::Commit() {
  if (fd_ < 0) throw EFileWriteError("Cannot write \"" + target_.string() + "\": the file is closed");
  // Keep the permissions of a file we replace; new files get the usual 0666 & ~umask.
  if (::fchmod(fd_, NewFileMode(target_)) != 0 || ::fsync(fd_) != 0) Fail("Cannot write");
  // An unnamed file gets its hidden name only now, after the data is synced.
  if (named_.empty() && !LinkUnnamed(fd_, dir_, target_, named_)) Fail("Cannot name the new file for");
  const int fd = fd_;
  // fd_ is cleared before close, so a failing close is not followed by a second close in Discard.
  // named_ stays set, so Discard still unlinks the file.
  fd_ = -1;
  if (::close(fd) != 0) Fail("Cannot write");
  if (::rename(named_.c_str(), target_.c_str()) != 0) Fail("Cannot replace");
  // Cleared after the rename so the destructor does not unlink that name again.
  named_.clear();
}

void WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
  TAtomicFile file(target);
  file.Write(bytes);
  file.Commit();
}

uint64_t FreeBytes(const fs::path& path) {
  std::error_code ec;
  const auto info = fs::space(path, ec);
  // Returns 0 when the space query fails.
  return ec ? 0 : static_cast<uint64_t>(info.available);
}

void WriteFileAtomically(const fs::path& target, std::string_view text) {
  WriteFileAtomically(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {

// Fills out from the file until it is full or the file ends; out keeps what was read.
void ReadInto(TFileReader& reader, std::vector<uint8_t>& out) {
  size_t done = 0;
  while (done < out.size()) {
    const ptrdiff_t n = reader.Read(std::span<uint8_t>(out).subspan(done));
    // A zero or negative read ends the loop early, and out is shrunk to the bytes that arrived.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const fs::path& file, uint64_t maxBytes) {
  TFileReader reader(file);
  // A file over the limit throws std::runtime_error before any buffer is reserved.
  if (reader.Size() > maxBytes) throw std::runtime_error("File too large \"" + file.string() + "\"");
  // Large files land in huge pages: a fresh buffer's page faults cost more than the read.
  std::vector<uint8_t> out = ReserveLargeBuffer(static_cast<size_t>(reader.Size()));
  out.resize(static_cast<size_t>(reader.Size()));
  ReadInto(reader, out);
  return out;
}

std::vector<uint8_t> ReadFileStart(const fs::path& file, size_t count) {
  TFileReader reader(file);
  // Example: count 4096 on a 100-byte file allocates and reads 100 bytes.
  std::vector<uint8_t> out(static_cast<size_t>(std::min<uint64_t>(count, reader.Size())));
  ReadInto(reader, out);
  return out;
}

}  // namespace kelvra
