/* SPDX-License-Identifier: Apache-2.0 */
// Exactly uniform bits from each engine kind's raw values, and the canonical
// [0, 1) values made of them.  A "candidate" reads a fixed number of
// consecutive raw values (kDraws) and yields one value or is rejected; the
// fill of candidates.h hands out the accepted values in order.  A kernel
// makes a group of consecutive candidates at once, from vectors of raw
// values in the registers that hold a raw block: the group's values as
// vectors and the accepted ones as bits.  Compiled per variant.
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

// The kernels inline into the fill's loop.
#define KESTREL_RANGE_KERNEL __attribute__((always_inline))

constexpr uint64_t kMcg31Span = 2147483646u;  // N = 2^31 - 2 values, 1 ... 2^31 - 2
constexpr uint64_t kMcg31PairSpan = kMcg31Span * kMcg31Span;
// The largest multiples of 2^32, 2^53 and 2^24 below N^2, N^2 and N.
constexpr uint64_t kMcg31PairLimit32 = kMcg31PairSpan >> 32 << 32;
constexpr uint64_t kMcg31PairLimit53 = kMcg31PairSpan >> 53 << 53;
constexpr uint32_t kMcg31Limit24 = uint32_t(kMcg31Span >> 24 << 24);

// The vector of a lane type, and its lanes.
template <class T>
struct VectorOfLanes;
template <>
struct VectorOfLanes<uint32_t> { using type = VU32; };
template <>
struct VectorOfLanes<uint64_t> { using type = VU64; };
template <>
struct VectorOfLanes<float> { using type = VF32; };
template <>
struct VectorOfLanes<double> { using type = VF64; };
template <class T>
using LaneVector = typename VectorOfLanes<T>::type;
template <class T>
constexpr int kLanesOf = kVectorBytes / int(sizeof(T));

// Bits 0 ... n - 1.
constexpr uint32_t low_bits(int n) { return n >= 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1; }

// The accepted lanes of a rejection mask (all ones where rejected) as bits.
inline uint32_t accepted32(VI32 rejected) {
  return ~simd::top_bits32(U32(rejected)) & low_bits(kLanesOf<uint32_t>);
}
inline uint32_t accepted64(VI64 rejected) {
  return ~simd::top_bits64(U64(rejected)) & low_bits(kLanesOf<uint64_t>);
}

// What every candidate kernel declares: its raw values' type, its value
// type, the raw values per candidate, and the shape of a group: the fewest
// candidates whose raw values and values fill whole vectors (the lane
// counts are powers of two).  group(raw, out) makes the kCandidates values
// of kRawVectors raw vectors into kOutVectors vectors and returns the
// accepted ones as bits, candidate j as bit j.
template <class RawValue, class Value, int Draws, bool OftenRejects = false>
struct Candidate {
  static constexpr bool kOftenRejects = OftenRejects;
  using Raw = RawValue;
  using Out = Value;
  using RawVector = LaneVector<Raw>;
  using OutVector = LaneVector<Out>;
  static constexpr int kDraws = Draws;
  static constexpr int kCandidates = kLanesOf<Raw> / Draws > kLanesOf<Out>
                                         ? kLanesOf<Raw> / Draws
                                         : kLanesOf<Out>;
  static constexpr int kRawVectors = kCandidates * Draws / kLanesOf<Raw>;
  static constexpr int kOutVectors = kCandidates / kLanesOf<Out>;
  static_assert(kRawVectors * kLanesOf<Raw> == kCandidates * Draws, "whole raw vectors");
};

