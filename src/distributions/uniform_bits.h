/* SPDX-License-Identifier: Apache-2.0 */
// Exactly uniform bits from each engine kind's raw values, and the canonical
// [0, 1) values made of them.  A "candidate" reads a fixed number of
// consecutive raw values (kDraws) and yields one value or is rejected; the
// fills of candidates.h hand out the accepted values in order.  Scalar code
// that each variant's compiler vectorises; compiled per variant.
//
// Bits per kind (docs/distributions.md):
//  - mt19937 and philox4x32_10: their 32-bit words;
//  - mcg59: the top bits of the 59-bit value x (x mod 4 never changes, so
//    the top 57 bits are exactly uniform over the period; the low ones have
//    short periods and are never used);
//  - rand0, rand, mcg31m1: d = x - 1, uniform on [0, N), N = 2^31 - 2.  B
//    bits from k values: v = d1 N^(k-1) + ... + dk, rejected when
//    v >= floor(N^k / 2^B) 2^B, else v mod 2^B.
#ifndef KESTREL_DISTRIBUTIONS_UNIFORM_BITS_H
#define KESTREL_DISTRIBUTIONS_UNIFORM_BITS_H

#include <stdint.h>

#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

constexpr uint64_t kMcg31Span = 2147483646u;  // N = 2^31 - 2 values, 1 ... 2^31 - 2
constexpr uint64_t kMcg31PairSpan = kMcg31Span * kMcg31Span;
// The largest multiples of 2^32, 2^53 and 2^24 below N^2, N^2 and N.
constexpr uint64_t kMcg31PairLimit32 = kMcg31PairSpan >> 32 << 32;
constexpr uint64_t kMcg31PairLimit53 = kMcg31PairSpan >> 53 << 53;
constexpr uint32_t kMcg31Limit24 = uint32_t(kMcg31Span >> 24 << 24);

// Two raw values of a 31-bit kind as one value uniform on [0, N^2).
inline uint64_t mcg31_pair(const uint32_t *raw) {
  return uint64_t(raw[0] - 1) * kMcg31Span + (raw[1] - 1);
}

// Uniform 32-bit words: Raw, the raw values per word, and the word (false:
// rejected).
struct Mt19937Words {
  using Raw = uint32_t;
  static constexpr int kDraws = 1;
  static bool word(const Raw *raw, uint32_t *w) {
    *w = raw[0];
    return true;
  }
};
struct Mcg59Words {
  using Raw = uint64_t;
  static constexpr int kDraws = 1;
  static bool word(const Raw *raw, uint32_t *w) {
    *w = uint32_t(raw[0] >> 27);
    return true;
  }
};
struct Mcg31Words {
  using Raw = uint32_t;
  static constexpr int kDraws = 2;
  static bool word(const Raw *raw, uint32_t *w) {
    const uint64_t v = mcg31_pair(raw);
    *w = uint32_t(v);
    return v < kMcg31PairLimit32;
  }
};

// Uniform 64-bit words: two 32-bit words, the first the high half.
template <class Words>
struct WideWords {
  using Raw = typename Words::Raw;
  static constexpr int kDraws = 2 * Words::kDraws;
  static bool word(const Raw *raw, uint64_t *w) {
    uint32_t high, low;
    // Both halves read, whichever is rejected: no branch.
    const bool high_accepted = Words::word(raw, &high);
    const bool low_accepted = Words::word(raw + Words::kDraws, &low);
    *w = uint64_t(high) << 32 | low;
    return high_accepted && low_accepted;
  }
};

// An integer below 2^53 as a double, exactly, in 64-bit lanes: each 32-bit
// half ORed into the significand of 2^52 and 2^84, those subtracted, and the
// two exact parts added (no conversion instruction, no narrowing).
inline double from_bits(uint64_t bits) {
  double value;
  __builtin_memcpy(&value, &bits, sizeof value);
  return value;
}
inline double exact_double(uint64_t v) {
  const double low = from_bits(0x4330000000000000u | (v & 0xffffffffu)) - 0x1p52;
  const double high = from_bits(0x4530000000000000u | (v >> 32)) - 0x1p84;
  return high + low;
}

// What every candidate kernel declares: its raw values' type, its value
// type, the raw values per candidate, and whether it rejects often enough
// that a first pass assuming no rejection does not pay.
template <class RawValue, class Value, int Draws, bool OftenRejects = false>
struct Candidate {
  using Raw = RawValue;
  using Out = Value;
  static constexpr int kDraws = Draws;
  static constexpr bool often_rejects() { return OftenRejects; }
};

// Canonical values: k 2^-24 (float) or k 2^-53 (double), k uniform below
// 2^24 or 2^53; never 1.
template <int Kind, class Out>
struct Canonical;

// numpy's random() over MT19937: (a >> 5) 2^26 + (b >> 6), and (w >> 8).
template <>
struct Canonical<KESTREL_ENGINE_MT19937, double> : Candidate<uint32_t, double, 2> {
  bool operator()(const Raw *raw, double *out) const {
    *out = (double(int32_t(raw[0] >> 5)) * 0x1p26 + double(int32_t(raw[1] >> 6))) * 0x1p-53;
    return true;
  }
};
template <>
struct Canonical<KESTREL_ENGINE_MT19937, float> : Candidate<uint32_t, float, 1> {
  bool operator()(const Raw *raw, float *out) const {
    *out = float(int32_t(raw[0] >> 8)) * 0x1p-24f;
    return true;
  }
};
template <>
struct Canonical<KESTREL_ENGINE_MCG59, double> : Candidate<uint64_t, double, 1> {
  bool operator()(const Raw *raw, double *out) const {
    *out = exact_double(raw[0] >> 6) * 0x1p-53;
    return true;
  }
};
template <>
struct Canonical<KESTREL_ENGINE_MCG59, float> : Candidate<uint64_t, float, 1> {
  bool operator()(const Raw *raw, float *out) const {
    *out = float(int32_t(uint32_t(raw[0] >> 35))) * 0x1p-24f;
    return true;
  }
};
// The 31-bit kinds (rand0 stands for all three).
template <>
struct Canonical<KESTREL_ENGINE_RAND0, double> : Candidate<uint32_t, double, 2, true> {
  bool operator()(const Raw *raw, double *out) const {
    const uint64_t v = mcg31_pair(raw);
    *out = exact_double(v & ((uint64_t(1) << 53) - 1)) * 0x1p-53;
    return v < kMcg31PairLimit53;
  }
};
template <>
struct Canonical<KESTREL_ENGINE_RAND0, float> : Candidate<uint32_t, float, 1, true> {
  bool operator()(const Raw *raw, float *out) const {
    const uint32_t d = raw[0] - 1;
    *out = float(int32_t(d & 0xffffff)) * 0x1p-24f;
    return d < kMcg31Limit24;
  }
};

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_UNIFORM_BITS_H
