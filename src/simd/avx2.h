/* SPDX-License-Identifier: Apache-2.0 */
// Vector layer of the archavx2 variant: 256-bit vectors, AVX2, FMA and BMI2.
//
// Included once per translation unit of the variant, inside no namespace: it
// opens kestrel::archavx2::simd itself (see sse2.h).
#if !defined(__AVX2__) || !defined(__FMA__) || !defined(__BMI2__) || \
    defined(__AVX512F__)
#error "the archavx2 variant is compiled with -mavx2 -mfma -mbmi2 and no AVX-512"
#endif

#include <immintrin.h>
#include <stdint.h>

namespace kestrel {
namespace archavx2 {
namespace simd {

constexpr int kVectorBytes = 32;
constexpr int kLanes64 = 4;

using U64 = __m256i;
using U32 = __m256i;
using F32 = __m256;
using F64 = __m256d;

inline U64 splat_u64(uint64_t x) { return _mm256_set1_epi64x((long long)x); }
inline F32 splat_f32(float x) { return _mm256_set1_ps(x); }
inline F64 splat_f64(double x) { return _mm256_set1_pd(x); }

#include "simd/mod31.h"

// mcg59: products and conversions (see sse2.h).
#include "simd/mod59.h"
inline F32 narrow_to_f32(F64 a, F64 b) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(a)), _mm256_cvtpd_ps(b), 1);
}

// Groups of lanes narrower than the lane vector (see narrow.h).
inline U64 lanes_of(__m128i v) { return _mm256_castsi128_si256(v); }
#include "simd/narrow.h"

inline U32 pack_low32(U64 a, U64 b) {
  const __m256 interleaved =
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
  return _mm256_permute4x64_epi64(_mm256_castps_si256(interleaved), 0xD8);
}

// Once-folded products (below 2^32 - 3), packed into 32-bit lanes, to their
// residues modulo 2^31 - 1: subtract m where that does not wrap around.
inline U32 finish_mod31(U32 x) {
  return _mm256_min_epu32(x, _mm256_sub_epi32(x, _mm256_set1_epi32(0x7FFFFFFF)));
}

// distributions: arithmetic rounded as this variant rounds (in the thread's
// rounding mode), the fetch of kernel coefficients, floors.
inline F32 add(F32 a, F32 b) { return _mm256_add_ps(a, b); }
inline F64 add(F64 a, F64 b) { return _mm256_add_pd(a, b); }
inline F32 sub(F32 a, F32 b) { return _mm256_sub_ps(a, b); }
inline F64 sub(F64 a, F64 b) { return _mm256_sub_pd(a, b); }
inline F32 mul(F32 a, F32 b) { return _mm256_mul_ps(a, b); }
inline F64 mul(F64 a, F64 b) { return _mm256_mul_pd(a, b); }
inline F32 min(F32 a, F32 b) { return _mm256_min_ps(a, b); }  // b where a or b is NaN
inline F64 min(F64 a, F64 b) { return _mm256_min_pd(a, b); }  // b where a or b is NaN
inline F32 max(F32 a, F32 b) { return _mm256_max_ps(a, b); }  // b where a or b is NaN
inline F64 max(F64 a, F64 b) { return _mm256_max_pd(a, b); }  // b where a or b is NaN
inline F32 div(F32 a, F32 b) { return _mm256_div_ps(a, b); }
inline F64 div(F64 a, F64 b) { return _mm256_div_pd(a, b); }
inline F32 sqrt(F32 a) { return _mm256_sqrt_ps(a); }
inline F64 sqrt(F64 a) { return _mm256_sqrt_pd(a); }

