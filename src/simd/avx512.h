/* SPDX-License-Identifier: Apache-2.0 */
// Vector layer of the archavx512 variant: 512-bit vectors, AVX-512 F, DQ and
// VL, and BMI2.  Floating-point operations carry their rounding in the
// instruction (round to nearest even, exceptions suppressed), so this variant
// ignores the thread's rounding mode and raises no floating-point flags.
//
// Included once per translation unit of the variant, inside no namespace: it
// opens kestrel::archavx512::simd itself (see sse2.h).
#if !defined(__AVX512F__) || !defined(__AVX512DQ__) || \
    !defined(__AVX512VL__) || !defined(__BMI2__)
#error "the archavx512 variant is compiled with -mavx512f -mavx512dq -mavx512vl -mbmi2"
#endif

#include <immintrin.h>
#include <stdint.h>

namespace kestrel {
namespace archavx512 {
namespace simd {

constexpr int kVectorBytes = 64;
constexpr int kLanes64 = 8;
constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

using U64 = __m512i;
using U32 = __m512i;
using F32 = __m512;
using F64 = __m512d;

inline U64 splat_u64(uint64_t x) { return _mm512_set1_epi64((long long)x); }
inline F32 splat_f32(float x) { return _mm512_set1_ps(x); }
inline F64 splat_f64(double x) { return _mm512_set1_pd(x); }

#include "simd/mod31.h"

// mcg59: products modulo 2^59 (the narrower ones in simd/mod59.h), and its
// outputs converted by the native instructions, rounding to nearest even.
#include "simd/mod59.h"
inline __m512i mul_mod59(__m512i y, __m512i q) {
  return _mm512_and_si512(_mm512_mullo_epi64(y, q), _mm512_set1_epi64(kMask59));
}
inline F64 u59_to_f64(U64 y) { return _mm512_cvt_roundepu64_pd(y, kNearest); }
inline F32 narrow_to_f32(F64 a, F64 b) {
  return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvt_roundpd_ps(a, kNearest)),
                            _mm512_cvt_roundpd_ps(b, kNearest), 1);
}

// Groups of lanes narrower than the lane vector (see narrow.h).
inline U64 lanes_of(__m128i v) { return _mm512_castsi128_si512(v); }
inline U64 lanes_of(__m256i v) { return _mm512_castsi256_si512(v); }
#include "simd/narrow.h"

inline U64 fold_product_mod31(U64 y, U64 q) {
  const __m512i low31 = _mm512_set1_epi64(0x7FFFFFFF);
  const __m512i t = _mm512_mul_epu32(y, q);
  return _mm512_add_epi64(_mm512_and_si512(t, low31), _mm512_srli_epi64(t, 31));
}

inline U64 mul_mod31(U64 y, U64 q) {
  const __m512i low31 = _mm512_set1_epi64(0x7FFFFFFF);
  const __m512i t = fold_product_mod31(y, q);
  return _mm512_add_epi64(_mm512_and_si512(t, low31), _mm512_srli_epi64(t, 31));
}

inline U32 pack_low32(U64 a, U64 b) {
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                         22, 24, 26, 28, 30);
  return _mm512_permutex2var_epi32(a, even, b);
}

// Once-folded products packed into 32-bit lanes, to their residues (see avx2.h).
inline U32 finish_mod31(U32 x) {
  return _mm512_min_epu32(x, _mm512_sub_epi32(x, _mm512_set1_epi32(0x7FFFFFFF)));
}

// distributions: arithmetic rounded to nearest even in the instruction with
// exceptions suppressed, the fetch of kernel coefficients, floors.
inline F32 add(F32 a, F32 b) { return _mm512_add_round_ps(a, b, kNearest); }
inline F64 add(F64 a, F64 b) { return _mm512_add_round_pd(a, b, kNearest); }
inline F32 sub(F32 a, F32 b) { return _mm512_sub_round_ps(a, b, kNearest); }
inline F64 sub(F64 a, F64 b) { return _mm512_sub_round_pd(a, b, kNearest); }
inline F32 mul(F32 a, F32 b) { return _mm512_mul_round_ps(a, b, kNearest); }
inline F64 mul(F64 a, F64 b) { return _mm512_mul_round_pd(a, b, kNearest); }
inline F32 min(F32 a, F32 b) { return _mm512_min_round_ps(a, b, _MM_FROUND_NO_EXC); }
inline F64 min(F64 a, F64 b) { return _mm512_min_round_pd(a, b, _MM_FROUND_NO_EXC); }
inline F32 max(F32 a, F32 b) { return _mm512_max_round_ps(a, b, _MM_FROUND_NO_EXC); }
inline F64 max(F64 a, F64 b) { return _mm512_max_round_pd(a, b, _MM_FROUND_NO_EXC); }
inline F32 div(F32 a, F32 b) { return _mm512_div_round_ps(a, b, kNearest); }
inline F64 div(F64 a, F64 b) { return _mm512_div_round_pd(a, b, kNearest); }
inline F32 sqrt(F32 a) { return _mm512_sqrt_round_ps(a, kNearest); }
inline F64 sqrt(F64 a) { return _mm512_sqrt_round_pd(a, kNearest); }

