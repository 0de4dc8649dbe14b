// The text of the memory report ("Memo&ry"): the system's memory figures, the running
// system and the display, read from /proc/meminfo, uname and os-release instead of a test
// allocation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// Bytes, as /proc/meminfo gives them (its kB times 1024).
struct TMemoryFigures {
  uint64_t MemTotal = 0;
  uint64_t MemAvailable = 0;
  uint64_t SwapTotal = 0;
  uint64_t SwapFree = 0;
  friend bool operator==(const TMemoryFigures&, const TMemoryFigures&) = default;
};

// Everything the report shows.
struct TMemoryReportInput {
  TMemoryFigures Memory;
  std::string SystemName;  // SystemNameText
  int DisplayWidth = 0;
  int DisplayHeight = 0;
  int DisplayBitsPerPixel = 0;
  bool FromExplorer = false;  // the explorer's report leaves out the bookmarks
  int BookmarkCount = 0;
};

// Used memory in percent of MemTotal, truncated; 0 without a total.
int MemoryUtilization(const TMemoryFigures& m);

// The report's lines, joined by "\n". The Windows figures map to Linux ones:
//   physical memory = MemTotal; paged memory = swap (SwapTotal, SwapFree);
//   virtual memory = memory and swap together (MemTotal + SwapTotal, MemAvailable + SwapFree);
//   largest free block = MemAvailable, the most a new allocation can count on;
//   the "Windows version: " line names the running system (SystemNameText).
// Megabytes are bytes div 2^20.
std::string MemoryReportText(const TMemoryReportInput& in);

// The figures of a /proc/meminfo text. Nothing without a readable "MemTotal"; a missing
// "MemAvailable" (kernels before 3.14) is taken from "MemFree"; missing swap counts as 0.
// Values that are not plain numbers of kB, or too large for bytes in 64 bits, are unreadable.
std::optional<TMemoryFigures> ParseMemInfo(std::string_view text);
// Reads the file (at most 64 KiB of it) and parses it.
std::optional<TMemoryFigures> ReadMemInfo(const std::filesystem::path& file = "/proc/meminfo");

struct TKernelVersion {
  int Major = 0;
  int Minor = 0;
};
// "6.1.0-18-amd64" gives 6 and 1; what cannot be read is 0.
TKernelVersion ParseKernelRelease(std::string_view release);
// The running kernel's version (uname).
TKernelVersion KernelVersion();

// The running system as the report names it: the kernel's name and release (uname's
// sysname and release) and the distribution's PRETTY_NAME from an os-release text,
// "Linux 6.1.0-18-amd64, Debian GNU/Linux 12 (bookworm)". Without an os-release text or
// a PRETTY_NAME in it, its NAME stands in; without either, the kernel alone.
std::string SystemNameText(std::string_view sysname, std::string_view release,
                           const std::optional<std::string>& osRelease);
// A value of an os-release text (shell-style: unquoted, or in single or double quotes
// with backslash escapes); nothing when the key is not there.
std::optional<std::string> OsReleaseValue(std::string_view text, std::string_view key);
// /etc/os-release, else /usr/lib/os-release (at most 64 KiB); nothing when neither reads.
std::optional<std::string> ReadOsRelease(const std::filesystem::path& etc = "/etc/os-release",
                                         const std::filesystem::path& lib = "/usr/lib/os-release");

// The report's input as far as the system gives it: the memory figures (0 when
// /proc/meminfo cannot be read) and the system's name. The caller adds the display and
// the bookmarks.
TMemoryReportInput SystemMemoryReportInput();

}  // namespace kelvra
