/*
 * Rewrites the lightness or saturation of each pixel in a row through a table by converting the
 * pixel to HLS and back. RecolourRowHls sends the row to the 512-bit path when HasAvx512 reports
 * the needed extensions, and to RecolourScalar otherwise. The vector path repeats RGBToHLS,
 * HlsToIndex and HLSToRGB lane by lane on 16 pixels, with the same reciprocal table and rounding
 * offsets. Pixels that do not fill a block of 16 go to RecolourScalar.
 */
#include "enhance/hls_rows.h"

#include "enhance/hls.h"

#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12's own intrinsics leave their "undefined" vectors to this warning.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#define KELVRA_HLS_AVX512 1
#endif

namespace kelvra {
namespace {

void RecolourScalar(uint8_t* p, size_t pixels, THlsPart part, const std::array<int32_t, 256>& table) {
  for (uint8_t* end = p + pixels * 3; p != end; p += 3) {
    int32_t h, l, s;
    RGBToHLS(p[2], p[1], p[0], h, l, s);
    // Only the chosen component goes through the table; hue and the other component pass
    // unchanged. A gray pixel replaced in saturation therefore takes table[0].
    if (part == THlsPart::Lightness)
      l = table[static_cast<size_t>(HlsToIndex(l))];
    else
      s = table[static_cast<size_t>(HlsToIndex(s))];
    StoreHLS(p, h, l, s);
  }
}

#ifdef KELVRA_HLS_AVX512
#define KELVRA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// floor(x / d) for lanes 0 <= x < 2^32 as (x * m) >> k, m = ceil(2^k / d) per lane; exact
// while x * d < 2^k, which every call below keeps.
template <int K>
KELVRA_AVX512 inline __m512i DivideBy(__m512i x, __m512i m) {
  // _mm512_mul_epu32 uses only the low 32 bits of each 64-bit lane. Even 32-bit lanes are divided
  // directly, and odd lanes after shifting them down. The 0xAAAA blend takes the odd results from
  // the shifted-up odd products and the even ones from the low halves of the even products.
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(x, m), K);
  const __m512i odd = _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(x, 32), _mm512_srli_epi64(m, 32)), K);
  return _mm512_mask_blend_epi32(__mmask16{0xAAAA}, even, _mm512_slli_epi64(odd, 32));
}

template <int K, uint32_t D>
KELVRA_AVX512 inline __m512i DivideByConstant(__m512i x) {
  // The static_assert keeps the multiplier within the 32 bits mul_epu32 reads. Example: K 40 and D
  // 3600 give m = ceil(2^40 / 3600) = 305419897.
  constexpr uint64_t m = ((uint64_t{1} << K) + D - 1) / D;
  static_assert(m < (uint64_t{1} << 32));
  return DivideBy<K>(x, _mm512_set1_epi32(static_cast<int32_t>(m)));
}

KELVRA_AVX512 inline __m512i Select(__mmask16 take, __m512i otherwise, __m512i value) {
  return _mm512_mask_blend_epi32(take, otherwise, value);
}

// HueValue on lanes; n2 >= n1 and h within -1200..4800 as HLSToRGB calls it.
KELVRA_AVX512 inline __m512i HueValues(__m512i n1, __m512i n2, __m512i h) {
  const __m512i full = _mm512_set1_epi32(3600);
  // A single wrap is enough for the -1200..4800 that the ±1200 hue offsets produce.
  h = _mm512_mask_add_epi32(h, _mm512_cmplt_epi32_mask(h, _mm512_setzero_si512()), h, full);
  h = _mm512_mask_sub_epi32(h, _mm512_cmpgt_epi32_mask(h, full), h, full);
  const __m512i span = _mm512_sub_epi32(n2, n1);
  const __m512i half = _mm512_set1_epi32(300);
  // Both ramps are computed for every lane and the selects keep the right one. fall is held at 0,
  // so lanes at 2400 and above still pass a nonnegative dividend to the unsigned division.
  const __m512i up = _mm512_add_epi32(n1, DivideByConstant<40, 600>(_mm512_add_epi32(_mm512_mullo_epi32(span, h), half)));
  const __m512i fall = _mm512_max_epi32(_mm512_sub_epi32(_mm512_set1_epi32(2400), h), _mm512_setzero_si512());
  const __m512i down = _mm512_add_epi32(n1, DivideByConstant<40, 600>(_mm512_add_epi32(_mm512_mullo_epi32(span, fall), half)));
  __m512i v = n1;
  // Applied from the widest range down, each later select overrides the earlier one for smaller h.
  // This reproduces HueValue's chain: below 600 up, below 1800 n2, below 2400 down, else n1.
  v = Select(_mm512_cmplt_epi32_mask(h, _mm512_set1_epi32(2400)), v, down);
  v = Select(_mm512_cmplt_epi32_mask(h, _mm512_set1_epi32(1800)), v, n2);
  v = Select(_mm512_cmplt_epi32_mask(h, _mm512_set1_epi32(600)), v, up);
  return v;
}

