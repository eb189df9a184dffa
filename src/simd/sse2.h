/* SPDX-License-Identifier: Apache-2.0 */
// Vector layer of the sse2 variant: 128-bit vectors, instructions up to SSSE3.
//
// The only place, with its two siblings, where intrinsics appear.  Included
// once per translation unit of the variant, inside no namespace: it opens
// kestrel::sse2::simd itself, so nothing compiled here can be merged by the
// linker with code of another variant.
#if !defined(__SSSE3__) || defined(__AVX__)
#error "the sse2 variant is compiled with -mssse3 and nothing newer"
#endif

#include <immintrin.h>
#include <stdint.h>

namespace kestrel {
namespace sse2 {
namespace simd {

constexpr int kVectorBytes = 16;
constexpr int kLanes64 = 2;  // 64-bit lanes per vector

using U64 = __m128i;  // kLanes64 unsigned 64-bit lanes
using U32 = __m128i;  // 2 * kLanes64 32-bit lanes
using F32 = __m128;
using F64 = __m128d;

inline U64 splat_u64(uint64_t x) { return _mm_set1_epi64x((long long)x); }
inline F32 splat_f32(float x) { return _mm_set1_ps(x); }
inline F64 splat_f64(double x) { return _mm_set1_pd(x); }

#include "simd/mod31.h"

// mcg59: products modulo 2^59 and the conversion of its outputs to double
// (simd/mod59.h); a's lanes rounded to float in the thread's mode, then b's.
#include "simd/mod59.h"
inline F32 narrow_to_f32(F64 a, F64 b) { return _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b)); }

// Groups of lanes narrower than the lane vector (see narrow.h).
inline U64 lanes_of(__m128i v) { return v; }
#include "simd/narrow.h"

// The low 32 bits of the lanes of a, then those of b.
inline U32 pack_low32(U64 a, U64 b) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0x88));
}

// Once-folded products (below 2^32 - 3), packed into 32-bit lanes, to their
// residues modulo 2^31 - 1: the second fold on four lanes at once.
inline U32 finish_mod31(U32 x) {
  const __m128i low31 = _mm_set1_epi32(0x7FFFFFFF);
  return _mm_add_epi32(_mm_and_si128(x, low31), _mm_srli_epi32(x, 31));
}

// distributions: arithmetic rounded as this variant rounds (separately, in the
// thread's rounding mode), the fetch of kernel coefficients, floors.
inline F32 add(F32 a, F32 b) { return _mm_add_ps(a, b); }
inline F64 add(F64 a, F64 b) { return _mm_add_pd(a, b); }
inline F32 sub(F32 a, F32 b) { return _mm_sub_ps(a, b); }
inline F64 sub(F64 a, F64 b) { return _mm_sub_pd(a, b); }
inline F32 mul(F32 a, F32 b) { return _mm_mul_ps(a, b); }
inline F64 mul(F64 a, F64 b) { return _mm_mul_pd(a, b); }
inline F32 min(F32 a, F32 b) { return _mm_min_ps(a, b); }  // b where a or b is NaN
inline F64 min(F64 a, F64 b) { return _mm_min_pd(a, b); }  // b where a or b is NaN
inline F32 max(F32 a, F32 b) { return _mm_max_ps(a, b); }  // b where a or b is NaN
inline F64 max(F64 a, F64 b) { return _mm_max_pd(a, b); }  // b where a or b is NaN
inline F32 div(F32 a, F32 b) { return _mm_div_ps(a, b); }
inline F64 div(F64 a, F64 b) { return _mm_div_pd(a, b); }
inline F32 sqrt(F32 a) { return _mm_sqrt_ps(a); }
inline F64 sqrt(F64 a) { return _mm_sqrt_pd(a); }

// The rows of four coefficients at byte offsets rows[lane] of the table, as
// four vectors c[i].
#include "simd/row_offsets.h"
inline void gather_rows(const double (*table)[4], const uint64_t (&rows)[2], F64 (&c)[4]) {
  const char *base = reinterpret_cast<const char *>(table);
  const double *row0 = reinterpret_cast<const double *>(base + rows[0]);
  const double *row1 = reinterpret_cast<const double *>(base + rows[1]);
  const __m128d low0 = _mm_load_pd(row0), high0 = _mm_load_pd(row0 + 2);
  const __m128d low1 = _mm_load_pd(row1), high1 = _mm_load_pd(row1 + 2);
  c[0] = _mm_unpacklo_pd(low0, low1);
  c[1] = _mm_unpackhi_pd(low0, low1);
  c[2] = _mm_unpacklo_pd(high0, high1);
  c[3] = _mm_unpackhi_pd(high0, high1);
}
inline void gather_rows(const float (*table)[4], const uint32_t (&rows)[4], F32 (&c)[4]) {
  uint64_t offset[4];
  read_row_offsets(rows, offset);
  const char *base = reinterpret_cast<const char *>(table);
  for (int i = 0; i < 4; ++i) c[i] = _mm_load_ps(reinterpret_cast<const float *>(base + offset[i]));
  _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);
}

// floor(y) as signed 32-bit lanes in the low half; out of range and NaN give
// -2^31.  No rounding instruction below SSE4.1: truncate, step down where
// that went up, and convert the integral value again (exact, or -2^31).
using Int32Half = __m128i;
inline Int32Half floor_to_int32(F64 y) {
  const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(y));
  const __m128d step = _mm_and_pd(_mm_cmpgt_pd(truncated, y), _mm_set1_pd(1.0));
  return _mm_cvttpd_epi32(_mm_sub_pd(truncated, step));
}
inline U32 join_int32(Int32Half low, Int32Half high) { return _mm_unpacklo_epi64(low, high); }

#include "simd/nearest_difference.h"

