/*
 * Builds the memory report and the input it shows. ParseMemInfo turns a /proc/meminfo text into
 * byte figures, and SystemNameText joins uname's kernel name and release with a name from an
 * os-release text. MemoryReportText formats both, together with the display and bookmark figures.
 * The Read functions and SystemMemoryReportInput do the file and uname reading, then pass plain
 * text to the parsers, so the parsers take any text. Each file read stops at 64 KiB, and a failure
 * becomes an empty optional or a zero figure, never an exception.
 */
#include "app/shell/memory_report.h"

#include <sys/utsname.h>

#include <fstream>
#include <limits>

namespace kelvra {

namespace {

constexpr uint64_t kMegabyte = uint64_t{1} << 20;
constexpr size_t kMaxSystemFileBytes = 64 * 1024;

// Truncating division: 1.5 MiB of bytes prints as "1 Mb".
std::string Mb(uint64_t bytes) { return std::to_string(bytes / kMegabyte) + " Mb"; }

// Clamps at the largest uint64_t instead of wrapping, so the virtual memory sums stay at the top
// for huge figures.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Strips blanks and tabs from both ends and a trailing carriage return, so CRLF lines and the
// padding after a meminfo colon parse alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "  16318784 kB" in bytes; nothing for anything else.
std::optional<uint64_t> KilobytesAsBytes(std::string_view value) {
  value = Trim(value);
  // At least one character must come before the two-letter unit, and the unit is matched
  // case-sensitively.
  if (value.size() < 3 || value.substr(value.size() - 2) != "kB") return std::nullopt;
  value = Trim(value.substr(0, value.size() - 2));
  if (value.empty()) return std::nullopt;
  // This is the largest kilobyte count whose bytes still fit in 64 bits. The loop rejects any
  // digit that would push kb past it, so the final multiply by 1024 cannot overflow. Example: "
  // 16318784 kB" gives 16318784, then 16710434816 bytes.
  constexpr uint64_t kMaxKilobytes = std::numeric_limits<uint64_t>::max() / 1024;
  uint64_t kb = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (kb > (kMaxKilobytes - digit) / 10) return std::nullopt;
    kb = kb * 10 + digit;
  }
  return kb * 1024;
}

// The start of a small system file; nothing when it cannot be opened.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads into a fixed 64 KiB buffer and shrinks it to the count actually read. A longer file is
  // cut at that size, and an empty file yields an empty string, not nullopt.
  std::string text(kMaxSystemFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// The leading number of a version part: "1" of "1", "15" of "15-rc2".
int LeadingNumber(std::string_view s) {
  int n = 0;
  for (char c : s) {
    // Stops at the first non-digit or once n passes 99999, which holds n to six digits and keeps
    // it inside int.
    if (c < '0' || c > '9' || n > 99999) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int MemoryUtilization(const TMemoryFigures& m) {
  // A zero total, or an available figure at or above the total, reports 0 instead of dividing by
  // zero or subtracting below zero.
  if (m.MemTotal == 0 || m.MemAvailable >= m.MemTotal) return 0;
  const unsigned __int128 used = m.MemTotal - m.MemAvailable;  // times 100 fits in 128 bits
  // Truncates. With 16 GiB total and 4 GiB available, this gives 12 * 100 / 16 = 75.
  return static_cast<int>(used * 100 / m.MemTotal);
}

std::string MemoryReportText(const TMemoryReportInput& in) {
  const TMemoryFigures& m = in.Memory;
  std::string t;
  t += "Memory Utilization: " + std::to_string(MemoryUtilization(m)) + " (100=max)\n";
  t += "Total Physical Memory: " + Mb(m.MemTotal) + "\n";
  t += "Total Paged Memory: " + Mb(m.SwapTotal) + "\n";
  t += "Free Paged Memory: " + Mb(m.SwapFree) + "\n";
  t += "Total Virtual Memory: " + Mb(SaturatingAdd(m.MemTotal, m.SwapTotal)) + "\n";
  t += "Free Virtual Memory: " + Mb(SaturatingAdd(m.MemAvailable, m.SwapFree)) + "\n";
  t += "Largest Free Block: " + std::to_string(m.MemAvailable / kMegabyte) + "\n";
  t += "\n";
  t += "Windows version: " + in.SystemName + "\n";
  t += "Display: " + std::to_string(in.DisplayWidth) + " x " + std::to_string(in.DisplayHeight) + " (" +
       std::to_string(in.DisplayBitsPerPixel) + " bpp)";
  // The display line ends without a newline. The bookmarks line, when present, brings its own
  // blank line before it.
  if (!in.FromExplorer) t += "\n\nViewer bookmarks: " + std::to_string(in.BookmarkCount) + " items";
  return t;
}

std::optional<TMemoryFigures> ParseMemInfo(std::string_view text) {
  std::optional<uint64_t> total, available, free, swapTotal, swapFree;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; npos then empties the text and ends the loop after that
    // line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    std::optional<uint64_t>* field = key == "MemTotal"       ? &total
                                     : key == "MemAvailable" ? &available
                                     : key == "MemFree"      ? &free
                                     : key == "SwapTotal"    ? &swapTotal
                                     : key == "SwapFree"     ? &swapFree
                                                             : nullptr;
    // Only the first readable value for a key is kept. An unreadable value leaves the field empty,
    // so a later line with the same key can still fill it.
    if (field != nullptr && !*field) *field = KilobytesAsBytes(line.substr(colon + 1));
  }
  if (!total) return std::nullopt;
  TMemoryFigures m;
  m.MemTotal = *total;
  // MemAvailable falls back to MemFree, then to 0.
  m.MemAvailable = available ? *available : free.value_or(0);
  m.SwapTotal = swapTotal.value_or(0);
  m.SwapFree = swapFree.value_or(0);
  return m;
}

std::optional<TMemoryFigures> ReadMemInfo(const std::filesystem::path& file) {
  const auto text = ReadSmallFile(file);
  if (!text) return std::nullopt;
  return ParseMemInfo(*text);
}

std::optional<std::string> OsReleaseValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t eq = line.find('=');
    // The key must match the trimmed line exactly up to the first "=". The first matching line
    // wins, even when its value is empty.
    if (eq == std::string_view::npos || line.substr(0, eq) != key) continue;
    const std::string_view raw = line.substr(eq + 1);
    std::string value;
    char quote = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      // Quote characters are dropped and toggle quoting; an unclosed quote runs to the end of the
      // line.
      if (quote == 0 && (c == '"' || c == '\'')) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
        value += raw[++i];
      } else {
        value += c;
      }
    }
    return value;
  }
  return std::nullopt;
}

