/* SPDX-License-Identifier: Apache-2.0 */
// N < kLanes64 lanes of a lane vector, loaded and stored at their own width:
// a block narrower than the lane vector moves groups down the record, and a
// group's store then forwards straight to the next block's load of it.
// Included by a variant's vector layer inside its own namespace, after its
// U64 type and its lanes_of() widenings.

template <int N>
struct Narrow;

template <>
struct Narrow<1> {
  using type = __m128i;
  static type load(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_storel_epi64(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return lanes_of(v); }
};

template <>
struct Narrow<2> {
  using type = __m128i;
  static type load(const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); }
  static void store(void *p, type v) { _mm_store_si128(static_cast<__m128i *>(p), v); }
  static U64 widen(type v) { return lanes_of(v); }
};

#if defined(__AVX512F__)
template <>
struct Narrow<4> {
  using type = __m256i;
  static type load(const void *p) { return _mm256_load_si256(static_cast<const __m256i *>(p)); }
  static void store(void *p, type v) { _mm256_store_si256(static_cast<__m256i *>(p), v); }
  static U64 widen(type v) { return lanes_of(v); }
};
#endif

// One 32-bit word in the lowest lane of a 128-bit vector (the other lanes
// zero): a uint block of one, made from a general register.
inline __m128i u32_in_low_lane(uint32_t word) { return _mm_cvtsi32_si128(static_cast<int>(word)); }
