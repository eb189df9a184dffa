// SPDX-License-Identifier: Apache-2.0
#include "engines/mcg31/parameters.h"

namespace kestrel {
namespace mcg31 {

uint32_t mul_mod(uint32_t a, uint32_t b) {
  // 2^31 = 1 (mod m): fold the high bits onto the low ones.  One fold leaves
  // t below 2^32 - 1; a second fold and one subtraction make it exact.
  uint64_t t = uint64_t{a} * b;
  t = (t & kModulus) + (t >> 31);
  t = (t & kModulus) + (t >> 31);
  if (t >= kModulus) t -= kModulus;
  return static_cast<uint32_t>(t);
}

uint32_t pow_mod(uint32_t a, uint64_t e) {
  uint32_t power = 1;
  uint32_t base = a;
  for (; e != 0; e >>= 1) {
    if (e & 1) power = mul_mod(power, base);
    base = mul_mod(base, base);
  }
  return power;
}

}  // namespace mcg31
}  // namespace kestrel