// The rows of four coefficients at byte offsets rows[lane] of the table, as
// four vectors c[i]: one 256-bit load per lane, two rows to a register, and a
// transposition.
// (No gather: besides its cost, the emulator that tests this variant faults
// on gathers whose index sits in zmm16-31.)
inline void gather_rows(const double (*table)[4], const uint64_t (&rows)[8], F64 (&c)[4]) {
  const char *base = reinterpret_cast<const char *>(table);
  auto row = [&](int lane) { return _mm256_load_pd(reinterpret_cast<const double *>(base + rows[lane])); };
  __m512d pair[4];  // rows of lanes i and i + 4
  for (int i = 0; i < 4; ++i) {
    pair[i] = _mm512_insertf64x4(_mm512_castpd256_pd512(row(i)), row(i + 4), 1);
  }
  const __m512d even01 = _mm512_unpacklo_pd(pair[0], pair[1]);
  const __m512d odd01 = _mm512_unpackhi_pd(pair[0], pair[1]);
  const __m512d even23 = _mm512_unpacklo_pd(pair[2], pair[3]);
  const __m512d odd23 = _mm512_unpackhi_pd(pair[2], pair[3]);
  const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
  const __m512i second = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
  c[0] = _mm512_permutex2var_pd(even01, first, even23);
  c[1] = _mm512_permutex2var_pd(odd01, first, odd23);
  c[2] = _mm512_permutex2var_pd(even01, second, even23);
  c[3] = _mm512_permutex2var_pd(odd01, second, odd23);
}

// Coefficient i of piece n (0 ... 47) for each lane, from three registers
// of 16 pieces: a two-register permutation, a one-register one, a blend.
inline F32 select_of_48(const float (&pieces)[48], U32 n) {
  const __m512 low = _mm512_load_ps(pieces), middle = _mm512_load_ps(pieces + 16);
  const __m512 high = _mm512_load_ps(pieces + 32);
  const __mmask16 upper = _mm512_cmpge_epu32_mask(n, _mm512_set1_epi32(32));
  return _mm512_mask_blend_ps(upper, _mm512_permutex2var_ps(low, n, middle),
                              _mm512_permutexvar_ps(n, high));
}

// floor(y) as signed 32-bit lanes; out of range and NaN give -2^31, and no
// exception flag is raised.
using Int32Half = __m256i;
inline Int32Half floor_to_int32(F64 y) {
  const __m512d floor = _mm512_roundscale_round_pd(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC,
                                                   _MM_FROUND_NO_EXC);
  return _mm512_cvtt_roundpd_epi32(floor, _MM_FROUND_NO_EXC);
}
inline U32 join_int32(Int32Half low, Int32Half high) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The difference b - a rounded to nearest, or downward, for the parameters
// of a distribution record.
constexpr int kDownward = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
inline float subtract_to_nearest(float b, float a) {
  return _mm_cvtss_f32(_mm_sub_round_ss(_mm_set_ss(b), _mm_set_ss(a), kNearest));
}
inline double subtract_to_nearest(double b, double a) {
  return _mm_cvtsd_f64(_mm_sub_round_sd(_mm_set_sd(b), _mm_set_sd(a), kNearest));
}
inline float subtract_downward(float b, float a) {
  return _mm_cvtss_f32(_mm_sub_round_ss(_mm_set_ss(b), _mm_set_ss(a), kDownward));
}
inline double subtract_downward(double b, double a) {
  return _mm_cvtsd_f64(_mm_sub_round_sd(_mm_set_sd(b), _mm_set_sd(a), kDownward));
}
// Ordered comparisons of parameters (false where either is NaN), raising no
// flag: a subnormal or NaN operand raises none either.
inline bool at_least(float a, float b) {
  return _mm_comi_round_ss(_mm_set_ss(a), _mm_set_ss(b), _CMP_GE_OQ, _MM_FROUND_NO_EXC);
}
inline bool at_least(double a, double b) {
  return _mm_comi_round_sd(_mm_set_sd(a), _mm_set_sd(b), _CMP_GE_OQ, _MM_FROUND_NO_EXC);
}
inline bool below(float a, float b) {
  return _mm_comi_round_ss(_mm_set_ss(a), _mm_set_ss(b), _CMP_LT_OQ, _MM_FROUND_NO_EXC);
}
inline bool below(double a, double b) {
  return _mm_comi_round_sd(_mm_set_sd(a), _mm_set_sd(b), _CMP_LT_OQ, _MM_FROUND_NO_EXC);
}

