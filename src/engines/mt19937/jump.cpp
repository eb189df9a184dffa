// g(T) applied to a window of 624 words, T the step that moves it one word
// on: the sum of T^i(window) over the coefficients g_i that are set, the
// windows T^i(window) taken one after the other from a running copy.
//
// The running copy is a ring held twice over (word k at k % 624 and at
// k % 624 + 624), so that every window is 624 contiguous words.
#include "engines/mt19937/jump.h"

namespace kestrel {
namespace mt19937 {

#include "engines/mt19937/jump_polynomials.inc"

void jump(uint32_t (&words)[kWords], const JumpPolynomial &polynomial) {
  uint32_t ring[2 * kWords];
  uint32_t sum[kWords] = {};
  for (int j = 0; j < kWords; ++j) ring[j] = ring[j + kWords] = words[j];
  int degree = 64 * kPolynomialWords - 1;
  while (degree > 0 && ((polynomial[degree / 64] >> (degree % 64)) & 1) == 0) --degree;
  int start = 0;  // the window T^i(words) is ring[start .. start + 623]
  for (int i = 0;; ++i) {
    if ((polynomial[i / 64] >> (i % 64)) & 1) {
      const uint32_t *window = ring + start;
      for (int j = 0; j < kWords; ++j) sum[j] ^= window[j];
    }
    if (i == degree) break;
    const uint32_t next = next_word(ring[start], ring[start + 1], ring[start + kMiddle]);
    ring[start] = ring[start + kWords] = next;
    start = start + 1 == kWords ? 0 : start + 1;
  }
  for (int j = 0; j < kWords; ++j) words[j] = sum[j];
}

void jump_2pow128(uint32_t (&words)[kWords], uint64_t count) {
  for (uint64_t k = 0; k < count; ++k) jump(words, kJump2Pow128);
}

}  // namespace mt19937
}  // namespace kestrel
