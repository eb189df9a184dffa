/* SPDX-License-Identifier: Apache-2.0 */
// The frame of the distributions sampled by rejection (gamma, Poisson):
// candidates come from the engine in order, each from the next few raw
// values, and a block of N takes the first N accepted ones.  It draws in
// rounds of at most as many candidates as it still needs (and at most 32),
// so it never draws a candidate past its last value: the
// values of a stream, and where its engine stands after them, do not depend
// on how a request is split into blocks.
#ifndef KESTREL_DISTRIBUTIONS_REJECTION_H
#define KESTREL_DISTRIBUTIONS_REJECTION_H

#include "distributions/distributions.h"
#include "distributions/kernels/elementary.h"
#include "frame/status.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// count values o + f C(r) of the engine, in order, through its blocks of 32
// and of the powers of two that make up the rest.
inline void draw_doubles(kestrel_engine engine, const EngineMethods &row, int count, F64 o,
                         F64 f, double *out) {
  for (; count >= 32; count -= 32, out += 32) {
    const Block<Element::double_, 32> piece = row.double32(engine, o, f);
    __builtin_memcpy(out, &piece, sizeof piece);
  }
#define KESTREL_DRAW_PIECE_(element, n)                              \
  if (count & n) {                                                   \
    const Block<Element::double_, n> piece = row.double##n(engine, o, f); \
    __builtin_memcpy(out, &piece, n * sizeof(double));               \
    out += n;                                                        \
  }
  KESTREL_DRAW_PIECE_(double, 16)
  KESTREL_DRAW_PIECE_(double, 8)
  KESTREL_DRAW_PIECE_(double, 4)
  KESTREL_DRAW_PIECE_(double, 2)
  KESTREL_DRAW_PIECE_(double, 1)
#undef KESTREL_DRAW_PIECE_
}

template <Element E>
struct ScalarOf;
template <>
struct ScalarOf<Element::float_> { using type = float; };
template <>
struct ScalarOf<Element::double_> { using type = double; };

// A candidate's raw values as x = -1 + 2 scale r, as the normal kind draws
// them: raw[i] holds in lane j the i-th of candidate j's; uniform(x) is
// (x + 1) / 2 kept inside (0, 1).
struct Candidates {
  F64 raw[3];
  F64 lowest;
  F64 uniform(F64 x) const {
    const F64 half = simd::splat_f64(0.5);
    return simd::min(simd::max(simd::scale_add(x, half, half), lowest),
                     simd::splat_f64(0x1.fffffffffffffp-1));
  }
};

// values[0 .. N-1] from the first N candidates that judge accepts:
// judge(candidates, value) returns all ones in the lanes it accepts and sets
// their values.  PerCandidate raw values (1 to 3) make a candidate.
// After kHopelessRejections candidates in a row are rejected (no stream of
// full period does that: each kernel accepts at least a fifth of them; a
// degenerate congruential stream, such as the constant mcg59 stream from
// seed 2^57, can) the rest of the values are 0 and STATUS_UNSUPPORTED is
// reported, as a failed block reports, instead of never returning.
constexpr int kHopelessRejections = 4096;
// The most candidates a round draws: a block of 32 in one round where all
// are accepted.
constexpr int kRoundCandidates = 32;
// values has a round's slack past its N: the accepted values are kept
// without a branch on the judgement.
template <const EngineMethods *Row, int PerCandidate, int N, class T, class Judge>
__attribute__((always_inline)) inline void take_accepted(kestrel_engine engine,
                                                         const Judge &judge,
                                                         T (&values)[N + kRoundCandidates]) {
  static_assert(PerCandidate >= 1 && PerCandidate <= 3, "1 to 3 raw values a candidate");
  const EngineMethods &row = row_of<Row>(engine);
  const F64 scale = row.double_scale;
  const F64 o = simd::splat_f64(-1.0), f = simd::add(scale, scale);
  Candidates candidates;
  candidates.raw[2] = simd::splat_f64(0.0);
  candidates.lowest = simd::mul(scale, simd::splat_f64(0.5));
  // The lanes past a round's last candidate read raw values of this block
  // (or 0): numbers the kernels take without raising a flag, never kept.
  double raw[PerCandidate * kRoundCandidates] = {};
  int filled = 0;
  int rejected_run = 0;
  while (filled < N) {
    if (rejected_run >= kHopelessRejections) {
      report(STATUS_UNSUPPORTED);
      while (filled < N) values[filled++] = T(0);
      return;
    }
    const int needed = N - filled;
    const int want = needed < kRoundCandidates ? needed : kRoundCandidates;
    draw_doubles(engine, row, want * PerCandidate, o, f, raw);
    // Every vector of the round judged before any is kept: their chains
    // are independent, so the processor overlaps them.
    const int vectors = (want + kDoubleLanes - 1) / kDoubleLanes;
    alignas(kVectorBytes) double out[kRoundCandidates];
    alignas(kVectorBytes) int64_t keep[kRoundCandidates];
    for (int v = 0; v < vectors; ++v) {
      for (int i = 0; i < PerCandidate; ++i)
        for (int j = 0; j < kDoubleLanes; ++j)
          candidates.raw[i][j] = raw[(v * kDoubleLanes + j) * PerCandidate + i];
      F64 value;
      const VI64 accepted = judge(candidates, value);
      __builtin_memcpy(out + v * kDoubleLanes, &value, sizeof value);
      __builtin_memcpy(keep + v * kDoubleLanes, &accepted, sizeof accepted);
    }
    // Every candidate written at the next free place, which moves on past
    // the accepted ones: they stay in their order.
    const int before = filled;
    for (int j = 0; j < want; ++j) {
      values[filled] = T(out[j]);
      filled += int(keep[j] & 1);
    }
    rejected_run = filled == before ? rejected_run + want : 0;
  }
}

// The block of the first N candidates that judge accepts, PerCandidate raw
// values a candidate (see take_accepted).
template <Element E, int N, const EngineMethods *Row, int PerCandidate, class Judge>
__attribute__((always_inline)) inline Block<E, N> accepted_block(kestrel_engine engine,
                                                                  const Judge &judge) {
  using T = typename ScalarOf<E>::type;
  T values[N + kRoundCandidates];
  take_accepted<Row, PerCandidate, N>(engine, judge, values);
  Block<E, N> block;
  __builtin_memcpy(&block, values, sizeof block);
  return block;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
