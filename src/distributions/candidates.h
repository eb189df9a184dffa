/* SPDX-License-Identifier: Apache-2.0 */
// Fills from candidates (uniform_bits.h): candidate i reads raw values
// i kDraws ... i kDraws + kDraws - 1 of the engine's stream; the accepted
// ones are the values, in order.  Each round draws exactly the raw values of
// as many candidates as values are still wanted, so no raw value is drawn
// and left unused: the values, and where the engine stops, are those of a
// scalar loop over the stream, however a request is split.  Compiled per
// variant.
#ifndef KESTREL_DISTRIBUTIONS_CANDIDATES_H
#define KESTREL_DISTRIBUTIONS_CANDIDATES_H

#include <stddef.h>
#include <stdint.h>

#include "frame/status.h"
#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

// Candidates per round: their raw values stay in the first-level cache.
constexpr size_t kRound = 512;

// A fill gives up after this many candidates in a row are rejected: every
// kernel here rejects a candidate with probability about 1/2 at most, so a stream
// of full period never does this (probability below 2^-4096).  A degenerate
// congruential stream can (an mcg59 stream from seed 2^57 is constant): the
// fill then reports STATUS_UNSUPPORTED rather than never returning.
constexpr size_t kHopelessRun = 4096;

// Candidates per group: a group's values are made as vectors and written
// as they come; a group with a rejected candidate is made again one by one
// and packed.
constexpr size_t kGroup = 16;

// m candidates from raw into out (room for m); returns the accepted count.
template <class Kernel>
inline size_t accept_by_groups(const Kernel &kernel, const typename Kernel::Raw *raw, size_t m,
                               typename Kernel::Out *out) {
  constexpr int k = Kernel::kDraws;
  size_t made = 0;
  size_t i = 0;
  auto pack = [&](size_t end) {
    typename Kernel::Out value;
    for (; i < end; ++i) {
      const bool accepted = kernel(raw + i * k, &value);
      out[made] = value;
      made += accepted;
    }
  };
  while (i + kGroup <= m) {
    bool all = true;
    for (size_t j = 0; j < kGroup; ++j) all &= kernel(raw + (i + j) * k, out + made + j);
    if (all) {
      made += kGroup;
      i += kGroup;
    } else {
      pack(i + kGroup);
    }
  }
  pack(m);
  return made;
}

// The same, first assuming that no candidate is rejected (a single pass
// that writes every value), unless the kernel rejects often.
template <class Kernel>
inline size_t accept(const Kernel &kernel, const typename Kernel::Raw *raw, size_t m,
                     typename Kernel::Out *out) {
  if (!kernel.often_rejects()) {
    bool all = true;
    for (size_t i = 0; i < m; ++i) all &= kernel(raw + i * Kernel::kDraws, out + i);
    if (all) return m;
  }
  return accept_by_groups(kernel, raw, m, out);
}

// n values of `kernel` into out (any alignment); draw(count, raw) puts the
// engine's next count raw values into raw.  Gives up as kHopelessRun says.
template <class Kernel, class Draw>
inline void fill_candidates(const Kernel &kernel, Draw draw, size_t n,
                            typename Kernel::Out *out) {
  using Out = typename Kernel::Out;
  alignas(64) typename Kernel::Raw raw[kRound * Kernel::kDraws];
  alignas(64) Out staged[kRound];
  const bool aligned = reinterpret_cast<uintptr_t>(out) % alignof(Out) == 0;
  size_t rejected_run = 0;
  while (n != 0) {
    const size_t m = n < kRound ? n : kRound;
    draw(m * Kernel::kDraws, raw);
    Out *target = aligned ? out : staged;
    const size_t made = accept(kernel, raw, m, target);
    if (!aligned) __builtin_memcpy(out, staged, made * sizeof(Out));
    out += made;
    n -= made;
    rejected_run = made == 0 ? rejected_run + m : 0;
    if (rejected_run >= kHopelessRun) return report(STATUS_UNSUPPORTED);
  }
}

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_CANDIDATES_H
