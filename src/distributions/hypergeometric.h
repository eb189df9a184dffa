/* SPDX-License-Identifier: Apache-2.0 */
// Hypergeometric int blocks: the good items among `sample` drawn without
// replacement from `good` good and `bad` bad ones.  The draw is reduced to
// the smaller of sample and its complement (m) from a population whose good
// items are the smaller class (g of them, b the other), and the count is
// mapped back: m - k where the classes were swapped, then good - k where the
// complement was drawn.  Below a mean of m g / (g + b) = 10, inversion: one
// uniform u per value (as the open uniform kind makes it), the count the
// number of k with F(k) < u, F the CDF as a running sum in double of the
// terms (the first P(0), each next one times (g - k + 1)(m - k + 1) /
// (k (b - m + k))), at most min(m, g) of them.  From there, Stadlober's
// ratio-of-uniforms method (HRUA) with its two exact squeezes, candidates of
// 2 raw values through distributions/rejection.h, log k! as for Poisson; no
// candidate beyond min(m, g) is cut off before its test.
//
// Record lanes (double): location m, spread g, bound b, shape P(0);
// bounded: 1 for the rejection, + 2 where the classes were swapped, + 4
// where the complement is drawn.
#ifndef KESTREL_DISTRIBUTIONS_HYPERGEOMETRIC_H
#define KESTREL_DISTRIBUTIONS_HYPERGEOMETRIC_H

#include "distributions/bernoulli.h"
#include "distributions/poisson.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Inversion below this mean, rejection from it on.
constexpr double kHypergeometricRejectionFrom = 10;

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> hypergeometric_block(
    kestrel_engine engine, kestrel_distribution distribution) {
  const DistributionRecord &rec = *as_record(distribution);
  const double m = first_value<double>(rec.location), g = first_value<double>(rec.spread),
               b = first_value<double>(rec.bound);
  const F64 sample = rec.location, fewer = rec.spread, more = rec.bound;
  const bool swapped = (rec.bounded & 2) != 0, complemented = (rec.bounded & 4) != 0;
  const F64 good = swapped ? more : fewer;
  auto restore = [&](F64 k) {
    if (swapped) k = simd::sub(sample, k);
    if (complemented) k = simd::sub(good, k);
    return k;
  };
  if ((rec.bounded & 1) == 0) {
    Block<Element::double_, N> u = open_uniform_doubles<N, Row>(engine);
    count_below_running_sums(u, first_value<double>(rec.shape), int(m < g ? m : g),
                             [m, g, b](int k) { return (g - k + 1) * (m - k + 1) / (k * (b - m + k)); });
#pragma unroll
    for (int k = 0; k < kVectorsPerBlock<decltype(u), F64>; ++k)
      put_vector(u, k, restore(get_vector<F64>(u, k)));
    return floors_of<N>(u);
  }
  const double total = g + b;
  const double mean = m * g / total;
  const double variance = (total - m) * m * (g / total) * (b / total) / (total - 1);
  const double c = __builtin_sqrt(variance + 0.5);
  const F64 centre = simd::splat_f64(mean + 0.5);
  // 2 sqrt(2 / e) and 3 - 2 sqrt(3 / e): the hat's width.
  const F64 width = simd::splat_f64(1.7155277699214135 * c + 0.8989161620588988);
  const F64 mode = simd::splat_f64(__builtin_floor((m + 1) * (g + 1) / (total + 2)));
  const F64 limit = simd::splat_f64((m < g ? m : g) + 1);
  const F64 zero = simd::splat_f64(0.0), one = simd::splat_f64(1.0), half = simd::splat_f64(0.5);
  const F64 back = simd::sub(more, sample);  // b - m
  // log of the term k, but for the terms' common factor.
  auto log_term = [&](F64 k) {
    return simd::add(simd::add(log_factorial(k), log_factorial(simd::sub(fewer, k))),
                     simd::add(log_factorial(simd::sub(sample, k)),
                               log_factorial(simd::add(back, k))));
  };
  const F64 log_mode = log_term(mode);
  auto judge = [&](const Candidates &candidates, F64 &value) {
    const F64 u = candidates.uniform(candidates.raw[0]);
    const F64 v = candidates.uniform(candidates.raw[1]);
    const F64 x = simd::add(centre, simd::div(simd::mul(width, simd::sub(v, half)), u));
    const VI64 inside = (VI64)(x >= zero) & (VI64)(x < limit);
    const F64 k = floor_of(simd::min(simd::max(x, zero), simd::sub(limit, one)));
    value = restore(k);
    const F64 t = simd::sub(log_mode, log_term(k));
    const VI64 quick =
        (VI64)(simd::sub(simd::mul(u, simd::sub(simd::splat_f64(4.0), u)), simd::splat_f64(3.0)) <= t);
    const VI64 refused = ~inside | (VI64)(simd::mul(u, simd::sub(u, t)) >= one);
    // The logarithm decides only the lanes neither squeeze settles.
    if (!any_lane(~quick & ~refused)) return inside & quick;
    const F64 log_u = log_of(u);
    return inside & (quick | (~refused & (VI64)(simd::add(log_u, log_u) <= t)));
  };
  return floors_of<N>(accepted_block<Element::double_, N, Row, 2>(engine, judge));
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
