// SPDX-License-Identifier: Apache-2.0
// Construction of the 31-bit engines from one seed or several.
#include "engines/mcg31/mcg31.h"

using namespace kestrel::KESTREL_VARIANT;
namespace mcg31 = kestrel::mcg31;

extern "C" {

// The seed is reduced modulo 2^31 - 1, so 2147483648 acts as 1. The flag in kRand0 is false, so
// output starts one step on: seed 1 gives 16807 first.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand0_engine)(uint32_t seed) {
  return construct<Mcg31Arithmetic>(mcg31::kRand0, seed);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand_engine)(uint32_t seed) {
  return construct<Mcg31Arithmetic>(mcg31::kRand, seed);
}

// Unlike the two kinds above, the reduced seed is itself the first output: seed 1 gives 1, then
// 1132489760.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg31m1_engine)(uint32_t seed) {
  return construct<Mcg31Arithmetic>(mcg31::kMcg31m1, seed);
}

// Count and seeds go on as given, so a negative count or null array is for construct_ex to handle.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand0_engine_ex)(int32_t count,
                                                                const uint32_t *seeds) {
  return construct_ex<Mcg31Arithmetic>(mcg31::kRand0, count, seeds);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand_engine_ex)(int32_t count,
                                                               const uint32_t *seeds) {
  return construct_ex<Mcg31Arithmetic>(mcg31::kRand, count, seeds);
}

// Same kind constant as the one-seed form, hence the same multiplier.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg31m1_engine_ex)(int32_t count,
                                                                  const uint32_t *seeds) {
  return construct_ex<Mcg31Arithmetic>(mcg31::kMcg31m1, count, seeds);
}

}  // extern "C"
