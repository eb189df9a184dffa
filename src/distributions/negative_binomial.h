/* SPDX-License-Identifier: Apache-2.0 */
// Negative binomial int blocks, the failures before the k-th success of
// trials of probability p, as a gamma-Poisson mixture: each value is a
// Poisson count of mean lambda, lambda a gamma value of shape k and scale
// (1 - p) / p.  Both stages are the kernels of distributions/gamma.h and
// distributions/poisson.h, run value after value: the gamma value's
// candidates first, then the Poisson count's (one uniform below lambda = 10,
// rejection candidates above), so that a value's raw values follow those of
// the value before it and blocks never depend on how a request is split.
// lambda is held at most at the Poisson kernel's largest mean, which the
// domain (distributions/negative_binomial.cpp) leaves out of reach.
//
// Record lanes: those of the gamma record of shape k and scale (1 - p) / p
// (0 for p = 1, which gives 0 always).
#ifndef KESTREL_DISTRIBUTIONS_NEGATIVE_BINOMIAL_H
#define KESTREL_DISTRIBUTIONS_NEGATIVE_BINOMIAL_H

#include "distributions/gamma.h"
#include "distributions/poisson.h"

namespace kestrel {
namespace KESTREL_VARIANT {

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> negative_binomial_block(
    kestrel_engine engine, kestrel_distribution distribution) {
  using Counts = Block<Element::int_, N>;
  alignas(Counts) int32_t counts[sizeof(Counts) / sizeof(int32_t)] = {};
  DistributionRecord poisson;
  poisson.kind = kPoisson;
  for (int i = 0; i < N; ++i) {
    const double lambda =
        first_value<double>(gamma_block<Element::double_, 1, Row>(engine, distribution));
    const RecordLanes lanes = poisson_lanes(lambda < kLargestLambda ? lambda : kLargestLambda);
    poisson.bounded = lanes.bounded;
    poisson.location = lanes.location;
    poisson.spread = lanes.spread;
    poisson.bound = lanes.bound;
    poisson.shape = lanes.shape;
    counts[i] = first_value<int32_t>(
        poisson_block<1, Row>(engine, reinterpret_cast<kestrel_distribution>(&poisson)));
  }
  Counts block;
  __builtin_memcpy(&block, counts, sizeof block);
  return block;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
