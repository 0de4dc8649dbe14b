// Little-endian field access for records that live in files and settings:
// records are serialised field by field, never by copying a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace kelvra {

// None of these accessors check ranges, so the caller must keep at plus the field's size within b.
inline uint8_t GetU8(std::span<const uint8_t> b, size_t at) { return b[at]; }
inline uint16_t GetU16(std::span<const uint8_t> b, size_t at) {
  // Both bytes are promoted to int before the shift and the OR, so bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
  // Each byte is widened to 32 bits before it is shifted, so the shift by 24 stays unsigned; bytes
  // 78 56 34 12 give 0x12345678.
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Bytes FF FF FF FF read as -1.
inline int32_t GetI32(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(GetU32(b, at)); }
inline bool GetBool(std::span<const uint8_t> b, size_t at) { return b[at] != 0; }

inline void PutU8(std::span<uint8_t> b, size_t at, uint8_t v) { b[at] = v; }
inline void PutU16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::span<uint8_t> b, size_t at, uint32_t v) {
  // Least significant byte first, the inverse of GetU32.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(std::span<uint8_t> b, size_t at, int32_t v) { PutU32(b, at, static_cast<uint32_t>(v)); }
inline void PutBool(std::span<uint8_t> b, size_t at, bool v) { b[at] = v ? 1 : 0; }

}  // namespace kelvra