// The rows of four coefficients at byte offsets rows[lane] of the table, as
// four vectors c[i]: one aligned load per lane and a transposition, cheaper
// here than gathers.
#include "simd/row_offsets.h"
inline void gather_rows(const double (*table)[4], const uint64_t (&rows)[4], F64 (&c)[4]) {
  const char *base = reinterpret_cast<const char *>(table);
  __m256d row[4];
  for (int i = 0; i < 4; ++i) row[i] = _mm256_load_pd(reinterpret_cast<const double *>(base + rows[i]));
  const __m256d even01 = _mm256_unpacklo_pd(row[0], row[1]), odd01 = _mm256_unpackhi_pd(row[0], row[1]);
  const __m256d even23 = _mm256_unpacklo_pd(row[2], row[3]), odd23 = _mm256_unpackhi_pd(row[2], row[3]);
  c[0] = _mm256_permute2f128_pd(even01, even23, 0x20);
  c[1] = _mm256_permute2f128_pd(odd01, odd23, 0x20);
  c[2] = _mm256_permute2f128_pd(even01, even23, 0x31);
  c[3] = _mm256_permute2f128_pd(odd01, odd23, 0x31);
}
inline void gather_rows(const float (*table)[4], const uint32_t (&rows)[8], F32 (&c)[4]) {
  uint64_t offset[8];
  read_row_offsets(rows, offset);
  const char *base = reinterpret_cast<const char *>(table);
  auto row = [&](int lane) { return _mm_load_ps(reinterpret_cast<const float *>(base + offset[lane])); };
  __m256 pair[4];  // rows of lanes i and i + 4
  for (int i = 0; i < 4; ++i) pair[i] = _mm256_set_m128(row(i + 4), row(i));
  const __m256 t0 = _mm256_unpacklo_ps(pair[0], pair[1]), t1 = _mm256_unpackhi_ps(pair[0], pair[1]);
  const __m256 t2 = _mm256_unpacklo_ps(pair[2], pair[3]), t3 = _mm256_unpackhi_ps(pair[2], pair[3]);
  c[0] = _mm256_shuffle_ps(t0, t2, 0x44);
  c[1] = _mm256_shuffle_ps(t0, t2, 0xEE);
  c[2] = _mm256_shuffle_ps(t1, t3, 0x44);
  c[3] = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// floor(y) as signed 32-bit lanes; out of range and NaN give -2^31.
using Int32Half = __m128i;
inline Int32Half floor_to_int32(F64 y) { return _mm256_cvttpd_epi32(_mm256_floor_pd(y)); }
inline U32 join_int32(Int32Half low, Int32Half high) { return _mm256_set_m128i(high, low); }

#include "simd/nearest_difference.h"

inline F32 i32_to_f32(U32 x) { return _mm256_cvtepi32_ps(x); }

inline F64 u52_to_f64(U64 y) {
  const __m256i bias = _mm256_set1_epi64x(0x4330000000000000);
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(y, bias)),
                       _mm256_castsi256_pd(bias));
}

// o + f * x as one fused multiply-add in the thread's rounding mode.
inline F32 scale_add(F32 x, F32 f, F32 o) { return _mm256_fmadd_ps(f, x, o); }
inline F64 scale_add(F64 x, F64 f, F64 o) { return _mm256_fmadd_pd(f, x, o); }

// mt19937: words of the state in 32-bit lanes, loaded and stored unaligned.
inline U32 load_u32(const uint32_t *p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
inline void store_u32(uint32_t *p, U32 x) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), x); }
inline U32 splat_u32(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
template <int k>
inline U32 shift_right_u32(U32 x) { return _mm256_srli_epi32(x, k); }
// `value` in the lanes where x is odd, zero in the others.
// The low bit moved to the top selects, by a blend: one instruction less
// than spreading it into a mask.
inline U32 where_odd(U32 x, U32 value) {
  const __m256 select = _mm256_castsi256_ps(_mm256_slli_epi32(x, 31));
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_setzero_ps(), _mm256_castsi256_ps(value), select));
}
// The words one further on: lanes 1 ... 7 of x, then lane 0 of `after`
// (the byte shift works within 128-bit halves, so it is fed the straddle).
inline U32 next_words(U32 x, U32 after) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(x, after, 0x21), x, 4);
}
// Unsigned words to float as in sse2.h: signed conversion, + 2^32 rounded again.
inline F32 u32_to_f32(U32 x) {
  const __m256 top = _mm256_castsi256_ps(_mm256_srai_epi32(x, 31));
  return _mm256_add_ps(_mm256_cvtepi32_ps(x), _mm256_and_ps(top, _mm256_set1_ps(0x1p32f)));
}
// Words 0-3 and 4-7 to double, exactly: as in sse2.h, an unpack with the
// high word of 2^52 makes 2^52 + w.  The unpacks work within 128-bit halves,
// so they take the words with their 64-bit pairs in the order 0 2 1 3, as
// load_u32_for_f64 gives them.
// The biased forms, 2^52 + w, let a caller fold the 2^52 into its offset.
constexpr double kU32Bias = 0x1p52;
inline F64 low_u32_biased_f64(U32 x) {
  return _mm256_castsi256_pd(_mm256_unpacklo_epi32(x, _mm256_set1_epi32(0x43300000)));
}
inline F64 high_u32_biased_f64(U32 x) {
  return _mm256_castsi256_pd(_mm256_unpackhi_epi32(x, _mm256_set1_epi32(0x43300000)));
}
inline F64 low_u32_to_f64(U32 x) {
  return _mm256_sub_pd(low_u32_biased_f64(x), _mm256_set1_pd(kU32Bias));
}
inline F64 high_u32_to_f64(U32 x) {
  return _mm256_sub_pd(high_u32_biased_f64(x), _mm256_set1_pd(kU32Bias));
}
// The 8 words from p, their pairs in the order 0 2 1 3: pairs 0 and 3 in
// place, pair 1 from the load at p - 2 and pair 2 from the one at p + 2.
// Loads and blends leave the shuffle units, which the tempering's shifts
// share, to the unpacks; a permutation would cost two of their cycles.
// Reads the two words before p and the two after p + 7.
inline U32 load_u32_for_f64(const uint32_t *p) {
  const __m256i pairs_0_3 = load_u32(p);
  const __m256i with_pair_2 = load_u32(p + 2);  // pair 2 in the place of pair 1
  const __m256i with_pair_1 = load_u32(p - 2);  // pair 1 in the place of pair 2
  return _mm256_blend_epi32(_mm256_blend_epi32(pairs_0_3, with_pair_2, 0x0C), with_pair_1, 0x30);
}

