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

inline U64 mul_mod31(U64 y, U64 q) {
  const __m512i low31 = _mm512_set1_epi64(0x7FFFFFFF);
  __m512i t = _mm512_mul_epu32(y, q);
  t = _mm512_add_epi64(_mm512_and_si512(t, low31), _mm512_srli_epi64(t, 31));
  return _mm512_add_epi64(_mm512_and_si512(t, low31), _mm512_srli_epi64(t, 31));
}

template <int N>
inline U64 shift_in(U64 y, U64 next) {
  static_assert(N == 1 || N == 2 || N == 4, "archavx512 has eight lanes");
  return _mm512_alignr_epi64(next, y, N);
}

inline U32 pack_low32(U64 a, U64 b) {
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                         22, 24, 26, 28, 30);
  return _mm512_permutex2var_epi32(a, even, b);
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
