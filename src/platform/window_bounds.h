// Window bounds as the settings records keep them: Left, Top, Right, Bottom.
#pragma once

#include <cstdint>
#include <span>

#include "platform/le_bytes.h"

namespace kelvra {

struct TWindowBounds {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TWindowBounds&, const TWindowBounds&) = default;
};

inline void PutBounds(std::span<uint8_t> b, size_t at, const TWindowBounds& r) {
  PutI32(b, at, r.Left);
  PutI32(b, at + 4, r.Top);
  PutI32(b, at + 8, r.Right);
  PutI32(b, at + 12, r.Bottom);
}

inline TWindowBounds GetBounds(std::span<const uint8_t> b, size_t at) {
  return {GetI32(b, at), GetI32(b, at + 4), GetI32(b, at + 8), GetI32(b, at + 12)};
}

}  // namespace kelvra