inline F32 i32_to_f32(U32 x) { return _mm512_cvt_roundepi32_ps(x, kNearest); }

inline F64 u52_to_f64(U64 y) { return _mm512_cvt_roundepu64_pd(y, kNearest); }

inline F32 scale_add(F32 x, F32 f, F32 o) {
  return _mm512_fmadd_round_ps(f, x, o, kNearest);
}
inline F64 scale_add(F64 x, F64 f, F64 o) {
  return _mm512_fmadd_round_pd(f, x, o, kNearest);
}

// mt19937: words of the state in 32-bit lanes, loaded and stored unaligned.
inline U32 load_u32(const uint32_t *p) { return _mm512_loadu_si512(p); }
inline void store_u32(uint32_t *p, U32 x) { _mm512_storeu_si512(p, x); }
inline U32 splat_u32(uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
template <int k>
inline U32 shift_right_u32(U32 x) { return _mm512_srli_epi32(x, k); }
// `value` in the lanes where x is odd, zero in the others.
inline U32 where_odd(U32 x, U32 value) {
  return _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(x, _mm512_set1_epi32(1)), value);
}
// The words one further on: lanes 1 ... 15 of x, then lane 0 of `after`.
inline U32 next_words(U32 x, U32 after) { return _mm512_alignr_epi32(after, x, 1); }
// Unsigned words to float, rounded once, to nearest whatever the thread's mode.
inline F32 u32_to_f32(U32 x) { return _mm512_cvt_roundepu32_ps(x, kNearest); }
// Words 0-7 and 8-15 to double (exact, so no rounding to fix).
inline F64 low_u32_to_f64(U32 x) { return _mm512_cvtepu32_pd(_mm512_castsi512_si256(x)); }
inline F64 high_u32_to_f64(U32 x) {
  return _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(x, 1));
}

// The 16 words from p, in the order low_u32_to_f64 and high_u32_to_f64 take them.
inline U32 load_u32_for_f64(const uint32_t *p) { return load_u32(p); }

// philox4x32_10: the 64-bit products of the low halves of the 64-bit lanes.
inline U64 multiply_low_halves(U64 x, U64 m) { return _mm512_mul_epu32(x, m); }
// As in sse2.h, in each 128-bit quarter.
inline U32 pack_high_halves(U64 a, U64 b) {
  return _mm512_castps_si512(
      _mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), 0xDD));
}
// The low words of the lanes' products x m, in their order: one multiply.
constexpr bool kLowProductsSwapped = false;
inline U32 low_products(U32 x, U32 m, U64, U64) { return _mm512_mullo_epi32(x, m); }
inline U32 swap_middle_lanes(U32 x) { return _mm512_shuffle_epi32(x, _MM_PERM_DBCA); }
// The transposition of avx2.h in each 128-bit quarter, the counters of
// lanes i, i + 4, i + 8 and i + 12 side by side: stored as they come when
// lane i + 4 q holds counter 4 i + q (i, q < 4).
template <int order>
inline __m512 shuffle_words(U32 a, U32 b) {
  return _mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), order);
}
template <int order>
inline U32 shuffle_words(__m512 a, __m512 b) {
  return _mm512_castps_si512(_mm512_shuffle_ps(a, b, order));
}
inline void store_by_counter(uint32_t *out, const U32 (&x)[4]) {
  const __m512 words01_of_01 = shuffle_words<0x84>(x[0], x[1]);
  const __m512 words01_of_23 = shuffle_words<0xDE>(x[0], x[1]);
  const __m512 words23_of_01 = shuffle_words<0x84>(x[2], x[3]);
  const __m512 words23_of_23 = shuffle_words<0xDE>(x[2], x[3]);
  store_u32(out, shuffle_words<0x88>(words01_of_01, words23_of_01));
  store_u32(out + 16, shuffle_words<0xDD>(words01_of_01, words23_of_01));
  store_u32(out + 32, shuffle_words<0x88>(words01_of_23, words23_of_23));
  store_u32(out + 48, shuffle_words<0xDD>(words01_of_23, words23_of_23));
}

// Canonical and bounded values: the top bit of each 32-bit or 64-bit lane,
// lane j as bit j; the 32-bit lanes of the low or high half as 64-bit lanes.
inline uint32_t top_bits32(U32 x) { return uint32_t(_mm512_movepi32_mask(x)); }
inline uint32_t top_bits64(U64 x) { return uint32_t(_mm512_movepi64_mask(x)); }
inline U64 widen_low_u32(U32 x) { return _mm512_cvtepu32_epi64(_mm512_castsi512_si256(x)); }
inline U64 widen_high_u32(U32 x) { return _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(x, 1)); }

}  // namespace simd
}  // namespace archavx512
}  // namespace kestrel
