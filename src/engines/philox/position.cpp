// SPDX-License-Identifier: Apache-2.0
#include "engines/philox/parameters.h"

namespace kestrel {
namespace philox {

namespace {

using Wide = unsigned __int128;

Wide counter_of(const Position &position) {
  return Wide(position.counter[1]) << 64 | position.counter[0];
}

Position at(Wide counter, uint32_t word) {
  return {{uint64_t(counter), uint64_t(counter >> 64)}, word};
}

}  // namespace

Position advance(const Position &position, uint64_t count_low, uint64_t count_high,
                 uint64_t stride) {
  // count x stride = low + 2^128 top (modulo 2^130): the product of the low
  // half, plus that of the high half shifted up 64 bits.
  const Wide low_product = Wide(count_low) * stride;
  const Wide high_product = Wide(count_high) * stride;
  const Wide low = low_product + (high_product << 64);
  const uint64_t top = (uint64_t(high_product >> 64) + (low < low_product ? 1 : 0)) & 3;
  const uint32_t word = position.word + uint32_t(low & 3);
  const Wide counter = counter_of(position) + (low >> 2) + (Wide(top) << 126) + (word >> 2);
  return at(counter, word & 3);
}

Position retreat(const Position &position, uint64_t count, uint64_t stride) {
  const Wide words = Wide(count) * stride;
  const uint32_t back = uint32_t(words & 3);
  Wide counter = counter_of(position) - (words >> 2);
  uint32_t word = position.word;
  if (word < back) {
    word += 4;
    counter -= 1;
  }
  return at(counter, word - back);
}

}  // namespace philox
}  // namespace kestrel
