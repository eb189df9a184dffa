/* SPDX-License-Identifier: Apache-2.0 */
// Binomial int blocks, for p' = min(p, 1 - p) and the count reflected,
// n - k, where p > 1/2.  Below n p' = 10, inversion: one uniform u per value
// (as the open uniform kind makes it), the count the number of k with
// F(k) < u, F the CDF as a running sum in double of its terms (the first
// q^n, each next one times (n - k + 1) / k * p' / q).  From n p' = 10,
// Hormann's BTRS rejection, candidates of 2 raw values through
// distributions/rejection.h, log k! as for Poisson.
//
// Record lanes (double): location n; spread p'; bound a, shape b, the
// method's constants; bounded: 1 for the rejection, + 2 where reflected.
#ifndef KESTREL_DISTRIBUTIONS_BINOMIAL_H
#define KESTREL_DISTRIBUTIONS_BINOMIAL_H

#include "distributions/poisson.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// The binomial terms: at most 128 (the sum has reached 1 - 2^-53 by then).
template <class BlockT>
inline void binomial_by_inversion(BlockT &u, double n, double p) {
  const double q = 1 - p, ratio = p / q;
  count_below_running_sums(u, __builtin_exp(n * __builtin_log(q)), n < 128 ? int(n) : 128,
                           [n, ratio](int k) { return (n - k + 1) / k * ratio; });
}

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> binomial_block(kestrel_engine engine,
                                                       kestrel_distribution distribution) {
  const DistributionRecord &rec = *as_record(distribution);
  const double n = first_value<double>(rec.location), p = first_value<double>(rec.spread);
  const bool reflected = (rec.bounded & 2) != 0;
  const F64 total = rec.location;
  auto reflect = [&](F64 k) { return reflected ? simd::sub(total, k) : k; };
  if ((rec.bounded & 1) == 0) {
    const EngineMethods &row = row_of<Row>(engine);
    const F64 scale = row.double_scale;
    Block<Element::double_, N> u = bounded_real_block<Element::double_, N>(row)(
        engine, simd::mul(scale, simd::splat_f64(0.5)), scale,
        simd::splat_f64(0x1.fffffffffffffp-1));
    binomial_by_inversion(u, n, p);
    for (int k = 0; k < kVectorsPerBlock<decltype(u), F64>; ++k)
      put_vector(u, k, reflect(get_vector<F64>(u, k)));
    return floors_of<N>(u);
  }
  const F64 half = simd::splat_f64(0.5), zero = simd::splat_f64(0.0), one = simd::splat_f64(1.0);
  const F64 a = rec.bound, b = rec.shape, pv = rec.spread;
  const F64 qv = simd::sub(one, pv);
  const F64 npq = simd::mul(simd::mul(total, pv), qv);
  const F64 c = simd::add(simd::mul(total, pv), half);
  const F64 alpha = simd::mul(simd::add(simd::splat_f64(2.83), simd::div(simd::splat_f64(5.1), b)),
                              simd::sqrt(npq));
  const F64 v_r = simd::sub(simd::splat_f64(0.92), simd::div(simd::splat_f64(4.2), b));
  const F64 mode = floor_of(simd::mul(simd::add(total, one), pv));
  const F64 log_ratio = log_of(simd::div(pv, qv));
  const F64 h = simd::add(log_factorial(mode), log_factorial(simd::sub(total, mode)));
  auto judge = [&](const Candidates &candidates, F64 &value) {
    const F64 u = simd::mul(candidates.raw[0], half);  // in [-1/2, 1/2]
    const F64 v = candidates.uniform(candidates.raw[1]);
    const F64 magnitude = bits_as<F64>(bits_as<VI64>(u) & ~bits_as<VI64>(simd::splat_f64(-0.0)));
    const F64 us = simd::max(simd::sub(half, magnitude), candidates.lowest);
    // Clamped where it is refused anyway (below 0 or above n).
    const F64 k = floor_of(simd::min(
        simd::max(simd::scale_add(simd::add(simd::div(simd::add(a, a), us), b), u, c),
                  simd::splat_f64(-1.0)),
        simd::add(total, one)));
    value = reflect(k);
    const VI64 outside = (VI64)(k < zero) | (VI64)(k > total);
    const VI64 quick = (VI64)(us >= simd::splat_f64(0.07)) & (VI64)(v <= v_r);
    // The logarithms decide only the lanes neither test settles: where
    // there are none (most vectors), they are not computed.
    if (!any_lane(~outside & ~quick)) return ~outside & quick;
    const F64 k_inside = simd::min(simd::max(k, zero), total);
    const F64 left =
        log_of(simd::div(simd::mul(v, alpha), simd::add(simd::div(a, simd::mul(us, us)), b)));
    const F64 right = simd::sub(
        simd::scale_add(simd::sub(k_inside, mode), log_ratio, h),
        simd::add(log_factorial(k_inside), log_factorial(simd::sub(total, k_inside))));
    return ~outside & (quick | (VI64)(left <= right));
  };
  return floors_of<N>(accepted_block<Element::double_, N, Row, 2>(engine, judge));
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
