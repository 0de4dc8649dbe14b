// What memory the system can give the program now.
#pragma once

#include <cstdint>

namespace kelvra {

// MemAvailable of /proc/meminfo in bytes (free pages of physical memory when the
// kernel does not report it); 0 when neither can be read.
uint64_t AvailableMemoryBytes();

}  // namespace kelvra