KELVRA_AVX512 inline __m512i ToChannel(__m512i v) {
  const __m512i c = DivideByConstant<40, 3600>(
      _mm512_add_epi32(_mm512_mullo_epi32(v, _mm512_set1_epi32(255)), _mm512_set1_epi32(1800)));
  return _mm512_min_epi32(_mm512_max_epi32(c, _mm512_setzero_si512()), _mm512_set1_epi32(255));
}

KELVRA_AVX512 void RecolourAvx512(uint8_t* p, size_t pixels, THlsPart part, const std::array<int32_t, 256>& table) {
  // Byte positions that gather 16 pixels' blue, green and red apart, and put them back.
  alignas(64) uint8_t apart[64], together[64];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) {
      // After the permute, bytes 0..15 hold the blue of pixels 0..15, bytes 16..31 the green and
      // bytes 32..47 the red. together is the inverse order, and the 16 unused indices are 0.
      apart[16 * c + i] = static_cast<uint8_t>(3 * i + c);
      together[3 * i + c] = static_cast<uint8_t>(16 * c + i);
    }
  for (int i = 48; i < 64; ++i) apart[i] = together[i] = 0;
  const __m512i toPlanes = _mm512_load_si512(apart), toPixels = _mm512_load_si512(together);
  // Loads and stores are masked to 48 bytes, which is exactly 16 pixels, so nothing past the block
  // is read or written.
  constexpr __mmask64 k48 = (__mmask64{1} << 48) - 1;
  const __m512i zero = _mm512_setzero_si512();
  // RGBToHLS's reciprocals (k = 31).
  const auto* reciprocal = reinterpret_cast<const int*>(hls_detail::kReciprocal.data());
  const auto* entries = reinterpret_cast<const int*>(table.data());
  const bool lightness = part == THlsPart::Lightness;

  size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    uint8_t* q = p + 3 * i;
    const __m512i planes = _mm512_permutexvar_epi8(toPlanes, _mm512_maskz_loadu_epi8(k48, q));
    const __m512i b = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(planes));
    const __m512i g = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(planes, 1));
    const __m512i r = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(planes, 2));

    // RGBToHLS
    const __m512i mx = _mm512_max_epi32(r, _mm512_max_epi32(g, b));
    const __m512i mn = _mm512_min_epi32(r, _mm512_min_epi32(g, b));
    const __m512i sum = _mm512_add_epi32(mx, mn);
    // Exact with K 31: the largest dividend, 510 * 3600 + 255 = 1836255, times 510 is 936490050,
    // below 2^31.
    __m512i l = DivideByConstant<31, 510>(_mm512_add_epi32(_mm512_mullo_epi32(sum, _mm512_set1_epi32(3600)),
                                                          _mm512_set1_epi32(255)));
    const __mmask16 grey = _mm512_cmpeq_epi32_mask(mx, mn);
    const __m512i d = _mm512_sub_epi32(mx, mn);
    const __m512i by = Select(_mm512_cmple_epi32_mask(l, _mm512_set1_epi32(1800)),
                              _mm512_sub_epi32(_mm512_set1_epi32(510), sum), sum);
    // Gray lanes have d of 0, and black or white ones also have by of 0. Raising both to 1 keeps
    // the reciprocal gathers inside the table; the grey selects below overwrite those lanes.
    const __m512i safeBy = _mm512_max_epi32(by, _mm512_set1_epi32(1));
    const __m512i safeD = _mm512_max_epi32(d, _mm512_set1_epi32(1));
    __m512i s = DivideBy<31>(_mm512_add_epi32(_mm512_mullo_epi32(d, _mm512_set1_epi32(3600)), _mm512_srli_epi32(safeBy, 1)),
                             _mm512_i32gather_epi32(safeBy, reciprocal, 4));
    const __m512i dRecip = _mm512_i32gather_epi32(safeD, reciprocal, 4);
    const __m512i halfD = _mm512_srli_epi32(d, 1);
    const __m512i six = _mm512_set1_epi32(600);
    const __m512i rd = DivideBy<31>(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(mx, r), six), halfD), dRecip);
    const __m512i gd = DivideBy<31>(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(mx, g), six), halfD), dRecip);
    const __m512i bd = DivideBy<31>(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(mx, b), six), halfD), dRecip);
    // The code starts from the blue-maximum hue and overrides it for green, then for red. Ties
    // therefore go to red before green, as in RGBToHLS.
    __m512i h = _mm512_add_epi32(_mm512_set1_epi32(2400), _mm512_sub_epi32(gd, rd));
    h = Select(_mm512_cmpeq_epi32_mask(g, mx), h, _mm512_add_epi32(_mm512_set1_epi32(1200), _mm512_sub_epi32(rd, bd)));
    h = Select(_mm512_cmpeq_epi32_mask(r, mx), h, _mm512_sub_epi32(bd, gd));
    const __m512i full = _mm512_set1_epi32(3600);
    h = _mm512_mask_add_epi32(h, _mm512_cmplt_epi32_mask(h, zero), h, full);
    h = _mm512_mask_sub_epi32(h, _mm512_cmpgt_epi32_mask(h, full), h, full);
    h = Select(grey, h, _mm512_set1_epi32(kGrayHue));
    s = Select(grey, s, zero);

    // The table
    __m512i& changed = lightness ? l : s;
    const __m512i index = _mm512_min_epi32(
        DivideByConstant<40, 3600>(_mm512_mullo_epi32(changed, _mm512_set1_epi32(255))), _mm512_set1_epi32(255));
    changed = _mm512_i32gather_epi32(index, entries, 4);

    // HLSToRGB
    const __m512i ls = _mm512_mullo_epi32(l, s);
    const __m512i half = _mm512_set1_epi32(1800);
    const __m512i lowM2 = DivideByConstant<40, 3600>(
        _mm512_add_epi32(_mm512_mullo_epi32(l, _mm512_add_epi32(full, s)), half));
    const __m512i highM2 = _mm512_sub_epi32(_mm512_add_epi32(l, s), DivideByConstant<40, 3600>(_mm512_add_epi32(ls, half)));
    // Select takes value where the mask is set, so lowM2 serves lightness up to 1800 and highM2
    // serves lightness above it.
    const __m512i m2 = Select(_mm512_cmple_epi32_mask(l, half), highM2, lowM2);
    const __m512i m1 = _mm512_sub_epi32(_mm512_add_epi32(l, l), m2);
    const __m512i twelve = _mm512_set1_epi32(1200);
    const __mmask16 flat = _mm512_cmpeq_epi32_mask(s, zero);
    // Lanes with saturation 0 after the table take the plain level l * 255 / 3600 instead of the
    // hue ramps.
    const __m512i level = DivideByConstant<40, 3600>(_mm512_mullo_epi32(l, _mm512_set1_epi32(255)));
    const __m512i outR = Select(flat, ToChannel(HueValues(m1, m2, _mm512_add_epi32(h, twelve))), level);
    const __m512i outG = Select(flat, ToChannel(HueValues(m1, m2, h)), level);
    const __m512i outB = Select(flat, ToChannel(HueValues(m1, m2, _mm512_sub_epi32(h, twelve))), level);

    // Each lane is narrowed to a byte. The three planes go to blocks 0, 1 and 2 in the blue,
    // green, red order that toPixels reverses.
    const __m512i packed = _mm512_inserti32x4(
        _mm512_inserti32x4(_mm512_castsi128_si512(_mm512_cvtepi32_epi8(outB)), _mm512_cvtepi32_epi8(outG), 1),
        _mm512_cvtepi32_epi8(outR), 2);
    _mm512_mask_storeu_epi8(q, k48, _mm512_permutexvar_epi8(toPixels, packed));
  }
  RecolourScalar(p + 3 * i, pixels - i, part, table);
}

bool HasAvx512() {
  // Checked once, through the static. VBMI supplies the byte permute, and BW the masked byte loads
  // and stores.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}
#endif

}  // namespace

void RecolourRowHls(uint8_t* row, size_t pixels, THlsPart part, const std::array<int32_t, 256>& table) {
#ifdef KELVRA_HLS_AVX512
  if (HasAvx512()) return RecolourAvx512(row, pixels, part, table);
#endif
  RecolourScalar(row, pixels, part, table);
}

}  // namespace kelvra
