/* SPDX-License-Identifier: Apache-2.0 */
// Unbiased integers lo + r, r uniform on [0, s), from uniform words
// (uniform_bits.h) by Lemire's multiply-and-reject: r is the high half of
// w s, rejected when its low half is below 2^L mod s (L the word's bits).
// The threshold is computed once per fill, so no candidate divides.
// Candidate kernels in the sense of uniform_bits.h; compiled per variant.
#ifndef KESTREL_DISTRIBUTIONS_BOUNDED_H
#define KESTREL_DISTRIBUTIONS_BOUNDED_H

#include <stdint.h>

#include "distributions/uniform_bits.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

// s below 2^32 from 32-bit words, or s = 2^32 (Full: r = w), into 32-bit
// or 64-bit elements.
template <class Words, class Element, bool Full = false>
struct Bounded32 : Candidate<typename Words::Raw, Element, Words::kDraws> {
  using Base = Candidate<typename Words::Raw, Element, Words::kDraws>;
  Element lo;
  uint32_t threshold;
  VU64 factor;  // s in every 64-bit lane
  explicit Bounded32(Element lo_, uint32_t s = 0)
      : lo(lo_), threshold(Full ? 0 : uint32_t((uint64_t(1) << 32) % s)), factor(VU64{} + s) {}

  // r of the words in the low halves of 64-bit lanes, and the rejections
  // of the word and of the multiply.
  VU64 lemire(VU64 words, VI64 &rejected) const {
    if constexpr (Full) return words & 0xffffffffu;
    const VU64 m = (VU64)simd::multiply_low_halves(U64(words), U64(factor));
    rejected |= (VI64)(m & 0xffffffffu) < VI64{} + int64_t(threshold);
    return m >> 32;
  }
  VU64 lemire_of(typename Base::RawVector raw, VI64 &rejected) const {
    const VU64 words = Words::words(raw, rejected);
    return lemire(words, rejected);
  }

  KESTREL_RANGE_KERNEL uint32_t group(const typename Base::RawVector *raw, typename Base::OutVector *out) const {
    if constexpr (Words::kLaneBits == 64) {
      VI64 rejected;
      const VU64 r = lemire_of(raw[0], rejected);
      if constexpr (sizeof(Element) == 8) {
        out[0] = lo + r;
        return accepted64(rejected);
      } else {
        VI64 rejected_high;
        const VU64 r_high = lemire_of(raw[1], rejected_high);
        out[0] = lo + (VU32)simd::pack_low32(U64(r), U64(r_high));
        return accepted64(rejected) | accepted64(rejected_high) << kLanesOf<uint64_t>;
      }
    } else {
      // Words in 32-bit lanes: the even and the odd words' products, their
      // high halves put back in order (and widened for 64-bit elements).
      VI32 none;
      const VU32 words = Words::words(raw[0], none);
      VU32 r = words;
      uint32_t accepted = low_bits(kLanesOf<uint32_t>);
      if constexpr (!Full) {
        const VU64 even = (VU64)simd::multiply_low_halves(U64(words), U64(factor));
        const VU64 odd = (VU64)simd::multiply_low_halves(U64((VU64)words >> 32), U64(factor));
        r = (VU32)((even >> 32) | (odd & 0xffffffff00000000u));
        accepted = accepted32((VI32)((VU32)((even & 0xffffffffu) | (odd << 32)) < threshold));
      }
      if constexpr (sizeof(Element) == 8) {
        out[0] = lo + (VU64)simd::widen_low_u32(U32(r));
        out[1] = lo + (VU64)simd::widen_high_u32(U32(r));
      } else {
        out[0] = lo + r;
      }
      return accepted;
    }
  }
};

// s below 2^64 from 64-bit words, one candidate at a time.
template <class Words>
struct Bounded64Value : Candidate<typename Words::Raw, uint64_t, Words::kDraws> {
  uint64_t lo;
  uint64_t s;
  uint64_t threshold;
  Bounded64Value(uint64_t lo_, uint64_t s_) : lo(lo_), s(s_), threshold((0 - s_) % s_) {}
  bool value(const typename Words::Raw *raw, uint64_t *out) const {
    uint64_t w;
    const bool accepted = Words::word(raw, &w);
    const unsigned __int128 m = (unsigned __int128)w * s;
    *out = lo + uint64_t(m >> 64);
    return accepted & (uint64_t(m) >= threshold);
  }
};
template <class Words>
using Bounded64 = PerCandidate<Bounded64Value<Words>>;

// s = 2^64: lo + w.
template <class Words>
struct Offset64Value : Candidate<typename Words::Raw, uint64_t, Words::kDraws> {
  uint64_t lo;
  explicit Offset64Value(uint64_t lo_) : lo(lo_) {}
  bool value(const typename Words::Raw *raw, uint64_t *out) const {
    uint64_t w;
    const bool accepted = Words::word(raw, &w);
    *out = lo + w;
    return accepted;
  }
};
template <class Words>
using Offset64 = PerCandidate<Offset64Value<Words>>;

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_BOUNDED_H
