/*
 * Reads the kernel's estimate of available memory from /proc/meminfo and falls back to sysconf's
 * count of free physical pages.
 */
#include "platform/memory_status.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace kelvra {

uint64_t AvailableMemoryBytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  // A value that does not parse as a number ends the loop, and the sysconf fallback is used.
  while (in >> key >> kb) {
    // Drops the rest of the line, such as " kB", so the next read starts at a key.
    std::getline(in, unit);
    if (key == "MemAvailable:") return kb * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

}  // namespace kelvra
