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
#include "engines/word_blocks.h"

namespace kestrel {
namespace KESTREL_VARIANT {

constexpr int kMtWords = mt19937::kWords;

// No pointers: a byte copy is a copy.  `state` follows the lane vector, so it
// starts on a vector boundary.  The loads of a block may reach up to a vector
// and two words past any position below 624 (see word_doubles); the tail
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

// Replaces all 624 words of `state` by the next ones of the recurrence.
// Regcall: it saves the vector registers that it uses itself, so that the
// blocks, regcall too, need not save theirs around the call.
KESTREL_REGCALL void regenerate_state(Mt19937Engine *engine);

// The MT19937 tempering, of one word (uint32_t) or of every lane (VU32).
struct Tempering {
  template <class Words>
  static Words apply(Words y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
  }
};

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
// make = word_uints<N, Tempering>, word_floats<N, Tempering> or
// word_doubles<N, Tempering>; and the single-value slot, with N = 1 and
// make = word_value<Tempering>.  A block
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
