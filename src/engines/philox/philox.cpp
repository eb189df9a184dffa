// SPDX-License-Identifier: Apache-2.0
// philox4x32_10: the refill of the buffer, position moves, copy and the
// constructors.
#include "engines/philox/philox.h"

using namespace kestrel::KESTREL_VARIANT;
namespace philox = kestrel::philox;

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

using Wide = unsigned __int128;
using philox::Position;

// A batch: W counters, 4 W words.
constexpr int kBatchWords = 4 * kWordLanes;
static_assert(kPhiloxWords % kBatchWords == 0, "whole batches fill the buffer");

inline U32 as_u32(VU32 x) { return (U32)x; }
inline VU32 as_vu32(U32 x) { return (VU32)x; }

// The key of every round in every lane, made once per refill.
struct RoundKeys {
  VU32 k0[philox::kRounds], k1[philox::kRounds];
};

RoundKeys round_keys(const uint32_t (&key)[2]) {
  RoundKeys keys;
  for (int round = 0; round < philox::kRounds; ++round) {
    keys.k0[round] = VU32{} + (key[0] + uint32_t(round) * philox::kWeyl0);
    keys.k1[round] = VU32{} + (key[1] + uint32_t(round) * philox::kWeyl1);
  }
  return keys;
}

// The ten rounds on x[j], word j of a batch's W counters.  The batch goes
// as two halves of 64-bit lanes, the even-numbered counters' words in the
// low halves of one and the odd-numbered counters' in the other's: the
// products take the low halves, so the high ones may hold anything until
// the halves are put together again; the two halves' products overlap.
__attribute__((always_inline)) inline void rounds(U32 (&x)[4], const RoundKeys &keys) {
  const U64 m0 = simd::splat_u64(philox::kMultiplier0);
  const U64 m1 = simd::splat_u64(philox::kMultiplier1);
  VU64 h[2][4];
#pragma unroll
  for (int j = 0; j < 4; ++j) {
    h[0][j] = (VU64)x[j];
    h[1][j] = (VU64)x[j] >> 32;
  }
#pragma unroll
  for (int round = 0; round < philox::kRounds; ++round) {
    const VU64 k0 = (VU64)keys.k0[round], k1 = (VU64)keys.k1[round];
#pragma unroll
    for (VU64(&y)[4] : h) {
      const VU64 p0 = (VU64)simd::multiply_low_halves((U64)y[0], m0);
      const VU64 p1 = (VU64)simd::multiply_low_halves((U64)y[2], m1);
      y[0] = (p1 >> 32) ^ y[1] ^ k0;
      y[1] = p1;
      y[2] = (p0 >> 32) ^ y[3] ^ k1;
      y[3] = p0;
    }
  }
#pragma unroll
  for (int j = 0; j < 4; ++j) x[j] = (U32)((h[0][j] & 0xFFFFFFFFu) | h[1][j] << 32);
}

Wide counter_of(const Position &position) {
  return Wide(position.counter[1]) << 64 | position.counter[0];
}

VU32 lane_indices() {
  VU32 indices;
  for (int i = 0; i < kWordLanes; ++i) indices[i] = uint32_t(i);
  return indices;
}

// The W counters first, first + 1, ...: word 0 counts up, and a carry out
// of it moves on the words above (the comparisons give -1 where true).
void consecutive_counters(Wide first, U32 (&x)[4]) {
  const VU32 low = VU32{} + uint32_t(first);
  const VU32 word0 = low + lane_indices();
  VU32 carry = (VU32)(word0 < low);
  x[0] = as_u32(word0);
  for (int j = 1; j < 4; ++j) {
    const VU32 word = (VU32{} + uint32_t(first >> (32 * j))) - carry;
    carry &= (VU32)(word == 0);
    x[j] = as_u32(word);
  }
}

// 128 consecutive words from word 0 of counter `first`.
void fill_consecutive(uint32_t *words, Wide first, const uint32_t (&key)[2]) {
  const RoundKeys keys = round_keys(key);
  for (int batch = 0; batch < kPhiloxWords; batch += kBatchWords) {
    U32 x[4];
    consecutive_counters(first + uint32_t(batch / 4), x);
    rounds(x, keys);
    simd::store_by_counter(words + batch, x);
  }
}

