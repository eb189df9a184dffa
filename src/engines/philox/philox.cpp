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

// A batch: W counters, 4 W words, word j of every counter in the lanes of
// x[j].  Lane k + 4 g (k < 4) holds counter k W / 4 + g of the batch, the
// order in which simd::store_by_counter stores them as they come.  Two of
// the four vectors have lanes 1 and 2 of every four swapped, the order the
// rounds keep them in (below).
constexpr int kBatchWords = kPhiloxBatchWords;
// Batches interleaved, so that each one's products overlap the others'.
constexpr int kGroupWords = kPhiloxGroupWords;
constexpr int kInterleaved = kGroupWords / kBatchWords;

constexpr int counter_of_lane(int lane) { return lane % 4 * (kWordLanes / 4) + lane / 4; }
constexpr int swapped_lane(int lane) {
  return lane % 4 == 1 ? lane + 1 : lane % 4 == 2 ? lane - 1 : lane;
}
// A round's high words come with lanes 1 and 2 of every four swapped from
// the order of the word multiplied.  Where the low words come swapped too,
// x[2] and x[3] stay swapped; where they keep their order, x[1] and x[3] are
// swapped before the rounds and after every even number of them (x[0] and
// x[2] in between).
constexpr bool is_swapped(int word) {
  return simd::kLowProductsSwapped ? word >= 2 : word % 2 == 1;
}
static_assert(philox::kRounds % 2 == 0, "the rounds end in the order they start in");

inline U32 as_u32(VU32 x) { return (U32)x; }
inline VU32 as_vu32(U32 x) { return (VU32)x; }

// The ten rounds on the batches x[b].  A round multiplies words 0 and 2 of
// every counter: their products' high words from the products of the even
// and of the odd lanes, the low words from those or from a multiply of
// their own.
template <int B>
__attribute__((always_inline)) inline void rounds(U32 (&x)[B][4], const PhiloxRoundKeys &keys) {
  // The products of the even lanes read the low word of each 64-bit lane, so
  // one vector of the multiplier in every word serves both kinds of product.
  const U32 words_m0 = simd::splat_u32(philox::kMultiplier0);
  const U32 words_m2 = simd::splat_u32(philox::kMultiplier1);
  const U64 m0 = (U64)words_m0;
  const U64 m2 = (U64)words_m2;
#pragma unroll
  for (int round = 0; round < philox::kRounds; ++round) {
#pragma unroll
    for (U32(&y)[4] : x) {
      const U64 even0 = simd::multiply_low_halves(y[0], m0);
      const U64 odd0 = simd::multiply_low_halves((U64)((VU64)y[0] >> 32), m0);
      const U64 even2 = simd::multiply_low_halves(y[2], m2);
      const U64 odd2 = simd::multiply_low_halves((U64)((VU64)y[2] >> 32), m2);
      const U32 low0 = simd::low_products(y[0], words_m0, even0, odd0);
      const U32 low2 = simd::low_products(y[2], words_m2, even2, odd2);
      const VU32 high0 = as_vu32(simd::pack_high_halves(even0, odd0));
      const VU32 high2 = as_vu32(simd::pack_high_halves(even2, odd2));
      y[0] = as_u32(high2 ^ (as_vu32(y[1]) ^ keys.k0[round]));
      y[1] = low2;
      y[2] = as_u32(high0 ^ (as_vu32(y[3]) ^ keys.k1[round]));
      y[3] = low0;
    }
  }
}

Wide counter_of(const Position &position) {
  return Wide(position.counter[1]) << 64 | position.counter[0];
}

// The counters of every lane, word j of lane i's in lanes[j][i], loaded in
// the batch's orders.
void load_lanes(const Wide (&lanes)[kWordLanes], U32 (&x)[4]) {
  alignas(kVectorBytes) uint32_t words[4][kWordLanes];
  for (int i = 0; i < kWordLanes; ++i) {
    for (int j = 0; j < 4; ++j) {
      words[j][i] = uint32_t(lanes[is_swapped(j) ? swapped_lane(i) : i] >> (32 * j));
    }
  }
  for (int j = 0; j < 4; ++j) x[j] = simd::load_u32(words[j]);
}

// The batch of the W counters from `first`.  Word 0 counts up; where it
// carries (once in 2^32 counters) the lanes are made one by one.
void consecutive_counters(Wide first, U32 (&x)[4]) {
  if (__builtin_expect(uint32_t(first) > UINT32_MAX - (kWordLanes - 1), 0)) {
    Wide lanes[kWordLanes];
    for (int i = 0; i < kWordLanes; ++i) lanes[i] = first + uint32_t(counter_of_lane(i));
    load_lanes(lanes, x);
    return;
  }
  VU32 offsets;
  for (int i = 0; i < kWordLanes; ++i) offsets[i] = uint32_t(counter_of_lane(i));
  x[0] = as_u32(offsets + uint32_t(first));
  for (int j = 1; j < 4; ++j) x[j] = simd::splat_u32(uint32_t(first >> (32 * j)));
}

