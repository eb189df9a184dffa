/* SPDX-License-Identifier: Apache-2.0 */
// mcg59: the multiplicative congruential generator modulo 2^59,
// x(k+1) = a * x(k) mod 2^59 with a = 13^13.  Its outputs are 59-bit; the
// reduced seed is the first of them.  Products are taken modulo 2^64 and
// masked to 59 bits, which 2^59 dividing 2^64 makes the same.
//
// A seed 2^t * odd has period 2^(57 - t) for t <= 57 (2^57 and 2^58 repeat
// forever): only odd seeds reach the full period 2^57.
//
// Shared by every variant: constants, and scalar arithmetic compiled once
// without vector flags (modular.cpp).
#ifndef KESTREL_ENGINES_MCG59_PARAMETERS_H
#define KESTREL_ENGINES_MCG59_PARAMETERS_H

#include <stdint.h>

#include "engines/congruential_kind.h"

namespace kestrel {
namespace mcg59 {

constexpr uint64_t kMask = (uint64_t{1} << 59) - 1;

constexpr CongruentialKind kMcg59{KESTREL_ENGINE_MCG59, 302875106592253u, true};  // a = 13^13

// a * b mod 2^59.
uint64_t mul_mod(uint64_t a, uint64_t b);
// a^e mod 2^59 by square-and-multiply; a^0 = 1.
uint64_t pow_mod(uint64_t a, uint64_t e);

}  // namespace mcg59
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MCG59_PARAMETERS_H
