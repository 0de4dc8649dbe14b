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

// Gives advice for the whole pages inside [block, block + n); the advice is a hint the
// kernel may refuse.
inline void AdviseInnerPages(const void* block, size_t n, int advice) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + n) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

// Asks for huge pages for a block nothing has written yet (small blocks are left alone).
inline void AdviseHugePages(const void* block, size_t n) {
  constexpr size_t kHugePage = size_t{2} << 20;
  if (n >= 2 * kHugePage) AdviseInnerPages(block, n, MADV_HUGEPAGE);
}

// A spent picture buffer kept for the next picture of a batch (kelvra-cli over many
// files): its pages are already present, so the next picture of about its size costs no
// page faults. One is kept at a time; ReserveLargeBuffer takes it.
void KeepSpareBuffer(std::vector<uint8_t>&& buffer);
// The spare, when its room is at least n and not wastefully more; else an empty vector
// and the spare stays for a later picture.
std::vector<uint8_t> TakeSpareBuffer(size_t n);
void DropSpareBuffer();

// An empty vector with room for n bytes; fill it with assign or resize. Its pages are
// made present in one call instead of one fault each, which is what filling it costs.
inline std::vector<uint8_t> ReserveLargeBuffer(size_t n) {
  std::vector<uint8_t> v = TakeSpareBuffer(n);
  if (v.capacity() >= n) return v;
  v.reserve(n);
  AdviseHugePages(v.data(), n);
#ifdef MADV_POPULATE_WRITE
  // Older kernels refuse this advice; the pages then come one fault at a time.
  constexpr size_t kPopulateFrom = size_t{1} << 20;
  if (n >= kPopulateFrom) AdviseInnerPages(v.data(), n, MADV_POPULATE_WRITE);
#endif
  return v;
}

// Hands the whole pages inside [begin, begin + bytes) back to the system. The bytes stay
// addressable and read as zero afterwards; for buffers whose contents are spent.
inline void ReleasePages(const void* begin, size_t bytes) { AdviseInnerPages(begin, bytes, MADV_DONTNEED); }

}  // namespace kelvra
