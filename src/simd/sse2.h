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

// y * q mod 2^31 - 1 for lane values below 2^31: a 62-bit product folded twice.
inline U64 mul_mod31(U64 y, U64 q) {
  const __m128i low31 = _mm_set1_epi64x(0x7FFFFFFF);
  __m128i t = _mm_mul_epu32(y, q);
  t = _mm_add_epi64(_mm_and_si128(t, low31), _mm_srli_epi64(t, 31));
  return _mm_add_epi64(_mm_and_si128(t, low31), _mm_srli_epi64(t, 31));
}

// Lanes N .. L-1 of y moved down, followed by lanes 0 .. N-1 of next.
template <int N>
inline U64 shift_in(U64 y, U64 next) {
  static_assert(N == 1, "sse2 has two lanes");
  return _mm_alignr_epi8(next, y, 8);
}

// The low 32 bits of the lanes of a, then those of b.
inline U32 pack_low32(U64 a, U64 b) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0x88));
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
