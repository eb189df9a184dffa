// SPDX-License-Identifier: Apache-2.0
// The entropy-mixing sequence, written from numpy's published description of
// SeedSequence: every word is hashed by a multiplicative hash whose constant
// moves on after each use, and every pool word is mixed into every other.
#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#else
#include <errno.h>
#include <sys/random.h>
#endif

#include "seeding/seed_sequence.h"

#include "engines/mcg31/parameters.h"
#include "engines/mcg59/parameters.h"

namespace kestrel {
namespace seeding {

namespace {

constexpr uint32_t kMixHashStart = 0x43b0d7e5u;
constexpr uint32_t kMixHashStep = 0x931e8875u;
constexpr uint32_t kOutputHashStart = 0x8b51f9ddu;
constexpr uint32_t kOutputHashStep = 0x58f38dedu;
constexpr uint32_t kMixLeft = 0xca01f9ddu;
constexpr uint32_t kMixRight = 0x4973f715u;
constexpr int kShift = 16;

// The hash of one word; `constant` moves on.
uint32_t hash_word(uint32_t value, uint32_t &constant) {
  value ^= constant;
  constant *= kMixHashStep;
  value *= constant;
  return value ^ (value >> kShift);
}

uint32_t combine(uint32_t x, uint32_t y) {
  const uint32_t result = kMixLeft * x - kMixRight * y;
  return result ^ (result >> kShift);
}

// The assembled entropy's word i: the entropy, zeros up to the pool size
// when a key follows, then the key.
struct Assembled {
  const uint32_t *entropy;
  size_t count;
  const uint32_t *key;
  size_t key_count;
  size_t padded() const { return key_count != 0 && count < kPoolWords ? kPoolWords : count; }
  size_t size() const { return padded() + key_count; }
  uint32_t operator[](size_t i) const {
    if (i < count) return entropy[i];
    return i < padded() ? 0 : key[i - padded()];
  }
};

}  // namespace

Pool mix_entropy(const uint32_t *entropy, size_t count, const uint32_t *key, size_t key_count) {
  const Assembled words{entropy, count, key, key_count};
  Pool pool;
  uint32_t constant = kMixHashStart;
  for (size_t i = 0; i < kPoolWords; ++i)
    pool.words[i] = hash_word(i < words.size() ? words[i] : 0, constant);
  for (size_t source = 0; source < kPoolWords; ++source)
    for (size_t target = 0; target < kPoolWords; ++target)
      if (source != target)
        pool.words[target] = combine(pool.words[target], hash_word(pool.words[source], constant));
  for (size_t source = kPoolWords; source < words.size(); ++source)
    for (size_t target = 0; target < kPoolWords; ++target)
      pool.words[target] = combine(pool.words[target], hash_word(words[source], constant));
  return pool;
}

void generate_words(const Pool &pool, uint32_t *out, size_t n) {
  uint32_t constant = kOutputHashStart;
  for (size_t i = 0; i < n; ++i) {
    uint32_t value = pool.words[i % kPoolWords] ^ constant;
    constant *= kOutputHashStep;
    value *= constant;
    out[i] = value ^ (value >> kShift);
  }
}

EngineState seeded_state(int kind, const Pool &pool) {
  EngineState state = {};
  state.kind = kind;
  if (kind == KESTREL_ENGINE_MT19937) {
    // Word 0 contributes only its top bit to the recurrence: set, so the
    // state is never all zero.  As numpy's MT19937 leaves it, the first
    // value handed out is the last word as generated (tempered), and the
    // recurrence runs after it.
    generate_words(pool, state.words, mt19937::kWords);
    state.words[0] = mt19937::kUpperBit;
    state.position = mt19937::kWords - 1;
    return state;
  }
  uint32_t pair[2];
  generate_words(pool, pair, 2);
  const uint64_t bits = uint64_t(pair[0]) | uint64_t(pair[1]) << 32;
  if (kind == KESTREL_ENGINE_PHILOX4X32_10) {
    state.key = bits;  // from counter 0, stream id 0
    state.stride = 1;
    return state;
  }
  if (kind == KESTREL_ENGINE_MCG59)
    state.next = (bits >> 5) | 1;  // odd: the full period 2^57
  else
    state.next = 1 + bits % (mcg31::kModulus - 1);
  state.step = base_step(state);
  return state;
}

bool system_entropy(uint32_t *words, size_t count) {
  const size_t bytes = count * sizeof(uint32_t);
#if defined(_WIN32)
  return BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(words), ULONG(bytes),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
#else
  auto *at = reinterpret_cast<unsigned char *>(words);
  size_t done = 0;
  while (done < bytes) {
    const ssize_t got = getrandom(at + done, bytes - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(got);
  }
  return true;
#endif
}

}  // namespace seeding
}  // namespace kestrel