// Signed 32-bit lanes to float, rounded in the thread's rounding mode.
inline F32 i32_to_f32(U32 x) { return _mm_cvtepi32_ps(x); }

// Lanes below 2^52 to double, exactly: 2^52 + y is exact, so is the subtraction.
inline F64 u52_to_f64(U64 y) {
  const __m128i bias = _mm_set1_epi64x(0x4330000000000000);
  return _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(y, bias)),
                    _mm_castsi128_pd(bias));
}

// o + f * x: product rounded, then the sum, in the thread's rounding mode.
inline F32 scale_add(F32 x, F32 f, F32 o) { return _mm_add_ps(_mm_mul_ps(f, x), o); }
inline F64 scale_add(F64 x, F64 f, F64 o) { return _mm_add_pd(_mm_mul_pd(f, x), o); }

// mt19937: words of the state in 32-bit lanes, loaded and stored unaligned.
inline U32 load_u32(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void store_u32(uint32_t *p, U32 x) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x); }
inline U32 splat_u32(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
template <int k>
inline U32 shift_right_u32(U32 x) { return _mm_srli_epi32(x, k); }
// `value` in the lanes where x is odd, zero in the others.
// psignd keeps `value` where the low bit (1) is set and zeroes it where the
// bit is clear: one instruction less than spreading the bit into a mask.
inline U32 where_odd(U32 x, U32 value) {
  return _mm_sign_epi32(value, _mm_and_si128(x, _mm_set1_epi32(1)));
}
// The words one further on: lanes 1, 2, 3 of x, then lane 0 of `after`.
inline U32 next_words(U32 x, U32 after) { return _mm_alignr_epi8(after, x, 4); }
// Unsigned words to float: the signed conversion, then + 2^32 (rounded
// again) where the top bit is set; adding zero elsewhere changes nothing.
inline F32 u32_to_f32(U32 x) {
  const __m128 wrap = _mm_and_ps(_mm_castsi128_ps(_mm_srai_epi32(x, 31)), _mm_set1_ps(0x1p32f));
  return _mm_add_ps(_mm_cvtepi32_ps(x), wrap);
}
// Words 0-1 and 2-3 to double, exactly: 2^52 + x, less 2^52.
inline F64 low_u32_to_f64(U32 x) {
  return _mm_sub_pd(_mm_castsi128_pd(_mm_unpacklo_epi32(x, _mm_set1_epi32(0x43300000))),
                    _mm_set1_pd(0x1p52));
}
inline F64 high_u32_to_f64(U32 x) {
  return _mm_sub_pd(_mm_castsi128_pd(_mm_unpackhi_epi32(x, _mm_set1_epi32(0x43300000))),
                    _mm_set1_pd(0x1p52));
}

// The 4 words from p, in the order low_u32_to_f64 and high_u32_to_f64 take them.
inline U32 load_u32_for_f64(const uint32_t *p) { return load_u32(p); }

// philox4x32_10: the 64-bit products of the low 32-bit halves of x's and
// m's 64-bit lanes (the high halves are ignored).
inline U64 multiply_low_halves(U64 x, U64 m) { return _mm_mul_epu32(x, m); }
// The high halves of a's two 64-bit lanes, then those of b's: with a and b
// the products of a vector's even and of its odd lanes, the high words of
// lanes 0 2 1 3, which is the order of lanes 1 and 2 swapped.
inline U32 pack_high_halves(U64 a, U64 b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0xDD));
}
// The low words of the lanes' products x m, from the products of the even
// and the odd lanes: as pack_high_halves, in swapped order (no 32-bit
// multiply here).
constexpr bool kLowProductsSwapped = true;
inline U32 low_products(U32, U32, U64 even, U64 odd) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), 0x88));
}
// Lanes 1 and 2 of every four swapped.
inline U32 swap_middle_lanes(U32 x) { return _mm_shuffle_epi32(x, 0xD8); }
// Four vectors of words, word j of counter i in lane i of x[j], but in x[2]
// and x[3] with lanes 1 and 2 swapped, stored counter by counter:
// out[4 i + j] = word j of counter i (a 4 x 4 transposition).
inline void store_by_counter(uint32_t *out, const U32 (&x)[4]) {
  const __m128i words01_low = _mm_unpacklo_epi32(x[0], x[1]);   // counters 0 1
  const __m128i words01_high = _mm_unpackhi_epi32(x[0], x[1]);  // 2 3
  const __m128i words23_even = _mm_unpacklo_epi32(x[2], x[3]);  // 0 2
  const __m128i words23_odd = _mm_unpackhi_epi32(x[2], x[3]);   // 1 3
  store_u32(out, _mm_unpacklo_epi64(words01_low, words23_even));
  store_u32(out + 4, _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(words01_low),
                                                      _mm_castsi128_ps(words23_odd), 0x4E)));
  store_u32(out + 8, _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(words23_even),
                                                  _mm_castsi128_pd(words01_high))));
  store_u32(out + 12, _mm_unpackhi_epi64(words01_high, words23_odd));
}

// Canonical and bounded values: the top bit of each 32-bit or 64-bit lane,
// lane j as bit j; the 32-bit lanes of the low or high half as 64-bit lanes.
inline uint32_t top_bits32(U32 x) { return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(x))); }
inline uint32_t top_bits64(U64 x) { return uint32_t(_mm_movemask_pd(_mm_castsi128_pd(x))); }
inline U64 widen_low_u32(U32 x) { return _mm_unpacklo_epi32(x, _mm_setzero_si128()); }
inline U64 widen_high_u32(U32 x) { return _mm_unpackhi_epi32(x, _mm_setzero_si128()); }

}  // namespace simd
}  // namespace sse2
}  // namespace kestrel
