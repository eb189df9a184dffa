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

// N < kLanes64 lanes of a lane vector, loaded and stored at their own width:
// a block narrower than the lane vector moves groups down the record, and a
// group's store then forwards straight to the next block's load of it.
template <int N>
struct Narrow;
template <>
struct Narrow<1> {
  using type = __m128i;
  static type load(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_storel_epi64(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return v; }
};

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

}  // namespace simd
}  // namespace sse2
}  // namespace kestrel
