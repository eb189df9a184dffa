/* SPDX-License-Identifier: Apache-2.0 */
// Unbiased integers lo + r, r uniform on [0, s), from uniform words
// (uniform_bits.h) by Lemire's multiply-and-reject: r is the high half of
// w s, rejected when its low half is below 2^L mod s (L the word's bits).
// The threshold is computed once per fill, so no candidate divides.
// Candidates in the sense of uniform_bits.h; compiled per variant.
#ifndef KESTREL_DISTRIBUTIONS_BOUNDED_H
#define KESTREL_DISTRIBUTIONS_BOUNDED_H

#include <stdint.h>

#include "distributions/uniform_bits.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

// s below 2^32, 32-bit words.
template <class Words, class Element>
struct Bounded32 : Candidate<typename Words::Raw, Element, Words::kDraws> {
  // More than one candidate in 256 rejected.
  bool often_rejects() const { return threshold >= uint32_t(1) << 24; }
  Element lo;
  uint32_t s;
  uint32_t threshold;
  Bounded32(Element lo_, uint32_t s_)
      : lo(lo_), s(s_), threshold(uint32_t((uint64_t(1) << 32) % s_)) {}
  bool operator()(const typename Words::Raw *raw, Element *out) const {
    uint32_t w;
    const bool accepted = Words::word(raw, &w);
    const uint64_t m = uint64_t(w) * s;
    *out = Element(lo + Element(m >> 32));
    return accepted & (uint32_t(m) >= threshold);
  }
};

// s below 2^64, 64-bit words.
template <class Words>
struct Bounded64 : Candidate<typename Words::Raw, uint64_t, Words::kDraws> {
  bool often_rejects() const { return threshold >= uint64_t(1) << 56; }
  uint64_t lo;
  uint64_t s;
  uint64_t threshold;
  Bounded64(uint64_t lo_, uint64_t s_) : lo(lo_), s(s_), threshold((0 - s_) % s_) {}
  bool operator()(const typename Words::Raw *raw, uint64_t *out) const {
    uint64_t w;
    const bool accepted = Words::word(raw, &w);
    const unsigned __int128 m = (unsigned __int128)w * s;
    *out = lo + uint64_t(m >> 64);
    return accepted & (uint64_t(m) >= threshold);
  }
};

// s = 2^L, L the bits of Word: lo + w.
template <class Words, class Word, class Element>
struct Offset : Candidate<typename Words::Raw, Element, Words::kDraws> {
  Element lo;
  explicit Offset(Element lo_) : lo(lo_) {}
  bool operator()(const typename Words::Raw *raw, Element *out) const {
    Word w;
    const bool accepted = Words::word(raw, &w);
    *out = Element(lo + w);
    return accepted;
  }
};

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_BOUNDED_H
