/* SPDX-License-Identifier: Apache-2.0 */
// The MT19937 recurrence (Matsumoto and Nishimura, 1998): shared by every
// variant.  Words x(k + 624) = x(k + 397) ^ A(upper bit of x(k) | low 31 bits
// of x(k + 1)), A(y) = y >> 1, exclusive-or 0x9908B0DF where y is odd.
#ifndef KESTREL_ENGINES_MT19937_PARAMETERS_H
#define KESTREL_ENGINES_MT19937_PARAMETERS_H

#include <stdint.h>

namespace kestrel {
namespace mt19937 {

constexpr int kWords = 624;
constexpr int kMiddle = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperBit = 0x80000000u;

// x(k + 624) from x(k), x(k + 1) and x(k + 397).
inline uint32_t next_word(uint32_t first, uint32_t second, uint32_t middle) {
  const uint32_t y = (first & kUpperBit) | (second & ~kUpperBit);
  return middle ^ (y >> 1) ^ ((y & 1) ? kMatrixA : 0u);
}

}  // namespace mt19937
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MT19937_PARAMETERS_H
