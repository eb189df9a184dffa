/* SPDX-License-Identifier: Apache-2.0 */
// The engine-state conversions of every variant that this processor runs,
// with the single-value draws and the delete of the same variant, for tests
// that move a state from one variant to another.
#ifndef KESTREL_TESTS_SUPPORT_ENGINE_STATE_CALLS_H
#define KESTREL_TESTS_SUPPORT_ENGINE_STATE_CALLS_H

#include <vector>

#include "engines/engine_state.h"
#include "support/processor.h"

namespace kt {

struct VariantStateCalls {
  const char *name;
  bool (*runs)();
  int32_t (*read)(kestrel_engine, kestrel::EngineState *);
  kestrel_engine (*from_state)(const kestrel::EngineState &, int32_t *);
  uint32_t(__attribute__((regcall)) *uint_value)(kestrel_engine);
  uint64_t(__attribute__((regcall)) *ulong_value)(kestrel_engine);
  kestrel_engine(__attribute__((regcall)) *destroy)(kestrel_engine);
};

#define KT_VARIANT_STATE_CALLS_(NAME, name, number, bytes)                           \
  {#name, &processor_runs_##name, &kestrel::name::read_engine_state,                 \
   &kestrel::name::new_engine_from_state, &kestrel_##name##_generate_uint,           \
   &kestrel_##name##_generate_ulong, &kestrel_##name##_delete_engine},
inline const std::vector<VariantStateCalls> &variants_here() {
  static const std::vector<VariantStateCalls> all = {KESTREL_VARIANTS(KT_VARIANT_STATE_CALLS_)};
  static const std::vector<VariantStateCalls> here = [] {
    std::vector<VariantStateCalls> runnable;
    for (const VariantStateCalls &v : all) {
      if (v.runs()) runnable.push_back(v);
    }
    return runnable;
  }();
  return here;
}
#undef KT_VARIANT_STATE_CALLS_

// `count` raw values through a variant's single-value draws: uint, or ulong
// for mcg59.
inline std::vector<uint64_t> draw_values(const VariantStateCalls &v, kestrel_engine engine,
                                         bool wide, size_t count) {
  std::vector<uint64_t> out(count);
  for (uint64_t &value : out) value = wide ? v.ulong_value(engine) : v.uint_value(engine);
  return out;
}

}  // namespace kt

#endif  // KESTREL_TESTS_SUPPORT_ENGINE_STATE_CALLS_H
