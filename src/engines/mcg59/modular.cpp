// SPDX-License-Identifier: Apache-2.0
#include "engines/mcg59/parameters.h"

namespace kestrel {
namespace mcg59 {

uint64_t mul_mod(uint64_t a, uint64_t b) { return a * b & kMask; }

uint64_t pow_mod(uint64_t a, uint64_t e) {
  // Every product wraps modulo 2^64; the low 59 bits are all that matter.
  uint64_t power = 1;
  uint64_t base = a;
  for (; e != 0; e >>= 1) {
    if (e & 1) power *= base;
    base *= base;
  }
  return power & kMask;
}

}  // namespace mcg59
}  // namespace kestrel
