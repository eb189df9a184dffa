// SPDX-License-Identifier: Apache-2.0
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

namespace {

constexpr int kStepDegree = 19938;  // of x P(x)

// a := a * x^shift + ... : the exclusive-or of `b` shifted up by `shift`
// bits into `a` (a of `words` words; b's bits beyond a's top dropped).
void xor_shifted(uint64_t *a, int words, const uint64_t *b, int b_words, int shift) {
  const int word = shift / 64, bits = shift % 64;
  for (int k = 0; k < b_words && k + word < words; ++k) {
    a[k + word] ^= b[k] << bits;
    if (bits != 0 && k + word + 1 < words) a[k + word + 1] ^= b[k] >> (64 - bits);
  }
}

// p := p mod x P(x), for p of `words` words.
void reduce(uint64_t *p, int words) {
  for (int i = 64 * words - 1; i >= kStepDegree; --i)
    if ((p[i / 64] >> (i % 64)) & 1) xor_shifted(p, words, kStepPolynomial, kPolynomialWords, i - kStepDegree);
}

// p := p^2 mod x P(x): over GF(2) squaring spreads the coefficients to the
// even powers.
void square(JumpPolynomial &p) {
  uint64_t wide[2 * kPolynomialWords] = {};
  for (int k = 0; k < kPolynomialWords; ++k) {
    for (int half = 0; half < 2; ++half) {
      uint64_t spread = 0;
      const uint64_t bits = (p[k] >> (32 * half)) & 0xFFFFFFFFu;
      for (int b = 0; b < 32; ++b) spread |= ((bits >> b) & 1) << (2 * b);
      wide[2 * k + half] = spread;
    }
  }
  reduce(wide, 2 * kPolynomialWords);
  for (int k = 0; k < kPolynomialWords; ++k) p[k] = wide[k];
}

// p := p x mod x P(x).
void times_x(JumpPolynomial &p) {
  for (int k = kPolynomialWords - 1; k > 0; --k) p[k] = p[k] << 1 | p[k - 1] >> 63;
  p[0] <<= 1;
  reduce(p, kPolynomialWords);
}

}  // namespace

void jump_by(uint32_t (&words)[kWords], uint64_t distance) {
  JumpPolynomial power = {1};  // x^0
  for (int bit = 63; bit >= 0; --bit) {
    square(power);
    if ((distance >> bit) & 1) times_x(power);
  }
  jump(words, power);
}

void jump_2pow128(uint32_t (&words)[kWords], uint64_t count) {
  for (uint64_t k = 0; k < count; ++k) jump(words, kJump2Pow128);
}

}  // namespace mt19937
}  // namespace kestrel
