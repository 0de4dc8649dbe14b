#include "platform/large_buffer.h"

#include <mutex>

namespace kelvra {

namespace {

std::mutex g_spareLock;
std::vector<uint8_t> g_spare;

// Buffers below this come cheaply from the allocator; keeping them gains nothing.
constexpr size_t kWorthKeeping = size_t{1} << 20;

}  // namespace

void KeepSpareBuffer(std::vector<uint8_t>&& buffer) {
  if (buffer.capacity() < kWorthKeeping) return;
  std::vector<uint8_t> old;
  {
    const std::lock_guard<std::mutex> lock(g_spareLock);
    old.swap(g_spare);
    g_spare.swap(buffer);
    g_spare.clear();
  }
}

std::vector<uint8_t> TakeSpareBuffer(size_t n) {
  std::vector<uint8_t> taken;
  if (n < kWorthKeeping) return taken;
  const std::lock_guard<std::mutex> lock(g_spareLock);
  // Twice the room asked for at most: a batch's pictures are of similar sizes.
  if (g_spare.capacity() >= n && g_spare.capacity() / 2 <= n) taken.swap(g_spare);
  return taken;
}

void DropSpareBuffer() {
  std::vector<uint8_t> old;
  const std::lock_guard<std::mutex> lock(g_spareLock);
  old.swap(g_spare);
}

}  // namespace kelvra
