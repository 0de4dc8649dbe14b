#include "imaging/codecs/gif_lzw.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace kelvra {

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxCodeSize = 12;

// Every entry knows its length and first byte, so a string is written back to front
// in one walk whose steps are bounded by its length (never more than the table size).
struct LzwTable {
  std::array<uint16_t, kTableSize> prefix{};
  std::array<uint8_t, kTableSize> suffix{};
  std::array<uint8_t, kTableSize> first{};
  std::array<uint16_t, kTableSize> length{};
};

}  // namespace

size_t DecodeGifLzw(std::span<const uint8_t> in, int minCodeSize, std::span<uint8_t> out) {
  if (minCodeSize < 0 || minCodeSize > 11) throw std::invalid_argument("LZW minimum code size out of range");
  auto table = std::make_unique<LzwTable>();
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    table->suffix[i] = static_cast<uint8_t>(i);
    table->first[i] = static_cast<uint8_t>(i);
    table->length[i] = 1;
  }
  int codeSize = minCodeSize + 1;
  int mask = (1 << codeSize) - 1;
  int nextFree = clear + 2;
  int previous = -1;

  size_t produced = 0;
  uint32_t bits = 0;
  int bitCount = 0;
  size_t pos = 0;
  const size_t limit = out.size();

  // Writes the string of code (length len) from produced on, keeping what fits.
  auto emit = [&](int code, int len) {
    const size_t room = limit - produced;
    const size_t start = produced;
    int c = code;
    for (int i = len - 1; i >= 0; --i) {
      if (static_cast<size_t>(i) < room) out[start + static_cast<size_t>(i)] = table->suffix[c];
      c = table->prefix[c];
    }
    produced += std::min(room, static_cast<size_t>(len));
  };

  while (produced < limit) {
    if (bitCount < codeSize) {
      if (pos == in.size()) break;
      bits |= uint32_t{in[pos++]} << bitCount;
      bitCount += 8;
      continue;
    }
    const int code = static_cast<int>(bits & static_cast<uint32_t>(mask));
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == end) break;
    if (code == clear) {
      codeSize = minCodeSize + 1;
      mask = (1 << codeSize) - 1;
      nextFree = clear + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      // After a clear only a root code can follow.
      if (code >= clear) break;
      emit(code, 1);
      previous = code;
      continue;
    }
    if (code > nextFree) break;

    // code == nextFree is the string of previous followed by its own first byte.
    const uint8_t firstByte = code == nextFree ? table->first[previous] : table->first[code];
    if (nextFree < kTableSize) {
      table->prefix[nextFree] = static_cast<uint16_t>(previous);
      table->suffix[nextFree] = firstByte;
      table->first[nextFree] = table->first[previous];
      table->length[nextFree] = static_cast<uint16_t>(table->length[previous] + 1);
      if (nextFree == mask && codeSize < kMaxCodeSize) {
        ++codeSize;
        mask = (1 << codeSize) - 1;
      }
      ++nextFree;
    }
    emit(code, table->length[code]);
    previous = code;
  }
  return produced;
}

}  // namespace kelvra
