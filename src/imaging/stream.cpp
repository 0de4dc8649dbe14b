/*
 * Implements the memory and file streams. Positions are unsigned but seeks take signed offsets, so
 * SeekTarget and OriginBase turn every seek into one checked absolute position. The memory stream
 * either owns a growable vector or views bytes it does not own. The file stream reads through a 64
 * KiB buffer in read mode; in create mode it gathers writes in a memory stream that Commit writes
 * out.
 */
#include "imaging/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/atomic_file.h"

namespace kelvra {

namespace {

// New position for a seek from base by offset; refuses positions before 0 and overflow.
uint64_t SeekTarget(uint64_t base, int64_t offset) {
  if (offset < 0) {
    // Negating offset + 1 avoids overflow: for INT64_MIN it gives INT64_MAX, and adding 1 gives
    // 2^63.
    const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
    if (back > base) throw EStreamError("Seek before the start of the stream");
    return base - back;
  }
  // Caps the result at the largest int64_t, the same range SetPosition accepts.
  if (static_cast<uint64_t>(offset) > std::numeric_limits<int64_t>::max() - base)
    throw EStreamError("Seek beyond the largest stream position");
  return base + static_cast<uint64_t>(offset);
}

uint64_t OriginBase(TSeekOrigin origin, uint64_t position, uint64_t size) {
  switch (origin) {
    case TSeekOrigin::soBeginning: return 0;
    case TSeekOrigin::soCurrent: return position;
    case TSeekOrigin::soEnd: return size;
  }
  return 0;
}

}  // namespace

void TStream::SetPosition(uint64_t position) {
  if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    throw EStreamError("Seek beyond the largest stream position");
  Seek(static_cast<int64_t>(position), TSeekOrigin::soBeginning);
}

void TStream::ReadExact(void* buffer, size_t count) {
  if (Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteExact(const void* buffer, size_t count) {
  if (Write(buffer, count) != count) throw EStreamError("Stream write error");
}

TMemoryStream TMemoryStream::View(std::span<const uint8_t> bytes) {
  TMemoryStream s;
  s.view_ = bytes;
  s.isView_ = true;
  return s;
}

std::span<const uint8_t> TMemoryStream::Bytes() const {
  return isView_ ? view_ : std::span<const uint8_t>(owned_);
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  const auto bytes = Bytes();
  // A seek may leave position_ past the end; reading there gives 0 rather than failing.
  if (count == 0 || position_ >= bytes.size()) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - position_));
  std::memcpy(buffer, bytes.data() + position_, n);
  position_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (isView_ || count == 0) return 0;
  // Checked as count > kMaxSize - position_ so the sum cannot wrap.
  if (position_ > kMaxSize || count > kMaxSize - position_) return 0;
  const uint64_t end = position_ + count;
  try {
    if (end > owned_.size()) owned_.resize(static_cast<size_t>(end));  // a gap after a seek reads as zeros
  } catch (const std::bad_alloc&) {
    // An allocation failure becomes a short write of 0, as the TStream contract allows.
    return 0;
  }
  std::memcpy(owned_.data() + position_, buffer, count);
  position_ = end;
  return count;
}

uint64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(OriginBase(origin, position_, Bytes().size()), offset);
  return position_;
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
  std::vector<uint8_t> out = isView_ ? std::vector<uint8_t>(view_.begin(), view_.end()) : std::move(owned_);
  Clear();
  return out;
}

void TMemoryStream::Clear() {
  owned_.clear();
  view_ = {};
  isView_ = false;
  position_ = 0;
}

TFileStream::TFileStream(const std::filesystem::path& file, TFileMode mode) : file_(file), mode_(mode) {
  // fmCreate opens nothing here; the target is touched only by Commit.
  if (mode_ != TFileMode::fmOpenRead) return;
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    throw EStreamError("Cannot open file \"" + file.string() + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  if (mode_ != TFileMode::fmOpenRead) return 0;
  constexpr size_t kBufferBytes = 64 * 1024;
  auto* out = static_cast<uint8_t*>(buffer);
  // Bytes left from an earlier refill are served first; the loop runs only once they are used up.
  size_t done = std::min(count, readEnd_ - readAt_);
  if (done > 0) std::memcpy(out, readBuffer_.data() + readAt_, done);
  readAt_ += done;
  while (done < count) {
    // Large reads go straight into the caller's memory; small ones refill the buffer.
    const bool direct = count - done >= kBufferBytes;
    if (!direct && readBuffer_.empty()) readBuffer_.resize(kBufferBytes);
    uint8_t* into = direct ? out + done : readBuffer_.data();
    const size_t want = direct ? count - done : kBufferBytes;
    const ssize_t n = ::read(fd_, into, want);
    // A read interrupted by a signal is retried; end of file or another error ends the loop with a
    // short count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (direct) {
      done += static_cast<size_t>(n);
      continue;
    }
    // Example: with an empty buffer, a Read of 8 bytes reads up to 64 KiB, copies 8, and leaves
    // readAt_ at 8 and readEnd_ at the bytes read, so the next small Read comes from memory.
    readAt_ = std::min(count - done, static_cast<size_t>(n));
    readEnd_ = static_cast<size_t>(n);
    std::memcpy(out + done, readBuffer_.data(), readAt_);
    done += readAt_;
  }
  return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  return mode_ == TFileMode::fmCreate ? pending_.Write(buffer, count) : 0;
}

uint64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (mode_ == TFileMode::fmCreate) return pending_.Seek(offset, origin);
  // The file's position is past what the buffer still holds.
  const uint64_t current = static_cast<uint64_t>(::lseek(fd_, 0, SEEK_CUR)) - (readEnd_ - readAt_);
  const uint64_t target = SeekTarget(OriginBase(origin, current, Size()), offset);
  // Position() seeks by 0 from the current place; returning here keeps the buffer instead of
  // dropping it and calling lseek.
  if (target == current) return current;
  // Any real move drops the buffered bytes, which belong to the old place.
  readAt_ = readEnd_ = 0;
  if (::lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0)
    throw EStreamError("Cannot seek in \"" + file_.string() + "\". " + std::strerror(errno));
  return target;
}

uint64_t TFileStream::Size() {
  if (mode_ == TFileMode::fmCreate) return pending_.Size();
  struct stat st {};
  // A failed fstat reports size 0.
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void TFileStream::Commit() {
  // In read mode Commit writes nothing.
  if (mode_ == TFileMode::fmCreate) WriteFileAtomically(file_, pending_.Bytes());
}

}  // namespace kelvra