// The 128 values from `position`, `stride` apart: each lane its own counter,
// then the lane's word of the four.
void fill_strided(uint32_t *words, Position position, uint64_t stride, const uint32_t (&key)[2]) {
  const RoundKeys keys = round_keys(key);
  Wide counter = counter_of(position);
  uint32_t word = position.word;
  for (int at = 0; at < kPhiloxWords; at += kWordLanes) {
    alignas(kVectorBytes) uint32_t lanes[5][kWordLanes];  // four counter words, the pick
    for (int i = 0; i < kWordLanes; ++i) {
      for (int j = 0; j < 4; ++j) lanes[j][i] = uint32_t(counter >> (32 * j));
      lanes[4][i] = word;
      const uint32_t moved = word + uint32_t(stride & 3);
      counter += (stride >> 2) + (moved >> 2);
      word = moved & 3;
    }
    U32 x[4];
    for (int j = 0; j < 4; ++j) x[j] = simd::load_u32(lanes[j]);
    rounds(x, keys);
    const VU32 pick = as_vu32(simd::load_u32(lanes[4]));
    VU32 value = VU32{};
    for (int j = 0; j < 4; ++j) value |= as_vu32(x[j]) & (VU32)(pick == uint32_t(j));
    simd::store_u32(words + at, as_u32(value));
  }
}

}  // namespace

KESTREL_REGCALL void refill(PhiloxEngine *engine) {
  uint32_t *words = words_of(engine);
  if (engine->stride == 1) {
    fill_consecutive(words, counter_of(engine->next), engine->key);
    engine->position = int32_t(engine->next.word);
    Position start = engine->next;
    start.word = 0;
    engine->next = philox::advance(start, kPhiloxWords, 0, 1);
  } else {
    fill_strided(words, engine->next, engine->stride, engine->key);
    engine->position = 0;
    engine->next = philox::advance(engine->next, kPhiloxWords, 0, engine->stride);
  }
}

Position next_value_position(const PhiloxEngine *engine) {
  return philox::retreat(engine->next, uint64_t(kPhiloxWords - engine->position), engine->stride);
}

void move_to(PhiloxEngine *engine, const Position &position) {
  engine->next = position;
  engine->position = kPhiloxWords;
}

KESTREL_REGCALL kestrel_engine skip_ahead_philox(kestrel_engine handle, int64_t count) {
  if (count < 0) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  PhiloxEngine *engine = as_record<PhiloxEngine>(handle);
  const uint64_t left = uint64_t(kPhiloxWords - engine->position);
  if (uint64_t(count) < left) {
    engine->position += int32_t(count);
  } else {
    move_to(engine, philox::advance(engine->next, uint64_t(count) - left, 0, engine->stride));
  }
  return handle;
}

// The values offset, offset + stride, ... of the engine's own sequence: a
// leapfrog of a leapfrogged engine multiplies the strides.
KESTREL_REGCALL kestrel_engine leapfrog_philox(kestrel_engine handle, int32_t offset,
                                               int32_t stride) {
  if (offset < 0) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  PhiloxEngine *engine = as_record<PhiloxEngine>(handle);
  uint64_t combined;
  if (stride <= 0 || __builtin_mul_overflow(engine->stride, uint64_t(stride), &combined)) {
    report(STATUS_BAD_STRIDE);
    return nullptr;
  }
  const Position first = philox::advance(next_value_position(engine), uint64_t(offset), 0,
                                         engine->stride);
  engine->stride = combined;
  move_to(engine, first);
  return handle;
}

void set_philox(PhiloxEngine *engine, uint64_t key, const Position &position, uint64_t stride) {
  __builtin_memset(engine, 0, sizeof *engine);
  engine->kind = KESTREL_ENGINE_PHILOX4X32_10;
  engine->key[0] = uint32_t(key);
  engine->key[1] = uint32_t(key >> 32);
  engine->stride = stride;
  move_to(engine, position);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

extern "C" {

// Seeds: the key, then the stream id (the counter's upper half), then the
// counter's lower half.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_philox4x32_10_engine_ex)(int32_t count,
                                                                        const uint64_t *seeds) {
  // The count first, also when there are no seeds.
  const int32_t rejection = count < 0 || count > 3 ? STATUS_BAD_COUNT
                            : seeds == nullptr     ? STATUS_BAD_ARGUMENT
                                                   : STATUS_OK;
  if (rejection != STATUS_OK) {
    report(rejection);
    return nullptr;
  }
  PhiloxEngine *engine = allocate_record<PhiloxEngine>();
  if (engine == nullptr) return nullptr;
  const uint64_t key = count > 0 ? seeds[0] : 0;
  const philox::Position start = {{count > 2 ? seeds[2] : 0, count > 1 ? seeds[1] : 0}, 0};
  set_philox(engine, key, start, 1);
  return as_engine(engine);
}

// One seed is the key, counting from counter 0.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_philox4x32_10_engine)(uint64_t seed) {
  return KESTREL_EXPORT(new_philox4x32_10_engine_ex)(1, &seed);
}

}  // extern "C"
