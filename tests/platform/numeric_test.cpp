/*
 * Table tests for the integer rounding helpers: Round sends halves to even, Trunc, Div and Mod go
 * towards zero, and MulDiv computes a*b/c with halves rounded away from zero. On failure each
 * expectation prints its inputs.
 */
#include <gtest/gtest.h>

#include "platform/numeric.h"

namespace kelvra {
namespace {

TEST(Numeric, RoundHalvesToEven) {
  struct Case { double in; int64_t out; };
  // 2.5 and -2.5 go to the even 2 and -2, while 2.5001 goes up to 3. The 1e9 case checks that
  // values beyond 32-bit precision still round.
  const Case cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {-0.5, 0}, {-1.5, -2},
                        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {1e9 + 0.5, 1000000000}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Numeric, TruncAndDivGoTowardsZero) {
  struct Case { double in; int64_t out; };
  for (const auto& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{-0.1, 0}, Case{7.0, 7}})
    EXPECT_EQ(Trunc(c.in), c.out) << c.in;
  struct DivCase { int64_t a, b, q, r; };
  // Mod takes the dividend's sign: -7 by 2 gives -3 with remainder -1, and 7 by -2 gives -3 with
  // remainder 1. A zero divisor yields 0 and 0.
  for (const auto& c : {DivCase{7, 2, 3, 1}, DivCase{-7, 2, -3, -1}, DivCase{7, -2, -3, 1},
                        DivCase{-7, -2, 3, -1}, DivCase{5, 0, 0, 0}}) {
    EXPECT_EQ(Div(c.a, c.b), c.q) << c.a << "/" << c.b;
    EXPECT_EQ(Mod(c.a, c.b), c.r) << c.a << "%" << c.b;
  }
}

TEST(Numeric, MulDivRoundsHalvesAwayFromZero) {
  struct Case { int32_t a, b, c, out; };
  // A zero divisor, or a result beyond int32 such as 2147483647*4, about 8.6e9, gives -1.
  const Case cases[] = {
      {300, 1000, 300, 1000},  // fit width
      {200, 1000, 300, 667},   // 666.67
      {1, 3, 2, 2},            // 1.5 -> 2
      {5, 1, 2, 3},            // 2.5 -> 3 (not to even)
      {-5, 1, 2, -3},          // -2.5 -> -3
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {7, 1, -2, -4},          // -3.5 -> -4
      {1, 1, 3, 0},
      {2147483647, 2, 2, 2147483647},  // 64-bit intermediate
      {10, 10, 0, -1},                 // zero divisor
      {2147483647, 4, 1, -1},          // overflow
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
}  // namespace kelvra