// Uniform 32-bit words, as vectors and one at a time (for the 64-bit
// words of WideWords).  kLaneBits: 32, the words in the 32-bit lanes of
// the raw vector; 64, raw vector k's words in the low halves of the 64-bit
// lanes of a word vector k (the high halves anything), with its rejections.
struct Mt19937Words {
  using Raw = uint32_t;
  static constexpr int kDraws = 1;
  static constexpr int kLaneBits = 32;
  static VU32 words(VU32 raw, VI32 &rejected) {
    rejected = VI32{};
    return raw;
  }
  static bool word(const Raw *raw, uint32_t *w) {
    *w = raw[0];
    return true;
  }
};
struct Mcg59Words {
  using Raw = uint64_t;
  static constexpr int kDraws = 1;
  static constexpr int kLaneBits = 64;
  static VU64 words(VU64 raw, VI64 &rejected) {
    rejected = VI64{};
    return raw >> 27;
  }
  static bool word(const Raw *raw, uint32_t *w) {
    *w = uint32_t(raw[0] >> 27);
    return true;
  }
};
// Two raw values of a 31-bit kind as one value uniform on [0, N^2): in
// each 64-bit lane of a vector of words, (x0 - 1) N + x1 - 1.
inline VU64 mcg31_pairs(VU32 raw) {
  const VU64 pairs = (VU64)raw;
  return (VU64)simd::multiply_low_halves(U64(pairs), U64(VU64{} + kMcg31Span)) + (pairs >> 32) -
         (kMcg31Span + 1);
}
inline uint64_t mcg31_pair(const uint32_t *raw) {
  return uint64_t(raw[0] - 1) * kMcg31Span + (raw[1] - 1);
}
struct Mcg31Words {
  using Raw = uint32_t;
  static constexpr int kDraws = 2;
  static constexpr int kLaneBits = 64;
  static VU64 words(VU32 raw, VI64 &rejected) {
    const VU64 v = mcg31_pairs(raw);
    rejected = (VI64)v >= VI64{} + int64_t(kMcg31PairLimit32);
    return v;
  }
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

// A kernel of one candidate at a time, Scalar::value(raw, &out) (false:
// rejected), made into groups.
template <class Scalar>
struct PerCandidate : Scalar {
  using typename Scalar::Out;
  using typename Scalar::Raw;
  using Scalar::Scalar;
  KESTREL_RANGE_KERNEL uint32_t group(const typename Scalar::RawVector *raw,
                 typename Scalar::OutVector *out) const {
    Raw raw_values[Scalar::kCandidates * Scalar::kDraws];
    Out values[Scalar::kCandidates];
    __builtin_memcpy(raw_values, raw, sizeof raw_values);
    uint32_t accepted = 0;
    for (int j = 0; j < Scalar::kCandidates; ++j)
      accepted |= uint32_t(this->value(raw_values + j * Scalar::kDraws, values + j)) << j;
    __builtin_memcpy(out, values, sizeof values);
    return accepted;
  }
};

// k 2^-53 for k = high 2^L + low (low < 2^L <= 2^52), exactly: 2^(L-1) +
// high 2^(L-53) and 2^-1 + low 2^-53 are the doubles of those bit fields,
// the first less 2^(L-1) + 2^-1 is exact, and so is the sum (k 2^-53 is a
// double): no rounding, in any rounding mode.
template <int L>
inline VF64 canonical53(VU64 high, VU64 low) {
  constexpr uint64_t high_exponent = uint64_t(1023 + L - 1) << 52;
  constexpr uint64_t half = uint64_t(1023 - 1) << 52;
  constexpr double offset = double(uint64_t(1) << (L - 1)) + 0.5;
  return ((VF64)(high | high_exponent) - offset) + (VF64)(low | half);
}
// k 2^-24 for k < 2^24, exactly.
inline VF32 canonical24(VU32 k) { return __builtin_convertvector((VI32)k, VF32) * 0x1p-24f; }

// Canonical values: k 2^-24 (float) or k 2^-53 (double), k uniform below
// 2^24 or 2^53; never 1.
template <class Words, class Out>
struct Canonical;

// numpy's random() over MT19937: (a >> 5) 2^26 + (b >> 6), and (w >> 8).
template <>
struct Canonical<Mt19937Words, double> : Candidate<uint32_t, double, 2> {
  KESTREL_RANGE_KERNEL uint32_t group(const VU32 *raw, VF64 *out) const {
    const VU64 pairs = (VU64)raw[0];  // a in the low half, b in the high one
    out[0] = canonical53<26>((pairs << 32) >> 37, pairs >> 38);
    return low_bits(kCandidates);
  }
};
template <>
struct Canonical<Mt19937Words, float> : Candidate<uint32_t, float, 1> {
  KESTREL_RANGE_KERNEL uint32_t group(const VU32 *raw, VF32 *out) const {
    out[0] = canonical24(raw[0] >> 8);
    return low_bits(kCandidates);
  }
};
// x >> 6 and x >> 35.
template <>
struct Canonical<Mcg59Words, double> : Candidate<uint64_t, double, 1> {
  KESTREL_RANGE_KERNEL uint32_t group(const VU64 *raw, VF64 *out) const {
    out[0] = canonical53<32>(raw[0] >> 38, (raw[0] >> 6) & 0xffffffffu);
    return low_bits(kCandidates);
  }
};
template <>
struct Canonical<Mcg59Words, float> : Candidate<uint64_t, float, 1> {
  KESTREL_RANGE_KERNEL uint32_t group(const VU64 *raw, VF32 *out) const {
    out[0] = canonical24((VU32)simd::pack_low32(U64(raw[0] >> 35), U64(raw[1] >> 35)));
    return low_bits(kCandidates);
  }
};
// The 31-bit kinds: doubles from two values, floats from one.
template <>
struct Canonical<Mcg31Words, double> : Candidate<uint32_t, double, 2> {
  KESTREL_RANGE_KERNEL uint32_t group(const VU32 *raw, VF64 *out) const {
    const VU64 v = mcg31_pairs(raw[0]);
    out[0] = canonical53<32>((v >> 32) & 0x1fffffu, v & 0xffffffffu);
    return accepted64((VI64)v >= VI64{} + int64_t(kMcg31PairLimit53));
  }
};
template <>
struct Canonical<Mcg31Words, float> : Candidate<uint32_t, float, 1, true> {
  KESTREL_RANGE_KERNEL uint32_t group(const VU32 *raw, VF32 *out) const {
    const VU32 d = raw[0] - 1;
    out[0] = canonical24(d & 0xffffffu);
    return accepted32((VI32)d >= VI32{} + int32_t(kMcg31Limit24));
  }
};

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_UNIFORM_BITS_H
