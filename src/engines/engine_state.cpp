// SPDX-License-Identifier: Apache-2.0
// The checks of a variant-independent engine state.  Compiled once.
#include "engines/engine_state.h"

#include "engines/mcg31/parameters.h"
#include "engines/mcg59/parameters.h"

namespace kestrel {

namespace {

constexpr CongruentialKind kCongruentialKinds[] = {mcg31::kRand0, mcg31::kRand, mcg31::kMcg31m1,
                                                   mcg59::kMcg59};

uint64_t base_multiplier(int32_t kind) {
  for (const CongruentialKind &k : kCongruentialKinds) {
    if (k.kind == kind) return k.multiplier;
  }
  // Zero doubles as the answer for a kind outside the table; check_engine_state rejects such a
  // kind on it.
  return 0;
}

}  // namespace

uint64_t step_mask(int32_t kind, uint64_t next) {
  // The zero test must come first: __builtin_ctzll is undefined for 0, and check_engine_state can
  // pass a next it has yet to reject.
  if (kind != KESTREL_ENGINE_MCG59 || next == 0) return ~uint64_t{0};
  // For next = 12 = 2^2 * 3 the shift is 2, leaving the low 57 bits of the step.
  return mcg59::kMask >> __builtin_ctzll(next);
}

uint64_t base_step(const EngineState &state) {
  return base_multiplier(state.kind) & step_mask(state.kind, state.next);
}

int32_t check_engine_state(const EngineState &state) {
  if (state.kind == KESTREL_ENGINE_PHILOX4X32_10) {
    return state.at.word < 4 && state.stride >= 1 ? STATUS_OK : STATUS_BAD_ARGUMENT;
  }
  if (state.kind == KESTREL_ENGINE_MT19937) {
    if (state.position < 0 || state.position > mt19937::kWords) return STATUS_BAD_ARGUMENT;
    // The low 31 bits of word 0 never enter the recurrence, so a state with only those set would
    // produce zeros forever.
    uint32_t bits = state.words[0] & mt19937::kUpperBit;
    for (int j = 1; j < mt19937::kWords; ++j) bits |= state.words[j];
    return bits != 0 ? STATUS_OK : STATUS_BAD_ARGUMENT;
  }
  if (state.kind == KESTREL_ENGINE_MCG59) {
    // With next = 2^58 the mask is 1, so step 1 alone passes.
    const bool valid = state.next != 0 && state.next <= mcg59::kMask &&
                       (state.step & ~step_mask(state.kind, state.next)) == 0 &&
                       (state.step & 3) == 1;
    return valid ? STATUS_OK : STATUS_BAD_ARGUMENT;
  }
  if (base_multiplier(state.kind) == 0) return STATUS_BAD_ARGUMENT;
  // Kinds that get here work modulo 2^31 - 1, mcg59 having returned above.
  const bool valid = state.next != 0 && state.next < mcg31::kModulus && state.step != 0 &&
                     state.step < mcg31::kModulus;
  return valid ? STATUS_OK : STATUS_BAD_ARGUMENT;
}

}  // namespace kestrel
