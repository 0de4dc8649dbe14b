/*
 * Expands PackBits data into a fixed buffer. It stops when input or output runs out and reports
 * how many bytes of each it used.
 */
#include "imaging/codecs/packbits.h"

#include <algorithm>
#include <cstring>

namespace kelvra {

TPackBitsResult UnpackBits(std::span<const uint8_t> in, std::span<uint8_t> out) {
  size_t i = 0, o = 0;
  while (i < in.size() && o < out.size()) {
    const auto n = static_cast<int8_t>(in[i++]);
    if (n == -128) continue;
    if (n < 0) {
      if (i == in.size()) break;
      // n = -3 repeats the byte 4 times, cut to the room left in out.
      const size_t count = std::min(static_cast<size_t>(1 - n), out.size() - o);
      std::memset(out.data() + o, in[i++], count);
      o += count;
    } else {
      const size_t count = std::min({static_cast<size_t>(n) + 1, out.size() - o, in.size() - i});
      std::memcpy(out.data() + o, in.data() + i, count);
      i += count;
      o += count;
    }
  }
  return {i, o};
}

}  // namespace kelvra
