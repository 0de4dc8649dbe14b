// Reading a file piece by piece, for decoders that can take their input as it comes
// instead of a whole copy of the file in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace kelvra {

class TFileReader {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened or is not a
  // regular file; the text matches ReadWholeFile's.
  explicit TFileReader(const std::filesystem::path& file);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  uint64_t Size() const { return size_; }
  // Up to into.size() bytes from the current position; 0 at the end; -1 on a read error.
  // Safe to call from C callbacks: it neither throws nor allocates.
  ptrdiff_t Read(std::span<uint8_t> into) noexcept;
  // Moves the position on by count bytes (past the end reads nothing). False on error.
  bool Skip(uint64_t count) noexcept;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace kelvra
