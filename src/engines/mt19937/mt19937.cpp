// SPDX-License-Identifier: Apache-2.0
// mt19937: construction from a key, copy, and the regeneration of the state.
#include "engines/mt19937/mt19937.h"

using namespace kestrel::KESTREL_VARIANT;

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

using mt19937::kMiddle;
// Words i < 227 of the new state read word i + 397 of the old one; the later
// ones read word i - 227 of the new one, so at most 227 words go together.
constexpr int kFirstSpan = kMtWords - kMiddle;
constexpr int kStep = 2 * kWordLanes;
static_assert(kStep <= kFirstSpan, "a step reads only finished words");
constexpr int kFirstSteps = kFirstSpan / kStep * kStep;  // 224 in every variant

// The top bit of `current` over the low 31 bits of `next`.  Written
// next ^ ((next ^ current) & 2^31), which SSE's two-operand instructions do
// with one copy fewer than the and/andnot/or that clang turns it into; in
// sse2 a fence keeps the form (about 4 % of a block of 32 words there).
inline U32 splice_top_bit(U32 current, U32 next) {
  U32 difference = next ^ current;
#if defined(KESTREL_VARIANT_sse2)
  asm("" : "+x"(difference));
#endif
  return next ^ (difference & simd::splat_u32(mt19937::kUpperBit));
}

// Word i of the new state, lane by lane, from words i and i + 1 of the old
// state and `far` (old word i + 397, or new word i - 227).
inline U32 twist(U32 current, U32 next, U32 far) {
  const U32 y = splice_top_bit(current, next);
  return far ^ simd::shift_right_u32<1>(y) ^
         simd::where_odd(next, simd::splat_u32(mt19937::kMatrixA));
}

// The twist of the W words from s + i, `far` at s + i + distance.
inline U32 twist_at(const uint32_t *s, int i, int distance) {
  return twist(simd::load_u32(s + i), simd::load_u32(s + i + 1),
               simd::load_u32(s + i + distance));
}

// The key initialisation of the reference code (init_by_array).
void initialise_state(uint32_t (&state)[kMtWords], const uint32_t *key, int length) {
  state[0] = 19650218u;
  for (uint32_t i = 1; i < kMtWords; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
  }
  uint32_t i = 1;
  uint32_t j = 0;
  const int first_pass = length > kMtWords ? length : kMtWords;
  for (int k = 0; k < first_pass; ++k) {
    state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + key[j] + j;
    if (++i >= kMtWords) {
      state[0] = state[kMtWords - 1];
      i = 1;
    }
    if (++j >= static_cast<uint32_t>(length)) j = 0;
  }
  for (int k = 0; k < kMtWords - 1; ++k) {
    state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) - i;
    if (++i >= kMtWords) {
      state[0] = state[kMtWords - 1];
      i = 1;
    }
  }
  state[0] = 0x80000000u;  // the state is never all zero
}

}  // namespace

// The recurrence in place, two vectors per step where the 227-word reach
// allows it.  The single vectors ending at word 226 and at word 623 close the
// two spans; the latter is made from the old last words, loaded before the
// loops overwrite them, so it may overlap words already done (with the same
// values), and it takes the new word 0 as the next word of word 623.
KESTREL_REGCALL void regenerate_state(Mt19937Engine *engine) {
  uint32_t *s = engine->state;
  constexpr int W = kWordLanes;
  const U32 old_last = simd::load_u32(s + kMtWords - W);
  const U32 first_span_end = twist(simd::load_u32(s + kFirstSpan - W),
                                   simd::load_u32(s + kFirstSpan - W + 1), old_last);
#pragma unroll 4
  for (int i = 0; i < kFirstSteps; i += kStep) {
    const U32 low = twist_at(s, i, kMiddle);
    const U32 high = twist_at(s, i + W, kMiddle);
    simd::store_u32(s + i, low);
    simd::store_u32(s + i + W, high);
  }
  simd::store_u32(s + kFirstSpan - W, first_span_end);
  // From here on a step's next words must stay below word 624.
  int i = kFirstSpan;
#pragma unroll 4
  for (; i + kStep < kMtWords; i += kStep) {
    const U32 low = twist_at(s, i, -kFirstSpan);
    const U32 high = twist_at(s, i + W, -kFirstSpan);
    simd::store_u32(s + i, low);
    simd::store_u32(s + i + W, high);
  }
  for (; i + W < kMtWords; i += W) simd::store_u32(s + i, twist_at(s, i, -kFirstSpan));
  simd::store_u32(s + kMtWords - W,
                  twist(old_last, simd::next_words(old_last, simd::load_u32(s)),
                        simd::load_u32(s + kMtWords - W - kFirstSpan)));
}

KESTREL_REGCALL kestrel_engine copy_mt19937(kestrel_engine source) {
  Mt19937Engine *copy = allocate_record<Mt19937Engine>();
  if (copy == nullptr) return nullptr;
  __builtin_memcpy(copy, as_record<Mt19937Engine>(source), sizeof *copy);
  return as_engine(copy);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

extern "C" {

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mt19937_engine_ex)(int32_t count,
                                                                  const uint32_t *seeds) {
  // The count first, also when there are no seeds.
  const int32_t rejection =
      count < 0 ? STATUS_BAD_COUNT : seeds == nullptr ? STATUS_BAD_ARGUMENT : STATUS_OK;
  if (rejection != STATUS_OK) {
    report(rejection);
    return nullptr;
  }
  Mt19937Engine *engine = allocate_record<Mt19937Engine>();
  if (engine == nullptr) return nullptr;
  // No key words: the key {1}, and the array is not read.
  const uint32_t one = 1;
  if (count == 0) {
    seeds = &one;
    count = 1;
  }
  initialise_state(engine->state, seeds, count);
  engine->kind = KESTREL_ENGINE_MT19937;
  engine->position = kMtWords;
  return as_engine(engine);
}

// One seed is the key of one word.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mt19937_engine)(uint32_t seed) {
  return KESTREL_EXPORT(new_mt19937_engine_ex)(1, &seed);
}

}  // extern "C"
