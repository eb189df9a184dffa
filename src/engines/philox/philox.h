/* SPDX-License-Identifier: Apache-2.0 */
// The philox4x32_10 engine (engines/philox/parameters.h): the rounds on
// vectors of counters, the lanes of a batch at consecutive counters, and
// the blocks, which take the words from a buffer that a refill fills kPhiloxWords at a
// time.  Every block takes consecutive words, so the stream is the same in
// every variant and for every split into blocks.
#ifndef KESTREL_ENGINES_PHILOX_PHILOX_H
#define KESTREL_ENGINES_PHILOX_PHILOX_H

#include "engines/philox/parameters.h"
#include "engines/word_blocks.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Words per refill: more spread a refill's fixed cost over more words, fewer
// make the first value after a skip cheaper.
constexpr int kPhiloxWords = 256;
// Words of the batches whose rounds run interleaved (engines/philox/philox.cpp):
// a refill makes kPhiloxWords / kPhiloxGroupWords groups, write_words whole
// groups in place.  Sixteen vector registers hold the words of two batches
// besides the multipliers and a round's products (a third or fourth batch
// goes to the stack, measured slower); archavx512's 32 hold four.
constexpr int kPhiloxBatchWords = 4 * kWordLanes;
constexpr int kPhiloxInterleaved = kVectorBytes == 64 ? 4 : 2;
constexpr int kPhiloxGroupWords = kPhiloxInterleaved * kPhiloxBatchWords <= kPhiloxWords
                                      ? kPhiloxInterleaved * kPhiloxBatchWords
                                      : kPhiloxWords;
static_assert(kPhiloxWords % kPhiloxGroupWords == 0, "whole groups of batches fill the buffer");
// Words a block may still need from before a refill: up to a ulong block of
// 32 less one word; and a vector more, for the double blocks' loads, which
// reach two words before their first (simd::load_u32_for_f64).
constexpr int kCarryWords = 64 + kWordLanes;
// The loads of a block reach up to a vector and two words past its last word.
constexpr int kTailWords = kWordLanes + 2;

// The key of every round in every lane.
struct PhiloxRoundKeys {
  VU32 k0[philox::kRounds], k1[philox::kRounds];
};

// No pointers: a byte copy is a copy.  Word i of the buffer, at
// buffer[kCarryWords + i], is the value at position first + i x stride,
// `first` being `next` less kPhiloxWords strides; `next` is where the next refill
// starts.  The words before it take what a block needs from before a refill.
struct alignas(kVectorBytes) PhiloxEngine {
  int32_t kind;
  int32_t position;  // index of the next value in the buffer; kPhiloxWords: refill first
  uint32_t key[2];   // low word first
  philox::Position next;
  uint64_t stride;   // between consecutive values: 1 unless leapfrogged
  PhiloxRoundKeys keys;  // made from `key`
  alignas(kVectorBytes) uint32_t buffer[kCarryWords + kPhiloxWords + kTailWords];
};
static_assert(kCarryWords * 4 % kVectorBytes == 0, "the buffer's words start on a vector boundary");

inline uint32_t *words_of(PhiloxEngine *engine) { return engine->buffer + kCarryWords; }

// Replaces the buffer by the kPhiloxWords values from `next` and moves
// `next` on by as many strides.  A refill with stride 1 starts at the counter of `next`: it
// sets `position` to the word of `next` (0 unless a skip left it elsewhere).
KESTREL_REGCALL void refill(PhiloxEngine *engine);

// The next `count` values, stored word after word at `out` (so also as the
// count / 2 ulong values of the ulong blocks): the words left in the buffer,
// then, with stride 1, whole groups made where they are stored, then
// refills' words for the rest.  The engine is left as `count` values taken
// one by one would leave it.
void write_words(PhiloxEngine *engine, void *out, size_t count);

// A block of `Words` words, made by make(words, parameters...), when it
// reaches past the buffer: the words left are copied before the buffer,
// which the refill then continues.  Out of line and reached by a tail call,
// so that the common path has no frame.
template <int Words, auto make, class... Parameters>
__attribute__((noinline)) KESTREL_REGCALL auto refilling_block(kestrel_engine handle,
                                                              Parameters... parameters) {
  PhiloxEngine *engine = as_record<PhiloxEngine>(handle);
  uint32_t *words = words_of(engine);
  const int left = kPhiloxWords - engine->position;
  for (int i = 0; i < left; ++i) words[i - left] = words[engine->position + i];
  refill(engine);
  const int start = engine->position - left;  // none are left after a skip
  engine->position = start + Words;
  return make(words + start, parameters...);
}

// The blocks of the method table: make(the next Words words, parameters...),
// Words being N, or 2N for ulong blocks.
template <int Words, auto make, class... Parameters>
KESTREL_BLOCK_KERNEL auto philox_block(kestrel_engine handle, Parameters... parameters) {
  PhiloxEngine *engine = as_record<PhiloxEngine>(handle);
  const int p = engine->position;
  if (__builtin_expect(p > kPhiloxWords - Words, 0)) {
    KESTREL_MUSTTAIL return refilling_block<Words, make>(handle, parameters...);
  }
  engine->position = p + Words;
  return make(words_of(engine) + p, parameters...);
}

KESTREL_REGCALL kestrel_engine skip_ahead_philox(kestrel_engine handle, int64_t count);
KESTREL_REGCALL kestrel_engine leapfrog_philox(kestrel_engine handle, int32_t offset,
                                               int32_t stride);

// The position of the next value of a record; a record set to continue from
// one (the buffer refilled on first use); a whole record set.
philox::Position next_value_position(const PhiloxEngine *engine);
void move_to(PhiloxEngine *engine, const philox::Position &position);
void set_philox(PhiloxEngine *engine, uint64_t key, const philox::Position &position,
                uint64_t stride);
// A record set as set_philox sets it, its round keys made again only for a
// new key, so that moving a stream costs no more than the counter's move.
void write_philox(PhiloxEngine *engine, uint64_t key, const philox::Position &position,
                  uint64_t stride);

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_PHILOX_PHILOX_H
