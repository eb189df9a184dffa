/* SPDX-License-Identifier: Apache-2.0 */
// Fills from candidates (uniform_bits.h): candidate i reads raw values
// i kDraws ... i kDraws + kDraws - 1 of the engine's stream; the accepted
// ones are the values, in order.  A block of C candidates is made from the
// raw blocks of its C kDraws raw values, in registers, and only while at
// least C values are still wanted: no raw value is drawn and left unused,
// so the values, and where the engine stops, are those of a scalar loop
// over the stream, however a request is split.  Compiled per variant.
#ifndef KESTREL_DISTRIBUTIONS_CANDIDATES_H
#define KESTREL_DISTRIBUTIONS_CANDIDATES_H

#include <stddef.h>
#include <stdint.h>

#include "distributions/uniform_bits.h"
#include "frame/status.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace ranges {

// A fill gives up after this many candidates in a row are rejected: every
// kernel here rejects a candidate with probability about 1/2 at most, so a stream
// of full period never does this (probability below 2^-4096).  A degenerate
// congruential stream can (an mcg59 stream from seed 2^57 is constant): the
// fill then reports STATUS_UNSUPPORTED rather than never returning.
constexpr size_t kHopelessRun = 4096;

// Candidates per block of the main loop: 32, or fewer for a kernel that
// rejects often enough that most blocks of 32 would have a rejection.
template <class Kernel>
constexpr int kBlock = Kernel::kOftenRejects ? 8 : 32;

// The next M raw values (M a power of two) into the vectors at `raw`, by
// raw blocks of at most 32: draw.template block<K>() is the engine's next
// raw block of K.
template <int M, class Raw, class Draw, class RawVector>
__attribute__((always_inline)) inline void draw_raw(const Draw &draw, RawVector *raw) {
  constexpr int per_block = M < 32 ? M : 32;
  auto *bytes = reinterpret_cast<unsigned char *>(raw);
#pragma unroll
  for (int b = 0; b < M / per_block; ++b) {
    const auto block = draw.template block<per_block>();
    __builtin_memcpy(bytes + b * per_block * sizeof(Raw), &block, per_block * sizeof(Raw));
  }
}

// A block of C candidates: their accepted values written from `out` on;
// returns how many.
template <int C, class Kernel, class Draw>
__attribute__((always_inline)) inline size_t candidate_block(const Kernel &kernel,
                                                            const Draw &draw,
                                                            unsigned char *out) {
  using Out = typename Kernel::Out;
  constexpr int groups = (C + Kernel::kCandidates - 1) / Kernel::kCandidates;
  typename Kernel::RawVector raw[groups * Kernel::kRawVectors] = {};
  draw_raw<C * Kernel::kDraws, typename Kernel::Raw>(draw, raw);
  typename Kernel::OutVector values[groups * Kernel::kOutVectors];
  uint32_t accepted = 0;
#pragma unroll
  for (int g = 0; g < groups; ++g) {
    accepted |= kernel.group(raw + g * Kernel::kRawVectors, values + g * Kernel::kOutVectors)
                << (g * Kernel::kCandidates);
  }
  accepted &= low_bits(C);
  // Every value is written (at least C are still wanted); a block with a
  // rejection moves its accepted ones down in place.
  __builtin_memcpy(out, values, C * sizeof(Out));
  if (__builtin_expect(accepted == low_bits(C), 1)) return C;
  size_t made = 0;
  for (; accepted != 0; accepted &= accepted - 1, ++made) {
    __builtin_memmove(out + made * sizeof(Out), out + __builtin_ctz(accepted) * sizeof(Out),
                      sizeof(Out));
  }
  return made;
}

// n values of `kernel` into out (any alignment).  Gives up as kHopelessRun
// says.
template <class Kernel, class Draw>
__attribute__((always_inline)) inline void fill_candidates(const Kernel &kernel,
                                                           const Draw &draw, size_t n,
                                                           void *out) {
  constexpr size_t size = sizeof(typename Kernel::Out);
  auto *at = static_cast<unsigned char *>(out);
  size_t rejected_run = 0;
  auto advance = [&](size_t made, size_t candidates) {
    at += made * size;
    n -= made;
    rejected_run = made == 0 ? rejected_run + candidates : 0;
    return rejected_run < kHopelessRun;
  };
  constexpr int block = kBlock<Kernel>;
  while (n >= block) {
    if (!advance(candidate_block<block>(kernel, draw, at), block))
      return report(STATUS_UNSUPPORTED);
  }
  while (n != 0) {
    const size_t candidates = n >= 16 ? 16 : n >= 8 ? 8 : n >= 4 ? 4 : n >= 2 ? 2 : 1;
    size_t made;
    switch (candidates) {
      case 16: made = candidate_block<16>(kernel, draw, at); break;
      case 8: made = candidate_block<8>(kernel, draw, at); break;
      case 4: made = candidate_block<4>(kernel, draw, at); break;
      case 2: made = candidate_block<2>(kernel, draw, at); break;
      default: made = candidate_block<1>(kernel, draw, at); break;
    }
    if (!advance(made, candidates)) return report(STATUS_UNSUPPORTED);
  }
}

}  // namespace ranges
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISTRIBUTIONS_CANDIDATES_H
