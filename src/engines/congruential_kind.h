/* SPDX-License-Identifier: Apache-2.0 */
// A congruential engine kind (rand0, rand, mcg31m1, mcg59) as its
// construction, skip-ahead and leapfrog see it.  Shared by every variant.
#ifndef KESTREL_ENGINES_CONGRUENTIAL_KIND_H
#define KESTREL_ENGINES_CONGRUENTIAL_KIND_H

#include <stdint.h>

#include "kestrel_codes.h"

namespace kestrel {

struct CongruentialKind {
  int32_t kind;               // its KESTREL_ENGINE_*
  uint64_t multiplier;        // a, the base multiplier
  bool seed_is_first_output;  // otherwise a * seed comes first
};

}  // namespace kestrel

#endif  // KESTREL_ENGINES_CONGRUENTIAL_KIND_H
