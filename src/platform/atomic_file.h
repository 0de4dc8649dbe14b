// Writing a user's file: bytes go to a temporary file beside the target,
// which is flushed and renamed over it, so a failure never truncates the original.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelvra {

class EFileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EFileWriteError; the target is untouched on failure.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& target, std::string_view text);

// Reads a whole file; throws EFileWriteError's sibling std::runtime_error on failure.
// Files above maxBytes are refused.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file, uint64_t maxBytes = uint64_t{1} << 31);
// The first bytes of a file, at most count (fewer when the file is shorter); throws as
// ReadWholeFile when it cannot be read.
std::vector<uint8_t> ReadFileStart(const std::filesystem::path& file, size_t count);

}  // namespace kelvra