// `groups` groups of consecutive words from word 0 of counter `first`.
void fill_consecutive(uint32_t *words, Wide first, size_t groups, const PhiloxRoundKeys &keys) {
  for (; groups != 0; --groups, words += kGroupWords, first += kGroupWords / 4) {
    U32 x[kInterleaved][4];
    for (int b = 0; b < kInterleaved; ++b) {
      consecutive_counters(first + uint32_t(b * kBatchWords / 4), x[b]);
    }
    rounds(x, keys);
    for (int b = 0; b < kInterleaved; ++b) simd::store_by_counter(words + b * kBatchWords, x[b]);
  }
}

// A buffer of the values from `position`, `stride` apart: each lane its own counter,
// then the lane's word of the four.
void fill_strided(uint32_t *words, Position position, uint64_t stride,
                  const PhiloxRoundKeys &keys) {
  Wide counter = counter_of(position);
  uint32_t word = position.word;
  for (int at = 0; at < kPhiloxWords; at += kWordLanes) {
    Wide lanes[kWordLanes];
    alignas(kVectorBytes) uint32_t picks[kWordLanes];
    for (int i = 0; i < kWordLanes; ++i) {
      lanes[i] = counter;
      picks[i] = word;
      const uint32_t moved = word + uint32_t(stride & 3);
      counter += (stride >> 2) + (moved >> 2);
      word = moved & 3;
    }
    U32 x[1][4];
    load_lanes(lanes, x[0]);
    rounds(x, keys);
    for (int j = 0; j < 4; ++j) {
      if (is_swapped(j)) x[0][j] = simd::swap_middle_lanes(x[0][j]);
    }
    const VU32 pick = as_vu32(simd::load_u32(picks));
    VU32 value = VU32{};
    for (int j = 0; j < 4; ++j) value |= as_vu32(x[0][j]) & (VU32)(pick == uint32_t(j));
    simd::store_u32(words + at, as_u32(value));
  }
}

}  // namespace

KESTREL_REGCALL void refill(PhiloxEngine *engine) {
  uint32_t *words = words_of(engine);
  if (engine->stride == 1) {
    fill_consecutive(words, counter_of(engine->next), kPhiloxWords / kGroupWords, engine->keys);
    engine->position = int32_t(engine->next.word);
    const Wide after = counter_of(engine->next) + kPhiloxWords / 4;
    engine->next = {{uint64_t(after), uint64_t(after >> 64)}, 0};
  } else {
    fill_strided(words, engine->next, engine->stride, engine->keys);
    engine->position = 0;
    engine->next = philox::advance(engine->next, kPhiloxWords, 0, engine->stride);
  }
}

void write_words(PhiloxEngine *engine, void *out, size_t count) {
  unsigned char *bytes = static_cast<unsigned char *>(out);
  while (count != 0) {
    if (engine->position == kPhiloxWords) {
      const size_t groups = count / kGroupWords;
      if (groups != 0 && engine->stride == 1 && engine->next.word == 0) {
        const Wide first = counter_of(engine->next);
        fill_consecutive(reinterpret_cast<uint32_t *>(bytes), first, groups, engine->keys);
        const Wide after = first + Wide(groups) * (kGroupWords / 4);
        engine->next = {{uint64_t(after), uint64_t(after >> 64)}, 0};
        bytes += groups * kGroupWords * 4;
        count -= groups * kGroupWords;
        continue;
      }
      refill(engine);
    }
    const size_t left = size_t(kPhiloxWords - engine->position);
    const size_t taken = count < left ? count : left;
    __builtin_memcpy(bytes, words_of(engine) + engine->position, taken * 4);
    engine->position += int32_t(taken);
    bytes += taken * 4;
    count -= taken;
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
  for (int round = 0; round < philox::kRounds; ++round) {
    engine->keys.k0[round] = VU32{} + (engine->key[0] + uint32_t(round) * philox::kWeyl0);
    engine->keys.k1[round] = VU32{} + (engine->key[1] + uint32_t(round) * philox::kWeyl1);
  }
  engine->stride = stride;
  move_to(engine, position);
}

void write_philox(PhiloxEngine *engine, uint64_t key, const Position &position,
                  uint64_t stride) {
  if (engine->key[0] != uint32_t(key) || engine->key[1] != uint32_t(key >> 32)) {
    set_philox(engine, key, position, stride);
    return;
  }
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
