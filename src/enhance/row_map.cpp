/*
 * Each byte of a blue-green-red row is replaced by its channel's 256-entry table entry. When built
 * for x86-64 with a GCC-style compiler, and when the processor reports AVX-512 VBMI and BW, whole
 * 192-byte groups go through byte-permute lookups and the leftover bytes go to the scalar loop.
 * Otherwise the scalar loop does the whole row. Each table must hold 256 entries, because any byte
 * value indexes it.
 */
#include "enhance/row_map.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVRA_ROW_MAP_VBMI 1
#endif

namespace kelvra {
namespace {

void MapRowScalar(uint8_t* p, size_t pixels, const uint8_t* blue, const uint8_t* green, const uint8_t* red) {
  for (uint8_t* end = p + pixels * 3; p != end; p += 3) {
    p[0] = blue[p[0]];
    p[1] = green[p[1]];
    p[2] = red[p[2]];
  }
}

#ifdef KELVRA_ROW_MAP_VBMI
#define KELVRA_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

struct TTable {
  __m512i Part[4];  // entries 0..63, 64..127, 128..191, 192..255
};

KELVRA_VBMI inline TTable LoadTable(const uint8_t* t) {
  TTable table;
  for (int k = 0; k < 4; ++k) table.Part[k] = _mm512_loadu_si512(t + 64 * k);
  return table;
}

// 64 lookups: two 128-entry permutes, chosen by the top bit of each index.
KELVRA_VBMI inline __m512i Lookup(__m512i index, const TTable& t) {
  // Each permute uses an index's low 7 bits to pick from 128 entries; the mask built from each
  // index's top bit then chooses between the 0..127 and 128..255 results.
  const __m512i low = _mm512_permutex2var_epi8(t.Part[0], index, t.Part[1]);
  const __m512i high = _mm512_permutex2var_epi8(t.Part[2], index, t.Part[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

KELVRA_VBMI void MapRowVbmi(uint8_t* p, size_t pixels, const uint8_t* blue, const uint8_t* green,
                            const uint8_t* red) {
  const TTable b = LoadTable(blue), g = LoadTable(green), r = LoadTable(red);
  // 192 bytes are three vectors; byte j of vector v is channel (64 v + j) mod 3.
  __mmask64 isBlue[3] = {}, isGreen[3] = {};
  for (int v = 0; v < 3; ++v)
    for (int j = 0; j < 64; ++j) {
      // A group of 192 bytes is 64 whole pixels, so this pattern repeats for every group. Example:
      // vector 1, byte 0 is byte 64, and 64 mod 3 = 1, so green.
      const int channel = (64 * v + j) % 3;
      if (channel == 0) isBlue[v] |= __mmask64{1} << j;
      if (channel == 1) isGreen[v] |= __mmask64{1} << j;
    }
  const size_t bytes = pixels * 3;
  size_t at = 0;
  for (; at + 192 <= bytes; at += 192)
    for (int v = 0; v < 3; ++v) {
      uint8_t* q = p + at + 64 * v;
      const __m512i x = _mm512_loadu_si512(q);
      // Every vector is looked up in all three tables; bytes in neither mask keep the red result.
      const __m512i greenOrRed = _mm512_mask_blend_epi8(isGreen[v], Lookup(x, r), Lookup(x, g));
      _mm512_storeu_si512(q, _mm512_mask_blend_epi8(isBlue[v], greenOrRed, Lookup(x, b)));
    }
  // Both bytes and at are multiples of 3, so the tail is whole pixels.
  MapRowScalar(p + at, (bytes - at) / 3, blue, green, red);
}

bool HasVbmi() {
  // The function-local static means the processor is queried only once.
  static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

}  // namespace

void MapRowBgr(uint8_t* row, size_t pixels, const uint8_t* blue, const uint8_t* green, const uint8_t* red) {
#ifdef KELVRA_ROW_MAP_VBMI
  if (HasVbmi()) return MapRowVbmi(row, pixels, blue, green, red);
#endif
  MapRowScalar(row, pixels, blue, green, red);
}

}  // namespace kelvra
