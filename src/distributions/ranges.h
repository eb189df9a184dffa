/* SPDX-License-Identifier: Apache-2.0 */
// The candidates of each engine kind for canonical [0, 1) values and for
// integers in [lo, lo + span]: each function calls fill(kernel) once with
// the kernel of uniform_bits.h or bounded.h that the kind (known when
// compiling) and the span call for.  Compiled per variant.
#ifndef KESTREL_DISTRIBUTIONS_RANGES_H
#define KESTREL_DISTRIBUTIONS_RANGES_H

#include <stdint.h>

#include "distributions/bounded.h"
#include "distributions/uniform_bits.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

// The 32-bit words of each kind: mt19937's and philox4x32_10's raw values
// are uniform words, mcg59 and the 31-bit kinds make them.
template <int Kind>
struct WordsOfKind { using type = Mcg31Words; };
template <>
struct WordsOfKind<KESTREL_ENGINE_MT19937> { using type = Mt19937Words; };
template <>
struct WordsOfKind<KESTREL_ENGINE_PHILOX4X32_10> { using type = Mt19937Words; };
template <>
struct WordsOfKind<KESTREL_ENGINE_MCG59> { using type = Mcg59Words; };
template <int Kind>
using WordsOf = typename WordsOfKind<Kind>::type;

template <int Kind, class Out, class Fill>
inline void canonical(Fill fill) {
  return fill(Canonical<WordsOf<Kind>, Out>{});
}

// 32-bit values: 32-bit words.
template <int Kind, class Fill>
inline void bounded32(uint32_t lo, uint32_t span, Fill fill) {
  using Words = WordsOf<Kind>;
  if (span == UINT32_MAX) return fill(Bounded32<Words, uint32_t, true>(lo));
  return fill(Bounded32<Words, uint32_t>(lo, span + 1));
}

// 64-bit values: 32-bit words for spans below 2^32, else 64-bit ones.
template <int Kind, class Fill>
inline void bounded64(uint64_t lo, uint64_t span, Fill fill) {
  using Words = WordsOf<Kind>;
  if (span < UINT32_MAX) return fill(Bounded32<Words, uint64_t>(lo, uint32_t(span + 1)));
  if (span == UINT32_MAX) return fill(Bounded32<Words, uint64_t, true>(lo));
  if (span == UINT64_MAX) return fill(Offset64<WideWords<Words>>(lo));
  return fill(Bounded64<WideWords<Words>>(lo, span + 1));
}

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_RANGES_H
