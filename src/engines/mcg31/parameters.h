/* SPDX-License-Identifier: Apache-2.0 */
// rand0, rand and mcg31m1: multiplicative congruential generators modulo the
// Mersenne prime 2^31 - 1, x(k+1) = a * x(k) mod m.  They differ only in the
// multiplier and in whether the reduced seed is itself the first output.
//
// Shared by every variant: constants, and scalar modular arithmetic compiled
// once without vector flags (modular.cpp).
#ifndef KESTREL_ENGINES_MCG31_PARAMETERS_H
#define KESTREL_ENGINES_MCG31_PARAMETERS_H

#include <stdint.h>

#include "engines/congruential_kind.h"

namespace kestrel {
namespace mcg31 {

constexpr uint32_t kModulus = 2147483647u;  // 2^31 - 1

constexpr CongruentialKind kRand0{KESTREL_ENGINE_RAND0, 16807u, false};
constexpr CongruentialKind kRand{KESTREL_ENGINE_RAND, 48271u, false};
constexpr CongruentialKind kMcg31m1{KESTREL_ENGINE_MCG31M1, 1132489760u, true};

// a * b mod m, exact, for a and b below 2^31.
uint32_t mul_mod(uint32_t a, uint32_t b);
// a^e mod m by square-and-multiply; a^0 = 1.
uint32_t pow_mod(uint32_t a, uint64_t e);

}  // namespace mcg31
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MCG31_PARAMETERS_H
