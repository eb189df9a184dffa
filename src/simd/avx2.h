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

inline U64 mul_mod31(U64 y, U64 q) {
  const __m256i low31 = _mm256_set1_epi64x(0x7FFFFFFF);
  __m256i t = _mm256_mul_epu32(y, q);
  t = _mm256_add_epi64(_mm256_and_si256(t, low31), _mm256_srli_epi64(t, 31));
  return _mm256_add_epi64(_mm256_and_si256(t, low31), _mm256_srli_epi64(t, 31));
}

template <int N>
inline U64 shift_in(U64 y, U64 next) {
  static_assert(N == 1 || N == 2, "archavx2 has four lanes");
  const __m256i middle = _mm256_permute2x128_si256(y, next, 0x21);  // y2 y3 n0 n1
  if constexpr (N == 2) {
    return middle;
  } else {
    return _mm256_alignr_epi8(middle, y, 8);  // y1 y2 | y3 n0
  }
}

inline U32 pack_low32(U64 a, U64 b) {
  const __m256 interleaved =
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
  return _mm256_permute4x64_epi64(_mm256_castps_si256(interleaved), 0xD8);
}

inline F32 i32_to_f32(U32 x) { return _mm256_cvtepi32_ps(x); }

inline F64 u52_to_f64(U64 y) {
  const __m256i bias = _mm256_set1_epi64x(0x4330000000000000);
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(y, bias)),
                       _mm256_castsi256_pd(bias));
}

// o + f * x as one fused multiply-add in the thread's rounding mode.
inline F32 scale_add(F32 x, F32 f, F32 o) { return _mm256_fmadd_ps(f, x, o); }
inline F64 scale_add(F64 x, F64 f, F64 o) { return _mm256_fmadd_pd(f, x, o); }

}  // namespace simd
}  // namespace archavx2
}  // namespace kestrel