// philox4x32_10: the 64-bit products of the low halves of the 64-bit lanes.
inline U64 multiply_low_halves(U64 x, U64 m) { return _mm256_mul_epu32(x, m); }
// As in sse2.h, in each 128-bit half.
inline U32 pack_high_halves(U64 a, U64 b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
}
// The low words of the lanes' products x m, in their order: one multiply.
constexpr bool kLowProductsSwapped = false;
inline U32 low_products(U32 x, U32 m, U64, U64) { return _mm256_mullo_epi32(x, m); }
inline U32 swap_middle_lanes(U32 x) { return _mm256_shuffle_epi32(x, 0xD8); }
// Four vectors of words, word j of a lane's counter in x[j], x[1] and x[3]
// with lanes 1 and 2 of every four swapped, stored counter by counter.  In
// each 128-bit half the shuffles give words 0 1 of counters 0 1 (and of 2 3)
// in one vector, words 2 3 in another, then whole counters; the counters of
// lanes i and i + 4 come side by side, stored as they are when lane i holds
// counter 2 i and lane i + 4 counter 2 i + 1 (i < 4).
template <int order>
inline __m256 shuffle_words(U32 a, U32 b) {
  return _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), order);
}
template <int order>
inline U32 shuffle_words(__m256 a, __m256 b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(a, b, order));
}
inline void store_by_counter(uint32_t *out, const U32 (&x)[4]) {
  const __m256 words01_of_01 = shuffle_words<0x84>(x[0], x[1]);
  const __m256 words01_of_23 = shuffle_words<0xDE>(x[0], x[1]);
  const __m256 words23_of_01 = shuffle_words<0x84>(x[2], x[3]);
  const __m256 words23_of_23 = shuffle_words<0xDE>(x[2], x[3]);
  store_u32(out, shuffle_words<0x88>(words01_of_01, words23_of_01));
  store_u32(out + 8, shuffle_words<0xDD>(words01_of_01, words23_of_01));
  store_u32(out + 16, shuffle_words<0x88>(words01_of_23, words23_of_23));
  store_u32(out + 24, shuffle_words<0xDD>(words01_of_23, words23_of_23));
}

// Canonical and bounded values: the top bit of each 32-bit or 64-bit lane,
// lane j as bit j; the 32-bit lanes of the low or high half as 64-bit lanes.
inline uint32_t top_bits32(U32 x) { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(x))); }
inline uint32_t top_bits64(U64 x) { return uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(x))); }
inline U64 widen_low_u32(U32 x) { return _mm256_cvtepu32_epi64(_mm256_castsi256_si128(x)); }
inline U64 widen_high_u32(U32 x) { return _mm256_cvtepu32_epi64(_mm256_extracti128_si256(x, 1)); }

}  // namespace simd
}  // namespace archavx2
}  // namespace kestrel
