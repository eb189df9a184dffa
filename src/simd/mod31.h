/* SPDX-License-Identifier: Apache-2.0 */
// Products modulo 2^31 - 1 of 64-bit lanes holding values below 2^31, at
// every width below 512 bits.  Included by a variant's vector layer inside its
// own namespace (so compiled with that variant's flags), after <immintrin.h>.
//
// y * q < 2^62 is folded using 2^31 = 1 (mod 2^31 - 1): one fold,
// t = (t & m) + (t >> 31), leaves a value below 2^32 - 3 that is congruent to
// the residue; a second fold gives the residue itself (for the nonzero
// residues that occur here: 2^31 - 1 never does).

inline __m128i fold_product_mod31(__m128i y, __m128i q) {
  const __m128i low31 = _mm_set1_epi64x(0x7FFFFFFF);
  const __m128i t = _mm_mul_epu32(y, q);
  return _mm_add_epi64(_mm_and_si128(t, low31), _mm_srli_epi64(t, 31));
}

inline __m128i mul_mod31(__m128i y, __m128i q) {
  const __m128i low31 = _mm_set1_epi64x(0x7FFFFFFF);
  const __m128i t = fold_product_mod31(y, q);
  return _mm_add_epi64(_mm_and_si128(t, low31), _mm_srli_epi64(t, 31));
}

#if defined(__AVX2__)
inline __m256i fold_product_mod31(__m256i y, __m256i q) {
  const __m256i low31 = _mm256_set1_epi64x(0x7FFFFFFF);
  const __m256i t = _mm256_mul_epu32(y, q);
  return _mm256_add_epi64(_mm256_and_si256(t, low31), _mm256_srli_epi64(t, 31));
}

inline __m256i mul_mod31(__m256i y, __m256i q) {
  const __m256i low31 = _mm256_set1_epi64x(0x7FFFFFFF);
  const __m256i t = fold_product_mod31(y, q);
  return _mm256_add_epi64(_mm256_and_si256(t, low31), _mm256_srli_epi64(t, 31));
}
#endif
