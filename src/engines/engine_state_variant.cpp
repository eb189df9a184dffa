// SPDX-License-Identifier: Apache-2.0
// The variant-independent engine state read from and written into this
// variant's records.
//
// A congruential record holds one sequence when its lanes are L consecutive
// values x, s x, ..., s^(L-1) x and its power vectors hold s^L, s^2L, ...:
// then (x, s) is its state.  s comes from the first two lanes: modulo
// 2^31 - 1 by the inverse of x; modulo 2^59, x = 2^t u, by the inverse of u
// modulo 2^(59 - t), the bits of s that matter (every value is a multiple
// of 2^t).
#include "engines/engine_state.h"
#include "engines/mcg31/mcg31.h"
#include "engines/mcg59/mcg59.h"
#include "engines/mt19937/mt19937.h"
#include "engines/philox/philox.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

// The s with s x = y modulo 2^31 - 1 (x nonzero).
bool step_between(Mcg31Arithmetic, uint64_t x, uint64_t y, uint64_t *s) {
  *s = mcg31::mul_mod(static_cast<uint32_t>(y), mcg31::pow_mod(static_cast<uint32_t>(x),
                                                                mcg31::kModulus - 2));
  return true;
}

// The s below 2^(59 - t) with s x = y modulo 2^59, x = 2^t u (u odd), if any.
bool step_between(Mcg59Arithmetic, uint64_t x, uint64_t y, uint64_t *s) {
  const int t = __builtin_ctzll(x);
  if ((y & ((uint64_t{1} << t) - 1)) != 0) return false;
  const uint64_t u = x >> t;
  uint64_t inverse = u;  // right modulo 2^3; each step doubles the bits
  for (int k = 0; k < 5; ++k) inverse *= 2 - u * inverse;
  *s = ((y >> t) * inverse) & (mcg59::kMask >> t);
  return true;
}

uint64_t lane_value(const U64 &vector, int j) {
  uint64_t lanes[kLanes];
  __builtin_memcpy(lanes, &vector, sizeof lanes);
  return lanes[j];
}

template <class Arithmetic>
void fill_from(CongruentialEngine *engine, int32_t kind, uint64_t next, uint64_t step) {
  uint64_t lanes[kLanes];
  uint64_t powers[kPowerVectors];
  consecutive_lanes<Arithmetic>(next, step, lanes);
  vector_powers<Arithmetic>(step, powers);
  fill_congruential(engine, kind, lanes, powers);
}

template <class Arithmetic>
int32_t read_congruential(const CongruentialEngine *engine, EngineState *state) {
  const uint64_t x = lane_value(engine->lanes, 0);
  uint64_t s;
  if (!step_between(Arithmetic{}, x, lane_value(engine->lanes, 1), &s)) return STATUS_UNSUPPORTED;
  // The record that (x, s) makes, compared in the bits that matter.
  CongruentialEngine expected;
  fill_from<Arithmetic>(&expected, engine->kind, x, s);
  const uint64_t significant = step_mask(engine->kind, x);
  for (int j = 0; j < kLanes; ++j) {
    if (lane_value(engine->lanes, j) != lane_value(expected.lanes, j)) return STATUS_UNSUPPORTED;
  }
  for (int i = 0; i < kPowerVectors; ++i) {
    const uint64_t difference = lane_value(engine->powers[i], 0) ^ lane_value(expected.powers[i], 0);
    if ((difference & significant) != 0) return STATUS_UNSUPPORTED;
  }
  // A sequence off the kind's own (a multi-seed record can make one) is
  // none that a state can hold.
  EngineState found;
  __builtin_memset(&found, 0, sizeof found);
  found.kind = engine->kind;
  found.next = x;
  found.step = s;
  if (check_engine_state(found) != STATUS_OK) return STATUS_UNSUPPORTED;
  *state = found;
  return STATUS_OK;
}

void write_congruential(CongruentialEngine *engine, const EngineState &state) {
  if (state.kind == KESTREL_ENGINE_MCG59) {
    fill_from<Mcg59Arithmetic>(engine, state.kind, state.next, state.step);
  } else {
    fill_from<Mcg31Arithmetic>(engine, state.kind, state.next, state.step);
  }
}

void write_mt19937(Mt19937Engine *engine, const EngineState &state) {
  __builtin_memcpy(engine->state, state.words, sizeof engine->state);
  engine->position = state.position;
}

}  // namespace

int32_t read_engine_state(kestrel_engine engine, EngineState *state) {
  const int32_t kind = kind_of(engine);
  if (kind == KESTREL_ENGINE_MT19937) {
    const Mt19937Engine *record = as_record<Mt19937Engine>(engine);
    __builtin_memset(state, 0, sizeof *state);
    state->kind = kind;
    __builtin_memcpy(state->words, record->state, sizeof state->words);
    state->position = record->position;
    return STATUS_OK;
  }
  if (kind == KESTREL_ENGINE_PHILOX4X32_10) {
    const PhiloxEngine *record = as_record<PhiloxEngine>(engine);
    __builtin_memset(state, 0, sizeof *state);
    state->kind = kind;
    state->key = uint64_t(record->key[1]) << 32 | record->key[0];
    state->at = next_value_position(record);
    state->stride = record->stride;
    return STATUS_OK;
  }
  const CongruentialEngine *record = as_record<CongruentialEngine>(engine);
  return kind == KESTREL_ENGINE_MCG59 ? read_congruential<Mcg59Arithmetic>(record, state)
                                      : read_congruential<Mcg31Arithmetic>(record, state);
}

int32_t write_engine_state(kestrel_engine engine, const EngineState &state) {
  const int32_t status = check_engine_state(state);
  if (status != STATUS_OK) return status;
  if (kind_of(engine) != state.kind) return STATUS_BAD_ARGUMENT;
  if (state.kind == KESTREL_ENGINE_MT19937) {
    write_mt19937(as_record<Mt19937Engine>(engine), state);
  } else if (state.kind == KESTREL_ENGINE_PHILOX4X32_10) {
    write_philox(as_record<PhiloxEngine>(engine), state.key, state.at, state.stride);
  } else {
    write_congruential(as_record<CongruentialEngine>(engine), state);
  }
  return STATUS_OK;
}

kestrel_engine new_engine_from_state(const EngineState &state, int32_t *status) {
  *status = check_engine_state(state);
  if (*status != STATUS_OK) return nullptr;
  void *record;
  if (state.kind == KESTREL_ENGINE_MT19937) {
    Mt19937Engine *mt = allocate_record<Mt19937Engine>();
    if (mt != nullptr) {
      __builtin_memset(mt, 0, sizeof *mt);
      mt->kind = state.kind;
      write_mt19937(mt, state);
    }
    record = mt;
  } else if (state.kind == KESTREL_ENGINE_PHILOX4X32_10) {
    PhiloxEngine *philox = allocate_record<PhiloxEngine>();
    if (philox != nullptr) set_philox(philox, state.key, state.at, state.stride);
    record = philox;
  } else {
    CongruentialEngine *congruential = allocate_record<CongruentialEngine>();
    if (congruential != nullptr) write_congruential(congruential, state);
    record = congruential;
  }
  if (record == nullptr) *status = STATUS_NO_MEMORY;
  return as_engine(record);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
