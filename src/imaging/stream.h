// Byte streams the picture classes read and write: memory and files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace kelvra {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; fewer at the end of the stream.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes up to count bytes; fewer (or none) when the stream cannot take them.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Returns the new position; a position before the start raises EStreamError.
  virtual uint64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual uint64_t Size() = 0;

  uint64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(uint64_t position);

  // Exactly count bytes or EStreamError ("Stream read error" / "Stream write error").
  void ReadExact(void* buffer, size_t count);
  void WriteExact(const void* buffer, size_t count);
  void WriteExact(std::span<const uint8_t> bytes) { WriteExact(bytes.data(), bytes.size()); }
};

// A growable buffer it owns, or a read-only view of bytes someone else owns.
class TMemoryStream : public TStream {
 public:
  // An owned buffer never grows past this; writes beyond it come back short.
  static constexpr uint64_t kMaxSize = uint64_t{1} << 32;

  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : owned_(std::move(bytes)) {}
  // The viewed bytes must outlive the stream; writing to a view writes nothing.
  static TMemoryStream View(std::span<const uint8_t> bytes);

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  uint64_t Seek(int64_t offset, TSeekOrigin origin) override;
  uint64_t Size() override { return Bytes().size(); }

  std::span<const uint8_t> Bytes() const;
  // Hands over the owned buffer (a copy of the bytes for a view) and empties the stream.
  std::vector<uint8_t> TakeBytes();
  void Clear();

 private:
  std::vector<uint8_t> owned_;
  std::span<const uint8_t> view_;
  bool isView_ = false;
  uint64_t position_ = 0;
};

enum class TFileMode { fmOpenRead, fmCreate };

// fmOpenRead reads a file in place. fmCreate collects the bytes in memory and Commit
// writes them beside the target and renames over it, so a failed save never leaves
// a truncated file; a stream destroyed without Commit writes nothing.
class TFileStream : public TStream {
 public:
  TFileStream(const std::filesystem::path& file, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  uint64_t Seek(int64_t offset, TSeekOrigin origin) override;
  uint64_t Size() override;

  // fmCreate only: writes the file; throws EFileWriteError on failure.
  void Commit();

 private:
  std::filesystem::path file_;
  TFileMode mode_;
  int fd_ = -1;
  TMemoryStream pending_;
  // Reading: small reads (a chunk header, a row) are served from one read of the file.
  std::vector<uint8_t> readBuffer_;
  size_t readAt_ = 0, readEnd_ = 0;
};

}  // namespace kelvra
