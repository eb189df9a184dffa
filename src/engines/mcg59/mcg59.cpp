// SPDX-License-Identifier: Apache-2.0
// Construction of the mcg59 engine from one seed or several.
#include "engines/mcg59/mcg59.h"

using namespace kestrel::KESTREL_VARIANT;
namespace mcg59 = kestrel::mcg59;

extern "C" {

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg59_engine)(uint64_t seed) {
  return construct<Mcg59Arithmetic>(mcg59::kMcg59, seed);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg59_engine_ex)(int32_t count,
                                                                const uint64_t *seeds) {
  return construct_ex<Mcg59Arithmetic>(mcg59::kMcg59, count, seeds);
}

}  // extern "C"
