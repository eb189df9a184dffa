/* SPDX-License-Identifier: Apache-2.0 */
// An engine's state in a form that every variant reads and writes: the
// position of its one sequence of raw values, independent of the lane count.
// The vector records hold it per variant; read_engine_state and
// write_engine_state (compiled per variant) convert between the two, so a
// state read in one variant and written in another continues the same raw
// sequence.
#ifndef KESTREL_ENGINES_ENGINE_STATE_H
#define KESTREL_ENGINES_ENGINE_STATE_H

#include <stdint.h>

#include "engines/mt19937/parameters.h"
#include "engines/philox/parameters.h"
#include "kestrel_codes.h"

// As kestrel.h declares it; this header needs no vector type, so the stream
// layer, compiled for the baseline processor, includes it as well.
typedef struct kestrel_engine_record *kestrel_engine;

namespace kestrel {

struct EngineState {
  int32_t kind;  // KESTREL_ENGINE_*
  // rand0, rand, mcg31m1 and mcg59: the next raw value, and the multiplier
  // from each value to the next (the kind's a; a^stride after a leapfrog).
  // For mcg59 a next value 2^t u (u odd) determines the stream with the
  // multiplier modulo 2^(59 - t) only, and the multiplier is kept reduced so.
  uint64_t next;
  uint64_t step;
  // mt19937: 624 consecutive words of the recurrence (untempered) and the
  // index among them of the next one to hand out (624: all used).
  uint32_t words[mt19937::kWords];
  int32_t position;
  // philox4x32_10: the key, the position of the next value and the stride
  // between values (1 unless leapfrogged).
  uint64_t key;
  philox::Position at;
  uint64_t stride;
};

// STATUS_OK when `state` is one an engine can hold, else STATUS_BAD_ARGUMENT:
//  - kind: one of KESTREL_ENGINE_*;
//  - congruential: next a nonzero residue (below 2^31 - 1, or below 2^59 for
//    mcg59); step a nonzero residue, for mcg59 one that is 1 modulo 4 (the
//    powers of a: any other multiplier leads off the kind's sequence; modulo
//    2^31 - 1 each kind's a is a primitive root, every nonzero residue a
//    power of it) and reduced as above;
//  - mt19937: position 0 to 624, and the recurrence's 19937 bits (the top bit
//    of the first word, all of the others) not all zero;
//  - philox4x32_10: word 0 to 3, stride at least 1 (any key and counter).
// Compiled once.
int32_t check_engine_state(const EngineState &state);

// The bits of step that matter for the next value `next` of `kind`: all but
// for mcg59, whose steps are kept reduced with this mask.
uint64_t step_mask(int32_t kind, uint64_t next);
// The kind's a as a congruential state keeps it (reduced): a state whose step
// is this one is not leapfrogged.
uint64_t base_step(const EngineState &state);

// Each variant's conversions.  None writes a status word, except
// STATUS_NO_MEMORY, which the allocation reports in the variant's word.
//  read_engine_state: the state of a record of the variant.  Congruential
//    records whose lanes are not consecutive values of one sequence (most
//    multi-seed engines) have none: STATUS_UNSUPPORTED, *state unchanged.
//  write_engine_state: check_engine_state, then puts the state into a record
//    of the same kind (another kind: STATUS_BAD_ARGUMENT); on failure the
//    record is unchanged.
//  new_engine_from_state: a new record of the variant in the state, or null
//    with *status (STATUS_BAD_ARGUMENT or STATUS_NO_MEMORY).
#define KESTREL_DECLARE_ENGINE_STATE_(NAME, name, number, bytes)                  \
  namespace name {                                                                \
  int32_t read_engine_state(kestrel_engine engine, EngineState *state);           \
  int32_t write_engine_state(kestrel_engine engine, const EngineState &state);    \
  kestrel_engine new_engine_from_state(const EngineState &state, int32_t *status); \
  }
KESTREL_VARIANTS(KESTREL_DECLARE_ENGINE_STATE_)
#undef KESTREL_DECLARE_ENGINE_STATE_

}  // namespace kestrel

#endif  // KESTREL_ENGINES_ENGINE_STATE_H
