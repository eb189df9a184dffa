/* SPDX-License-Identifier: Apache-2.0 */
// Blocks made from consecutive 32-bit words in memory, each word put through
// the engine's output transform first (the tempering of mt19937; none for
// philox4x32_10): uint blocks, ulong blocks of word pairs, and the
// real-valued blocks o + f * X, X the transformed word.
//
// A Transform has apply(uint32_t) and apply(VU32), the same function of a
// word and of every lane.
#ifndef KESTREL_ENGINES_WORD_BLOCKS_H
#define KESTREL_ENGINES_WORD_BLOCKS_H

#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// 32-bit words per vector register.
constexpr int kWordLanes = kVectorBytes / 4;

// Vectors that hold a block of N words.
template <int N>
constexpr int kWordVectors = (N + kWordLanes - 1) / kWordLanes;

struct Untransformed {
  template <class Words>
  static Words apply(Words y) { return y; }
};

template <class Transform>
inline U32 transformed_vector(U32 y) { return (U32)Transform::apply((VU32)y); }

// Vector k of the words from `source`: k W onward, W words per vector (in a
// block of fewer than W words, the lanes past the block mean nothing).
inline U32 word_vector(const uint32_t *source, int k) {
  return simd::load_u32(source + k * kWordLanes);
}

// The uint block of the words at `source`.  A block of one takes its word in
// a general register, as does the single-value slot (word_value): a single
// word costs no vector instructions.
template <class Transform>
inline uint32_t word_value(const uint32_t *source) { return Transform::apply(*source); }
template <int N, class Transform>
inline Block<Element::uint_, N> word_uints(const uint32_t *source) {
  if constexpr (N == 1) {
    static_assert(sizeof(Block<Element::uint_, 1>) == sizeof(__m128i), "one word in a 128-bit vector");
    return simd::u32_in_low_lane(word_value<Transform>(source));
  } else {
    Block<Element::uint_, N> block;
#pragma unroll
    for (int k = 0; k < kWordVectors<N>; ++k) {
      put_vector(block, k, transformed_vector<Transform>(word_vector(source, k)));
    }
    return block;
  }
}

// The ulong block of the 2N words at `source`, untransformed: value k is
// word 2k + 2^32 word 2k + 1.
template <int N>
inline Block<Element::ulong_, N> word_pairs(const uint32_t *source) {
  Block<Element::ulong_, N> block;
#pragma unroll
  for (int k = 0; k < kWordVectors<2 * N>; ++k) put_vector(block, k, word_vector(source, k));
  return block;
}

// o + f * X, bounded if a bound is given, X the transformed word as float:
// sse2 and archavx2 convert it as a signed word and add 2^32 where the top
// bit is set, archavx512 rounds the unsigned word once (the two differ on
// 8.2 % of the words).
template <int N, class Transform, class... Bound>
inline Block<Element::float_, N> word_floats(const uint32_t *source, F32 offset, F32 factor,
                                             Bound... bound) {
  Block<Element::float_, N> block;
#pragma unroll
  for (int k = 0; k < kWordVectors<N>; ++k) {
    const U32 word = transformed_vector<Transform>(word_vector(source, k));
    put_vector(block, k, bounded(simd::scale_add(simd::u32_to_f32(word), factor, offset), bound...));
  }
  return block;
}

// o + f * X, bounded if a bound is given, X the transformed word as double
// (exact), by the variant's conversions `low` and `high` of a vector of
// words.  The words are loaded in the order those take them, which in
// archavx2 reads up to two words on either side of each vector's own.
template <int N, class Transform, class Low, class High, class... Bound>
__attribute__((always_inline)) inline Block<Element::double_, N> converted_word_doubles(
    const uint32_t *source, Low low, High high, F64 offset, F64 factor, Bound... bound) {
  constexpr int vectors = (N + kDoubleLanes - 1) / kDoubleLanes;
  Block<Element::double_, N> block;
#pragma unroll
  for (int k = 0; k < kWordVectors<N>; ++k) {
    const U32 word = transformed_vector<Transform>(simd::load_u32_for_f64(source + k * kWordLanes));
    put_vector(block, 2 * k, bounded(simd::scale_add(low(word), factor, offset), bound...));
    if (2 * k + 1 < vectors) {
      put_vector(block, 2 * k + 1, bounded(simd::scale_add(high(word), factor, offset), bound...));
    }
  }
  return block;
}

template <int N, class Transform, class... Bound>
inline Block<Element::double_, N> word_doubles(const uint32_t *source, F64 offset, F64 factor,
                                               Bound... bound) {
  return converted_word_doubles<N, Transform>(
      source, [](U32 w) { return simd::low_u32_to_f64(w); },
      [](U32 w) { return simd::high_u32_to_f64(w); }, offset, factor, bound...);
}

#if defined(KESTREL_VARIANT_archavx2)
// archavx2 converts a word X to double as 2^52 + X less 2^52.  With
// o' = o - 2^52 f, o' + f * (2^52 + X) is the real number o + f * X, so it
// rounds to the same value in one fused multiply-add (sse2 has none: its
// product would round), where o' is exact, f > 0 (no exact zero changes
// sign) and the thread rounds to nearest, flushing nothing: then
// fold_word_bias gives o', found exact by the error of the rounded sum, and
// word_doubles_folded(source, o', f) equals word_doubles(source, o, f) with
// one subtraction per vector fewer.  The check reads the rounding mode, which
// costs more than a block saves: a fill makes it once.
inline bool fold_word_bias(double o, double f, double &folded) {
  if (!(f > 0.0) || !simd::rounds_plainly_to_nearest()) return false;
  const double b = -(f * simd::kU32Bias);
  const double s = o + b;
  const double b_part = s - o;
  const double error = (o - (s - b_part)) + (b - b_part);
  folded = s;
  return error == 0.0;
}
template <int N, class Transform>
inline Block<Element::double_, N> word_doubles_folded(const uint32_t *source, F64 folded_offset,
                                                      F64 factor) {
  return converted_word_doubles<N, Transform>(
      source, [](U32 w) { return simd::low_u32_biased_f64(w); },
      [](U32 w) { return simd::high_u32_biased_f64(w); }, folded_offset, factor);
}
#endif

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_WORD_BLOCKS_H
