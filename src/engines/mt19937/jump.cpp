// SPDX-License-Identifier: Apache-2.0
// Jumps of the mt19937 sequence: g(T) applied to a window of 624 words, T
// the step that moves it one word on and g(x) = x^J mod x P(x).
//
// g(T) is applied by Horner's rule over digits of kDigitBits coefficients:
// the window moves on by one digit's worth of words, then the sum of the
// first windows T^j(words) that the digit selects (a table of every such
// sum) is added.  A jump thus costs 19938 steps of the recurrence and about
// 19938 / kDigitBits exclusive-ors of 624 words.
//
// x^J mod x P(x) is computed from the top bit of J by squaring and
// multiplying by x.  x P(x) has 135 terms, the highest but one 623 below
// its top, so the reduction takes 64 coefficients at a time and adds each
// word 134 times, shifted, below itself.
#include "engines/mt19937/jump.h"

#include <string.h>

#include "frame/allocation.h"
#include "simd/processor.h"

namespace kestrel {
namespace mt19937 {

#include "engines/mt19937/jump_polynomials.inc"

namespace {

constexpr int kModulusDegree = 19938;  // of x P(x)
constexpr int kModulusTerms = 135;
constexpr int kTopWord = kModulusDegree / 64;  // the word that holds x^19938
constexpr int kTopShift = kModulusDegree % 64;

// The exponents of the terms of x P(x) below its top one, lowest first:
// x^19938 is the sum of x^e over them, modulo x P(x).
struct LowerTerms {
  int count;
  int exponent[kModulusTerms - 1];
};
constexpr LowerTerms lower_terms() {
  LowerTerms terms{};
  for (int i = 0; i < kModulusDegree; ++i)
    if ((kStepPolynomial[i / 64] >> (i % 64)) & 1) terms.exponent[terms.count++] = i;
  return terms;
}
constexpr LowerTerms kLowerTerms = lower_terms();
static_assert(kLowerTerms.count == kModulusTerms - 1, "x P(x) has 135 terms");
static_assert(((kStepPolynomial[kTopWord] >> kTopShift) & 1) == 1, "x P(x) of degree 19938");
static_assert(kLowerTerms.exponent[kModulusTerms - 2] + 64 < kModulusDegree,
              "64 coefficients reduce at once");

// a += c x^bit, c of 64 coefficients.
inline void add_shifted(uint64_t *a, int bit, uint64_t c) {
  const int word = bit / 64, shift = bit % 64;
  a[word] ^= c << shift;
  a[word + 1] ^= (c >> 1) >> (63 - shift);  // nothing where shift is 0
}

// x^(e - 19938) = x^(64 word + shift) for each lower term e (word < 0).
struct TermPlaces {
  int word[kModulusTerms - 1];
  int shift[kModulusTerms - 1];
};
// Listed in a scrambled order (term 13 k mod 134 k-th): terms listed next
// to each other write words far apart, so that no load of a word waits for
// a store of the term before that it overlaps only in part.
constexpr TermPlaces term_places() {
  TermPlaces places{};
  for (int t = 0; t < kModulusTerms - 1; ++t) {
    const int offset =
        kLowerTerms.exponent[13 * t % (kModulusTerms - 1)] - kModulusDegree + 64 * kPolynomialWords;
    places.word[t] = offset / 64 - kPolynomialWords;
    places.shift[t] = offset % 64;
  }
  return places;
}
constexpr TermPlaces kTermPlaces = term_places();

// Words reduced together: their sums over the lower terms land below them.
constexpr int kChunkWords = 8;
static_assert(kModulusDegree - kLowerTerms.exponent[kModulusTerms - 2] > 64 * kChunkWords,
              "a chunk's sums land below it");

// p := p mod x P(x) for p of degree below 19968 (312 words).
void reduce_top_word(uint64_t *p) {
  const uint64_t c = p[kTopWord] >> kTopShift;  // of x^19938 on
  if (c == 0) return;
  p[kTopWord] &= (uint64_t(1) << kTopShift) - 1;
  for (int e : kLowerTerms.exponent) add_shifted(p, e, c);
}

// Four words, in two 128-bit registers on the baseline processor (moved
// by memcpy: no function takes or returns one, whose registers would
// depend on the processor).
typedef uint64_t Words4 __attribute__((vector_size(32)));

// p := p mod x P(x) for p of 2 * 312 words (a product); the result is in
// p[0 .. 311].  Chunks of words from the top down are replaced by their
// sums over the lower terms, then the top bits of word 311.  A chunk's sum
// over one term spans 9 words, written as 12 (the last three add nothing).
// Built twice: for the baseline and, chosen at run time, with AVX2 (about
// 1.6 times as fast).
__attribute__((always_inline)) inline void reduce_product_body(uint64_t *p) {
  static_assert(2 * kPolynomialWords % kChunkWords == 0, "whole chunks");
  constexpr int kSpan = 12;
  for (int low = 2 * kPolynomialWords - kChunkWords; low >= kPolynomialWords; low -= kChunkWords) {
    uint64_t c[kSpan + 1] = {};  // c[j + 1]: word low + j
    uint64_t any = 0;
    for (int j = 0; j < kChunkWords; ++j) {
      c[j + 1] = p[low + j];
      any |= c[j + 1];
      p[low + j] = 0;
    }
    if (any == 0) continue;
    for (int t = 0; t < kModulusTerms - 1; ++t) {
      uint64_t *to = p + low + kTermPlaces.word[t];
      const uint64_t shift = kTermPlaces.shift[t];
      for (int j = 0; j < kSpan; j += 4) {
        Words4 upper, lower, target;
        memcpy(&upper, c + j + 1, sizeof upper);
        memcpy(&lower, c + j, sizeof lower);
        memcpy(&target, to + j, sizeof target);
        target ^= upper << shift | (lower >> 1) >> (63 - shift);
        memcpy(to + j, &target, sizeof target);
      }
    }
  }
  reduce_top_word(p);
}
void reduce_product(uint64_t *p) { reduce_product_body(p); }
__attribute__((target("avx2"))) void reduce_product_avx2(uint64_t *p) { reduce_product_body(p); }
using Reduction = void (*)(uint64_t *p);

Reduction reduction_for_this_processor() {
  using platform::Feature;
  constexpr uint32_t kAvx2 = platform::bit(Feature::avx2) | platform::bit(Feature::os_ymm);
  return (platform::processor_features() & kAvx2) == kAvx2 ? reduce_product_avx2 : reduce_product;
}

// The 32 bits of v at the even positions of the result.
inline uint64_t spread(uint32_t v) {
  uint64_t x = v;
  x = (x | x << 16) & 0x0000FFFF0000FFFFu;
  x = (x | x << 8) & 0x00FF00FF00FF00FFu;
  x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Fu;
  x = (x | x << 2) & 0x3333333333333333u;
  return (x | x << 1) & 0x5555555555555555u;
}

// p := p^2 mod x P(x): over GF(2) squaring spreads the coefficients to the
// even powers.
void square_with(JumpPolynomial &p, Reduction reduce_product) {
  uint64_t wide[2 * kPolynomialWords];
  for (int k = 0; k < kPolynomialWords; ++k) {
    wide[2 * k] = spread(uint32_t(p[k]));
    wide[2 * k + 1] = spread(uint32_t(p[k] >> 32));
  }
  reduce_product(wide);
  memcpy(p, wide, sizeof p);
}

// p := p x mod x P(x).
void times_x(JumpPolynomial &p) {
  for (int k = kPolynomialWords - 1; k > 0; --k) p[k] = p[k] << 1 | p[k - 1] >> 63;
  p[0] <<= 1;
  reduce_top_word(p);
}

// x^e mod x P(x), e = the sum of exponent[k] 2^(64 k) over k < words.
void power_of_x(const uint64_t *exponent, int words, JumpPolynomial &p) {
  memset(p, 0, sizeof p);
  int top = 64 * words - 1;
  while (top >= 0 && ((exponent[top / 64] >> (top % 64)) & 1) == 0) --top;
  if (top < 0) {
    p[0] = 1;
    return;
  }
  auto bit = [exponent](int i) { return int((exponent[i / 64] >> (i % 64)) & 1); };
  // The leading 14 bits are a power below 2^14 < 19938, already reduced.
  int leading = 0, i = top;
  for (; i >= 0 && i > top - 14; --i) leading = 2 * leading + bit(i);
  p[leading / 64] = uint64_t(1) << (leading % 64);
  const Reduction reduction = reduction_for_this_processor();
  for (; i >= 0; --i) {
    square_with(p, reduction);
    if (bit(i)) times_x(p);
  }
}

constexpr int kDigitBits = 6;
constexpr int kDigitSums = 1 << kDigitBits;
constexpr int kDigits = (kModulusDegree + kDigitBits - 1) / kDigitBits;

int digit(const JumpPolynomial &g, int k) {
  const int bit = k * kDigitBits, word = bit / 64, shift = bit % 64;
  uint64_t bits = g[word] >> shift;
  if (shift + kDigitBits > 64 && word + 1 < kPolynomialWords) bits |= g[word + 1] << (64 - shift);
  return int(bits & (kDigitSums - 1));
}

inline void add_words(uint32_t *to, const uint32_t *from) {
  for (int j = 0; j < kWords; ++j) to[j] ^= from[j];
}

}  // namespace

bool jump(uint32_t (&words)[kWords], const JumpPolynomial &g) {
  int top = kDigits - 1;
  while (top > 0 && digit(g, top) == 0) --top;
  // sums[m]: the sum of T^j(words) over the bits j of m.
  auto *sums = static_cast<uint32_t(*)[kWords]>(
      platform::allocate_aligned(sizeof(uint32_t[kDigitSums][kWords]), 64));
  if (sums == nullptr) return false;
  uint32_t first[kWords + kDigitBits - 1];  // windows T^j(words), j < kDigitBits
  memcpy(first, words, sizeof words);
  for (int j = 0; j + 1 < kDigitBits; ++j)
    first[kWords + j] = next_word(first[j], first[j + 1], first[j + kMiddle]);
  memset(sums[0], 0, sizeof sums[0]);
  for (int m = 1; m < kDigitSums; ++m) {
    const int high = 31 - __builtin_clz(unsigned(m));
    memcpy(sums[m], sums[m ^ (1 << high)], sizeof sums[m]);
    add_words(sums[m], first + high);
  }
  // The running window is ring[start .. start + 623]; it moves back to the
  // front when the next digit's words would not fit.
  uint32_t ring[2 * kWords];
  int start = 0;
  memcpy(ring, sums[digit(g, top)], sizeof sums[0]);
  for (int k = top - 1; k >= 0; --k) {
    if (start + kWords + kDigitBits > 2 * kWords) {
      memmove(ring, ring + start, sizeof words);
      start = 0;
    }
    for (int j = 0; j < kDigitBits; ++j, ++start)
      ring[start + kWords] = next_word(ring[start], ring[start + 1], ring[start + kMiddle]);
    if (const int d = digit(g, k)) add_words(ring + start, sums[d]);
  }
  memcpy(words, ring + start, sizeof words);
  platform::release_aligned(sums);
  return true;
}

bool square(JumpPolynomial &p, bool avx2) {
  if (avx2 && reduction_for_this_processor() != reduce_product_avx2) return false;
  square_with(p, avx2 ? reduce_product_avx2 : reduce_product);
  return true;
}

bool jump_by(uint32_t (&words)[kWords], uint64_t distance) {
  if (distance == 0) return true;
  JumpPolynomial g;
  power_of_x(&distance, 1, g);
  return jump(words, g);
}

bool jump_2pow128(uint32_t (&words)[kWords], uint64_t count) {
  if (count == 0) return true;
  if (count == 1) return jump(words, kJump2Pow128);
  const uint64_t exponent[3] = {0, 0, count};  // count 2^128
  JumpPolynomial g;
  power_of_x(exponent, 3, g);
  return jump(words, g);
}

}  // namespace mt19937
}  // namespace kestrel
