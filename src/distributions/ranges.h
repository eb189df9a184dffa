/* SPDX-License-Identifier: Apache-2.0 */
// The candidates of each engine kind for canonical [0, 1) values and for
// integers in [lo, lo + span]: each function calls fill(kernel) once with
// the kernel of uniform_bits.h or bounded.h that the kind and the span call
// for.  Compiled per variant.
#ifndef KESTREL_DISTRIBUTIONS_RANGES_H
#define KESTREL_DISTRIBUTIONS_RANGES_H

#include <stdint.h>

#include "distributions/bounded.h"
#include "distributions/uniform_bits.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

// Kinds whose raw values are uniform 32-bit words, taken as mt19937's are.
inline bool raw_words(int kind) {
  return kind == KESTREL_ENGINE_MT19937 || kind == KESTREL_ENGINE_PHILOX4X32_10;
}

// with_words(kind, f): f(the kind's 32-bit words).
template <class F>
inline void with_words(int kind, F f) {
  if (raw_words(kind)) return f(Mt19937Words{});
  if (kind == KESTREL_ENGINE_MCG59) return f(Mcg59Words{});
  return f(Mcg31Words{});
}

template <class Out, class Fill>
inline void canonical(int kind, Fill fill) {
  if (raw_words(kind)) return fill(Canonical<KESTREL_ENGINE_MT19937, Out>{});
  if (kind == KESTREL_ENGINE_MCG59) return fill(Canonical<KESTREL_ENGINE_MCG59, Out>{});
  return fill(Canonical<KESTREL_ENGINE_RAND0, Out>{});
}

// 32-bit values: 32-bit words.
template <class Fill>
inline void bounded32(int kind, uint32_t lo, uint32_t span, Fill fill) {
  with_words(kind, [&](auto words) {
    using Words = decltype(words);
    if (span == UINT32_MAX) return fill(Offset<Words, uint32_t, uint32_t>(lo));
    return fill(Bounded32<Words, uint32_t>(lo, span + 1));
  });
}

// 64-bit values: 32-bit words for spans below 2^32, else 64-bit ones.
template <class Fill>
inline void bounded64(int kind, uint64_t lo, uint64_t span, Fill fill) {
  with_words(kind, [&](auto words) {
    using Words = decltype(words);
    if (span < UINT32_MAX) return fill(Bounded32<Words, uint64_t>(lo, uint32_t(span + 1)));
    if (span == UINT32_MAX) return fill(Offset<Words, uint32_t, uint64_t>(lo));
    if (span == UINT64_MAX) return fill(Offset<WideWords<Words>, uint64_t, uint64_t>(lo));
    return fill(Bounded64<WideWords<Words>>(lo, span + 1));
  });
}

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_RANGES_H
