// The numeric rules every pixel result depends on: scripts and stored values
// must come out the same on every run, so these are the only rounding helpers.
#pragma once

#include <cmath>
#include <cstdint>

namespace kelvra {

// Rounds to nearest, halves to even (the default FP rounding mode).
inline int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

// Drops the fraction (towards zero).
inline int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }

// Integer division truncating towards zero; a zero divisor gives 0 instead of trapping.
inline int64_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }
inline int64_t Mod(int64_t a, int64_t b) { return b == 0 ? 0 : a % b; }

// a * b / c with the 64-bit intermediate, halves rounded away from zero.
// Like the Windows call, a zero divisor or a result outside 32 bits gives -1.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t num = static_cast<int64_t>(a) * b;
  const bool negative = (num < 0) != (c < 0);
  const uint64_t un = static_cast<uint64_t>(num < 0 ? -num : num);
  const uint64_t uc = static_cast<uint64_t>(c < 0 ? -static_cast<int64_t>(c) : c);
  const uint64_t q = (un + uc / 2) / uc;
  if (q > static_cast<uint64_t>(INT32_MAX) + (negative ? 1u : 0u)) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

template <typename T>
constexpr T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace kelvra
