// Writing a user's file: bytes go to a temporary file beside the target, which is
// flushed and renamed over it, so a failure never truncates the original. The
// temporary file has no name until it is complete (O_TMPFILE), so a process killed
// half-way leaves nothing behind; file systems without unnamed files get a hidden
// named one that is removed on failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

class EFileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file written in pieces and put in place at once. Nothing is visible at the target
// until Commit; destroying it uncommitted discards what was written.
class TAtomicFile {
 public:
  // Creates the temporary file in the target's folder; EFileWriteError on failure.
  explicit TAtomicFile(std::filesystem::path target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  void Write(std::span<const uint8_t> bytes);
  // Flushes, gives the file the permissions of the file it replaces (or the usual ones
  // of a new file) and renames it over the target.
  void Commit();
  // Whether the temporary file is unnamed (false on file systems that refuse that).
  bool Unnamed() const { return named_.empty(); }

 private:
  void Discard() noexcept;
  [[noreturn]] void Fail(const std::string& what);

  std::filesystem::path target_, dir_;
  std::string named_;  // the fallback's hidden name; empty while unnamed
  int fd_ = -1;
};

// Throws EFileWriteError; the target is untouched on failure.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& target, std::string_view text);

// Free bytes for an unprivileged user on the file system that holds path; 0 when it
// cannot be told.
uint64_t FreeBytes(const std::filesystem::path& path);

// Reads a whole file; throws EFileWriteError's sibling std::runtime_error on failure.
// Files above maxBytes are refused.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file, uint64_t maxBytes = uint64_t{1} << 31);
// The first bytes of a file, at most count (fewer when the file is shorter); throws as
// ReadWholeFile when it cannot be read.
std::vector<uint8_t> ReadFileStart(const std::filesystem::path& file, size_t count);

}  // namespace kelvra
