/* SPDX-License-Identifier: Apache-2.0 */
// Products modulo 2^59 of 64-bit lanes holding values below 2^59, at every
// width below 512 bits.  Included by a variant's vector layer inside its own
// namespace (so compiled with that variant's flags), after <immintrin.h>.
//
// 2^59 divides 2^64, so the low 64 bits of y * q, masked to 59 bits, are the
// residue: y_lo q_lo + (y_hi q_lo + y_lo q_hi) 2^32, as y_hi q_hi 2^64
// vanishes.  Only AVX-512 DQ multiplies 64-bit lanes; below it:
//  - SSSE3: three 32 x 32 -> 64 multiplies.  The halves move by shuffles:
//    written with shifts, clang turns the sum back into a 64-bit product and
//    expands that with four multiplies.
//  - AVX2: the cross terms by 32 x 32 -> 32 multiplies that land in the high
//    halves, y (0, q_lo) and (0, y_lo) q, whose low 32 bits are all that
//    count: one instruction less per product, which the block of 32 shows.
//    The power is shifted, not the lane, and the first sum needs no shift:
//    a block's new lanes, which the next block waits on, come one
//    instruction sooner.

constexpr uint64_t kMask59 = (uint64_t{1} << 59) - 1;

#if defined(__AVX512DQ__) && defined(__AVX512VL__)
inline __m128i mul_low64(__m128i y, __m128i q) { return _mm_mullo_epi64(y, q); }
inline __m256i mul_low64(__m256i y, __m256i q) { return _mm256_mullo_epi64(y, q); }
#else
inline __m128i mul_low64(__m128i y, __m128i q) {
  const __m128i cross = _mm_add_epi64(_mm_mul_epu32(_mm_shuffle_epi32(y, 0xB1), q),
                                      _mm_mul_epu32(y, _mm_shuffle_epi32(q, 0xB1)));
  return _mm_add_epi64(_mm_mul_epu32(y, q), _mm_slli_epi64(cross, 32));
}
#if defined(__AVX2__)
inline __m256i mul_low64(__m256i y, __m256i q) {
  const __m256i low_and_cross =
      _mm256_add_epi64(_mm256_mul_epu32(y, q), _mm256_mullo_epi32(y, _mm256_slli_epi64(q, 32)));
  return _mm256_add_epi64(low_and_cross, _mm256_mullo_epi32(_mm256_slli_epi64(y, 32), q));
}
#endif
#endif

inline __m128i mul_mod59(__m128i y, __m128i q) {
  return _mm_and_si128(mul_low64(y, q), _mm_set1_epi64x(kMask59));
}
#if defined(__AVX2__)
inline __m256i mul_mod59(__m256i y, __m256i q) {
  return _mm256_and_si256(mul_low64(y, q), _mm256_set1_epi64x(kMask59));
}
#endif

#if !defined(__AVX512F__)
// Lanes below 2^59 to double with one rounding, in the thread's mode, where
// no instruction converts 64-bit lanes: 2^84 + hi 2^32 and 2^52 + lo are
// exact doubles (hi = y >> 32, lo = y mod 2^32), so is the first less
// 2^84 + 2^52, and only the sum with the second rounds.  Written once on the
// compiler's vector types for both widths.
template <class Double, class Integer>
inline Double u59_to_f64_of(Integer y) {
  typedef uint64_t Lanes __attribute__((vector_size(sizeof(Integer))));
  typedef double Values __attribute__((vector_size(sizeof(Integer))));
  const Lanes lanes = (Lanes)y;
  const Values high = (Values)((lanes >> 32) | 0x4530000000000000) - (0x1p84 + 0x1p52);
  const Values low = (Values)((lanes & 0xFFFFFFFF) | 0x4330000000000000);
  return (Double)(high + low);
}
inline __m128d u59_to_f64(__m128i y) { return u59_to_f64_of<__m128d>(y); }
#if defined(__AVX2__)
inline __m256d u59_to_f64(__m256i y) { return u59_to_f64_of<__m256d>(y); }
#endif
#endif