std::string SystemNameText(std::string_view sysname, std::string_view release,
                           const std::optional<std::string>& osRelease) {
  std::string text(sysname);
  // Separators are added only after non-empty text, so a missing sysname or release leaves no
  // stray blank or comma.
  if (!release.empty()) text += (text.empty() ? "" : " ") + std::string(release);
  std::string distribution;
  if (osRelease) {
    distribution = OsReleaseValue(*osRelease, "PRETTY_NAME").value_or("");
    // An empty PRETTY_NAME counts as missing, so NAME is tried next.
    if (distribution.empty()) distribution = OsReleaseValue(*osRelease, "NAME").value_or("");
  }
  if (!distribution.empty()) text += (text.empty() ? "" : ", ") + distribution;
  return text;
}

std::optional<std::string> ReadOsRelease(const std::filesystem::path& etc, const std::filesystem::path& lib) {
  // The fallback is read only when the first file cannot be opened; an empty first file that opens
  // is returned as is.
  if (auto text = ReadSmallFile(etc)) return text;
  return ReadSmallFile(lib);
}

TKernelVersion ParseKernelRelease(std::string_view release) {
  TKernelVersion v;
  v.Major = LeadingNumber(release);
  const size_t dot = release.find('.');
  // The minor number starts after the first dot: "6.1.0-18-amd64" gives 1, and a release with no
  // dot keeps 0.
  if (dot != std::string_view::npos) v.Minor = LeadingNumber(release.substr(dot + 1));
  return v;
}

TKernelVersion KernelVersion() {
  utsname u{};
  // A failing uname yields version 0.0.
  if (uname(&u) != 0) return {};
  return ParseKernelRelease(u.release);
}

TMemoryReportInput SystemMemoryReportInput() {
  TMemoryReportInput in;
  // Unreadable meminfo gives all-zero figures, which MemoryUtilization reports as 0.
  in.Memory = ReadMemInfo().value_or(TMemoryFigures{});
  utsname u{};
  const bool named = uname(&u) == 0;
  // When uname fails, only the os-release name is left.
  in.SystemName = SystemNameText(named ? u.sysname : "", named ? u.release : "", ReadOsRelease());
  return in;
}

}  // namespace kelvra
