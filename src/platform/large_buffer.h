// Byte buffers for whole pictures. On this kernel first-touch page faults cost more
// than the pixel work itself, so large buffers ask for transparent huge pages before
// anything is written to them.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra {

// An empty vector with room for n bytes; fill it with assign or resize.
inline std::vector<uint8_t> ReserveLargeBuffer(size_t n) {
  std::vector<uint8_t> v;
  v.reserve(n);
  constexpr size_t kHugePage = size_t{2} << 20;
  if (n >= 2 * kHugePage) {
    // Whole pages inside the block only; the advice is a hint and may be ignored.
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(v.data()) + n) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
  return v;
}

// Hands the whole pages inside [begin, begin + bytes) back to the system. The bytes stay
// addressable and read as zero afterwards; for buffers whose contents are spent.
inline void ReleasePages(const void* begin, size_t bytes) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace kelvra
