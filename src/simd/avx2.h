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

// Narrow groups of lanes (see sse2.h).
template <int N>
struct Narrow;
template <>
struct Narrow<1> {
  using type = __m128i;
  static type load(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_storel_epi64(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return _mm256_castsi128_si256(v); }
};
template <>
struct Narrow<2> {
  using type = __m128i;
  static type load(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_store_si128(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return _mm256_castsi128_si256(v); }
};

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
