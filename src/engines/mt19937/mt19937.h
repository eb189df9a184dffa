/* SPDX-License-Identifier: Apache-2.0 */
// The mt19937 engine: the 32-bit Mersenne Twister (Matsumoto and Nishimura,
// "Mersenne Twister: a 623-dimensionally equidistributed uniform pseudorandom
// number generator", ACM TOMACS 8(1), 1998), seeded by the key initialisation
// of their reference code (init_by_array).
//
// The whole 624-word state is regenerated in one vectorised pass once every
// 624 words; a block then costs an unaligned load, the tempering and the
// conversion, all in vector registers.  The stream is the same in every
// variant: blocks of any size, integer or real-valued, take consecutive words.
#ifndef KESTREL_ENGINES_MT19937_MT19937_H
#define KESTREL_ENGINES_MT19937_MT19937_H

#include "engines/mt19937/parameters.h"
#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {

constexpr int kMtWords = mt19937::kWords;
// 32-bit words per vector register.
constexpr int kWordLanes = kVectorBytes / 4;

// No pointers: a byte copy is a copy.  `state` follows the lane vector, so it
// starts on a vector boundary.  The loads of a block may reach up to a vector
// and two words past any position below 624 (see scaled_doubles); the tail
// keeps them inside the record.
struct alignas(kVectorBytes) Mt19937Engine {
  int32_t kind;
  U64 lanes;  // unused by this kind
  uint32_t state[kMtWords];
  int32_t position;  // index of the next word; 624: regenerate first
  uint32_t tail[kWordLanes + 1];
};
static_assert(offsetof(Mt19937Engine, state) == 2 * kVectorBytes, "layout");
static_assert(offsetof(Mt19937Engine, tail) == offsetof(Mt19937Engine, state) + 4 * (kMtWords + 1),
              "room for a vector and two words past word 623");

// Vectors that hold a block of N words.
template <int N>
constexpr int kWordVectors = (N + kWordLanes - 1) / kWordLanes;

// Replaces all 624 words of `state` by the next ones of the recurrence.
// Regcall: it saves the vector registers that it uses itself, so that the
// blocks, regcall too, need not save theirs around the call.
KESTREL_REGCALL void regenerate_state(Mt19937Engine *engine);

// The MT19937 tempering, of one word (uint32_t) or of every lane (VU32).
template <class Words>
inline Words temper(Words y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  return y ^ (y >> 18);
}
inline U32 temper_word(U32 y) { return (U32)temper((VU32)y); }

// Vector k of the words from `source`: k W onward, W words per vector (in a
// block of fewer than W words, the lanes past the block mean nothing).
inline U32 word_vector(const uint32_t *source, int k) {
  return simd::load_u32(source + k * kWordLanes);
}

// The uint block of the words at `source`: tempered.  A block of one takes
// its word in a general register, as does the single-value slot
// (tempered_value): a single word costs no vector instructions.
inline uint32_t tempered_value(const uint32_t *source) { return temper(*source); }
template <int N>
inline Block<Element::uint_, N> tempered(const uint32_t *source) {
  if constexpr (N == 1) {
    static_assert(sizeof(Block<Element::uint_, 1>) == sizeof(__m128i), "one word in a 128-bit vector");
    return simd::u32_in_low_lane(tempered_value(source));
  } else {
    Block<Element::uint_, N> block;
#pragma unroll
    for (int k = 0; k < kWordVectors<N>; ++k) put_vector(block, k, temper_word(word_vector(source, k)));
    return block;
  }
}

// o + f * X, bounded if a bound is given, X the tempered word as float: sse2 and archavx2 convert it as a
// signed word and add 2^32 where the top bit is set, archavx512 rounds the
// unsigned word once (the two differ on 8.2 % of the words).
template <int N, class... Bound>
inline Block<Element::float_, N> scaled_floats(const uint32_t *source, F32 offset, F32 factor,
                                               Bound... bound) {
  Block<Element::float_, N> block;
#pragma unroll
  for (int k = 0; k < kWordVectors<N>; ++k) {
    const U32 word = temper_word(word_vector(source, k));
    put_vector(block, k, bounded(simd::scale_add(simd::u32_to_f32(word), factor, offset), bound...));
  }
  return block;
}

// o + f * X, bounded if a bound is given, X the tempered word as double (exact).  The words are loaded
// in the order the variant's conversions take them, which in archavx2 reads
// up to two words on either side of each vector's own.
template <int N, class... Bound>
inline Block<Element::double_, N> scaled_doubles(const uint32_t *source, F64 offset,
                                                 F64 factor, Bound... bound) {
  constexpr int vectors = (N + kDoubleLanes - 1) / kDoubleLanes;
  Block<Element::double_, N> block;
#pragma unroll
  for (int k = 0; k < kWordVectors<N>; ++k) {
    const U32 word = temper_word(simd::load_u32_for_f64(source + k * kWordLanes));
    put_vector(block, 2 * k,
               bounded(simd::scale_add(simd::low_u32_to_f64(word), factor, offset), bound...));
    if (2 * k + 1 < vectors) {
      put_vector(block, 2 * k + 1,
                 bounded(simd::scale_add(simd::high_u32_to_f64(word), factor, offset), bound...));
    }
  }
  return block;
}

// make(the next N words, parameters...) when they reach past the end of
// `state`, once per 624 words: regenerates it and takes the words from the
// start of the new state or, when the block straddles, from a buffer that
// holds the old last words and the new first ones side by side.  Out of line
// and reached by a tail call, so that the common path has no frame.
template <int N, auto make, class... Parameters>
__attribute__((noinline)) KESTREL_REGCALL auto regenerating_block(kestrel_engine handle,
                                                                 Parameters... parameters) {
  Mt19937Engine *engine = as_record<Mt19937Engine>(handle);
  const int old_words = kMtWords - engine->position;
  if (old_words == 0) {
    regenerate_state(engine);
    engine->position = N;
    return make(engine->state, parameters...);
  }
  constexpr int span = kWordVectors<N> * kWordLanes;
  // A vector of margin on either side: the double blocks' loads reach past
  // their first and last words.
  uint32_t buffer[kWordLanes + 2 * span + kWordLanes];
  uint32_t *words = buffer + kWordLanes;
#pragma unroll
  for (int k = 0; k < span; k += kWordLanes) {
    simd::store_u32(words + k, simd::load_u32(engine->state + kMtWords - span + k));
  }
  regenerate_state(engine);
#pragma unroll
  for (int k = 0; k < span; k += kWordLanes) {
    simd::store_u32(words + span + k, simd::load_u32(engine->state + k));
  }
  engine->position = N - old_words;
  return make(words + span - old_words, parameters...);
}

// The blocks of the method table: make(the next N words, parameters...), with
// make = tempered<N> (uint), scaled_floats<N> or scaled_doubles<N>; and the
// single-value slot, with N = 1 and make = tempered_value.  A block
// that ends before the end of `state` is read from it directly.
template <int N, auto make, class... Parameters>
KESTREL_BLOCK_KERNEL auto mt19937_block(kestrel_engine handle, Parameters... parameters) {
  Mt19937Engine *engine = as_record<Mt19937Engine>(handle);
  const int p = engine->position;
  if (__builtin_expect(p > kMtWords - N, 0)) {
    KESTREL_MUSTTAIL return regenerating_block<N, make>(handle, parameters...);
  }
  engine->position = p + N;
  return make(engine->state + p, parameters...);
}

KESTREL_REGCALL kestrel_engine copy_mt19937(kestrel_engine source);

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MT19937_MT19937_H
