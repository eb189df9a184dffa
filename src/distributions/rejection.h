/* SPDX-License-Identifier: Apache-2.0 */
// The frame of the distributions sampled by rejection (gamma, Poisson):
// candidates come from the engine in order, each from the next few raw
// values, and a block of N takes the first N accepted ones.  It draws in
// rounds of at most as many candidates as it still needs (and at most one
// vector of them), so it never draws a candidate past its last value: the
// values of a stream, and where its engine stands after them, do not depend
// on how a request is split into blocks.
#ifndef KESTREL_DISTRIBUTIONS_REJECTION_H
#define KESTREL_DISTRIBUTIONS_REJECTION_H

#include "distributions/distributions.h"
#include "distributions/kernels/elementary.h"
#include "frame/status.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// count (at most 3 vectors' worth) values o + f C(r) of the engine, in
// order, through its blocks of the powers of two that make up count.
inline void draw_doubles(kestrel_engine engine, const EngineMethods &row, int count, F64 o,
                         F64 f, double *out) {
#define KESTREL_DRAW_PIECE_(element, n)                              \
  if (count & n) {                                                   \
    const Block<Element::double_, n> piece = row.double##n(engine, o, f); \
    __builtin_memcpy(out, &piece, n * sizeof(double));               \
    out += n;                                                        \
  }
  static_assert(3 * kDoubleLanes < 64, "a round fits the blocks up to 32");
  KESTREL_DRAW_PIECE_(double, 32)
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
// their values.  per_candidate raw values (1 to 3) make a candidate.
// After kHopelessRejections candidates in a row are rejected (no stream of
// full period does that: each kernel accepts at least a fifth of them; a
// degenerate congruential stream, such as the constant mcg59 stream from
// seed 2^57, can) the rest of the values are 0 and STATUS_UNSUPPORTED is
// reported, as a failed block reports, instead of never returning.
constexpr int kHopelessRejections = 4096;
template <const EngineMethods *Row, class T, int N, class Judge>
__attribute__((always_inline)) inline void take_accepted(kestrel_engine engine,
                                                         int per_candidate, const Judge &judge,
                                                         T (&values)[N]) {
  const EngineMethods &row = row_of<Row>(engine);
  const F64 scale = row.double_scale;
  const F64 o = simd::splat_f64(-1.0), f = simd::add(scale, scale);
  Candidates candidates;
  candidates.lowest = simd::mul(scale, simd::splat_f64(0.5));
  int filled = 0;
  int rejected_run = 0;
  while (filled < N) {
    if (rejected_run >= kHopelessRejections) {
      report(STATUS_UNSUPPORTED);
      while (filled < N) values[filled++] = T(0);
      return;
    }
    const int want = N - filled < kDoubleLanes ? N - filled : kDoubleLanes;
    double raw[3 * kDoubleLanes];
    draw_doubles(engine, row, want * per_candidate, o, f, raw);
    alignas(kVectorBytes) double lanes[3][kDoubleLanes];
    for (int j = 0; j < kDoubleLanes; ++j) {
      for (int i = 0; i < 3; ++i)
        lanes[i][j] = j < want && i < per_candidate ? raw[j * per_candidate + i] : 0.0;
    }
    for (int i = 0; i < 3; ++i) __builtin_memcpy(&candidates.raw[i], lanes[i], sizeof(F64));
    F64 value;
    const VI64 accepted = judge(candidates, value);
    alignas(kVectorBytes) double out[kDoubleLanes];
    alignas(kVectorBytes) int64_t keep[kDoubleLanes];
    __builtin_memcpy(out, &value, sizeof out);
    __builtin_memcpy(keep, &accepted, sizeof keep);
    const int before = filled;
    for (int j = 0; j < want; ++j)
      if (keep[j] != 0) values[filled++] = T(out[j]);
    rejected_run = filled == before ? rejected_run + want : 0;
  }
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
