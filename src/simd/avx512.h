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

// Narrow groups of lanes (see sse2.h).
template <int N>
struct Narrow;
template <>
struct Narrow<1> {
  using type = __m128i;
  static type load(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_storel_epi64(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return _mm512_castsi128_si512(v); }
};
template <>
struct Narrow<2> {
  using type = __m128i;
  static type load(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_store_si128(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return _mm512_castsi128_si512(v); }
};
template <>
struct Narrow<4> {
  using type = __m256i;
  static type load(const void *p) { return _mm256_load_si256(static_cast<const __m256i *>(p)); }
  static void store(void *p, type v) { _mm256_store_si256(static_cast<__m256i *>(p), v); }
  static U64 widen(type v) { return _mm512_castsi256_si512(v); }
};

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

inline F32 i32_to_f32(U32 x) { return _mm512_cvt_roundepi32_ps(x, kNearest); }

inline F64 u52_to_f64(U64 y) { return _mm512_cvt_roundepu64_pd(y, kNearest); }

inline F32 scale_add(F32 x, F32 f, F32 o) {
  return _mm512_fmadd_round_ps(f, x, o, kNearest);
}
inline F64 scale_add(F64 x, F64 f, F64 o) {
  return _mm512_fmadd_round_pd(f, x, o, kNearest);
}

}  // namespace simd
}  // namespace archavx512
}  // namespace kestrel
