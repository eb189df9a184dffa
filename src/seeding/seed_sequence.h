/* SPDX-License-Identifier: Apache-2.0 */
// Seeding from entropy: the entropy-mixing sequence that numpy calls
// SeedSequence (pool of four 32-bit words), the engine states derived from
// its output, and entropy from the operating system.  Compiled once.
#ifndef KESTREL_SEEDING_SEED_SEQUENCE_H
#define KESTREL_SEEDING_SEED_SEQUENCE_H

#include <stddef.h>
#include <stdint.h>

#include "engines/engine_state.h"

namespace kestrel {
namespace seeding {

constexpr int kPoolWords = 4;
// Entropy words taken from the operating system when a caller gives none.
constexpr size_t kSystemEntropyWords = 4;

struct Pool {
  uint32_t words[kPoolWords];
};

// The pool mixed from `count` entropy words and `key_count` spawn-key words.
// A non-empty key first pads the entropy with zero words to the pool size.
Pool mix_entropy(const uint32_t *entropy, size_t count, const uint32_t *key, size_t key_count);

// The pool's first n output words.
void generate_words(const Pool &pool, uint32_t *out, size_t n);

// The state of a `kind` engine seeded by the pool, as docs/parallel-streams.md
// describes it: the same for every variant.
EngineState seeded_state(int kind, const Pool &pool);

// count words from the operating system's generator; false if it fails.
bool system_entropy(uint32_t *words, size_t count);

}  // namespace seeding
}  // namespace kestrel

#endif  // KESTREL_SEEDING_SEED_SEQUENCE_H
