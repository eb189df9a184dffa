/* SPDX-License-Identifier: Apache-2.0 */
// Poisson int blocks.  Below lambda = 10, inversion: one uniform u per value
// (as the open uniform kind makes it), the value the number of k with
// F(k) < u, F the CDF as a running sum in double of the terms e^-lambda
// lambda^k / k! (at most 64 terms: the sum has reached 1 - 2^-53 by then).
// From lambda = 10, Hormann's transformed rejection (PTRS), candidates of 2
// raw values through distributions/rejection.h, log k! by Stirling's series
// (5 terms) from k = 9 and a table below.
//
// Record lanes (double): location lambda; spread b, bound a, shape v_r, the
// method's constants; bounded nonzero for the rejection.
#ifndef KESTREL_DISTRIBUTIONS_POISSON_H
#define KESTREL_DISTRIBUTIONS_POISSON_H

#include "distributions/rejection.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Each lane of the block of uniforms u replaced by the number of running
// sums of the terms below it: the first term `first`, term k that before it
// times next(k), at most `last` terms after the first.  Every vector of the
// block meets each sum in turn, so that the sums are made once a block.
template <class BlockT, class Next>
inline void count_below_running_sums(BlockT &u, double first, int last, const Next &next) {
  constexpr int kVectors = kVectorsPerBlock<BlockT, F64>;
  const F64 one = simd::splat_f64(1.0);
  F64 values[kVectors], counts[kVectors];
  for (int v = 0; v < kVectors; ++v) {
    values[v] = get_vector<F64>(u, v);
    counts[v] = simd::splat_f64(0.0);
  }
  double term = first, sum = term;
  for (int k = 1; k <= last; ++k) {
    VI64 any = {};
    for (int v = 0; v < kVectors; ++v) {
      const VI64 above = (VI64)(values[v] > simd::splat_f64(sum));
      counts[v] = simd::add(counts[v], bits_as<F64>(above & bits_as<VI64>(one)));
      any |= above;
    }
    if (!any_lane(any)) break;
    term *= next(k);
    sum += term;
  }
  for (int v = 0; v < kVectors; ++v) put_vector(u, v, counts[v]);
}

// The terms of e^-lambda: at most 64 (the sum has reached 1 - 2^-53 by then).
template <class BlockT>
inline void poisson_by_inversion(BlockT &u, double lambda) {
  count_below_running_sums(u, __builtin_exp(-lambda), 64,
                           [lambda](int k) { return lambda / k; });
}

// log k! for whole k >= 0 (k below 2^31).
inline F64 log_factorial(F64 k) {
  static constexpr double kSmall[10] = {0.0,
                                        0.0,
                                        0.69314718055994530942,
                                        1.7917594692280550008,
                                        3.1780538303479456196,
                                        4.7874917427820459942,
                                        6.5792512120101009951,
                                        8.5251613610654143002,
                                        10.604602902745250228,
                                        12.801827480081469611};
  const F64 one = simd::splat_f64(1.0), half = simd::splat_f64(0.5);
  const F64 x = simd::max(simd::add(k, one), simd::splat_f64(10.0));
  const F64 r = simd::div(one, x), r2 = simd::mul(r, r);
  // Stirling's series: B_2j / (2j (2j - 1)) for j = 1 ... 5.
  static constexpr double kSeries[] = {1.0 / 12, -1.0 / 360, 1.0 / 1260, -1.0 / 1680, 1.0 / 1188};
  const F64 tail = simd::mul(r, horner(r2, kSeries));
  const F64 stirling = simd::add(
      simd::sub(simd::mul(simd::sub(x, half), log_of(x)), x),
      simd::add(simd::splat_f64(0.91893853320467274178), tail));  // log sqrt(2 pi)
  alignas(kVectorBytes) double lanes[kDoubleLanes];
  __builtin_memcpy(lanes, &k, sizeof lanes);
  for (double &lane : lanes) lane = lane >= 0 && lane < 9 ? kSmall[int(lane)] : -1.0;
  F64 small;
  __builtin_memcpy(&small, lanes, sizeof small);
  return select((VI64)(small >= simd::splat_f64(0.0)), small, stirling);
}

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> poisson_block(kestrel_engine engine,
                                                      kestrel_distribution distribution) {
  const DistributionRecord &rec = *as_record(distribution);
  const double lambda = first_value<double>(rec.location);
  if (!rec.bounded) {
    const EngineMethods &row = row_of<Row>(engine);
    const F64 scale = row.double_scale;
    Block<Element::double_, N> u = bounded_real_block<Element::double_, N>(row)(
        engine, simd::mul(scale, simd::splat_f64(0.5)), scale,
        simd::splat_f64(0x1.fffffffffffffp-1));
    poisson_by_inversion(u, lambda);
    return floors_of<N>(u);
  }
  const F64 half = simd::splat_f64(0.5), zero = simd::splat_f64(0.0);
  const F64 b = rec.spread, a = rec.bound, v_r = rec.shape, l = rec.location;
  const F64 log_lambda = log_of(l);
  const F64 log_inverse_alpha =
      log_of(simd::add(simd::splat_f64(1.1239),
                       simd::div(simd::splat_f64(1.1328), simd::sub(b, simd::splat_f64(3.4)))));
  const F64 shift = simd::add(l, simd::splat_f64(0.43));
  auto judge = [&](const Candidates &candidates, F64 &value) {
    const F64 u = simd::mul(candidates.raw[0], half);  // in [-1/2, 1/2]
    const F64 v = candidates.uniform(candidates.raw[1]);
    const F64 magnitude = bits_as<F64>(bits_as<VI64>(u) & ~bits_as<VI64>(simd::splat_f64(-0.0)));
    const F64 us = simd::max(simd::sub(half, magnitude), candidates.lowest);
    // Clamped where it is refused anyway: below 0, or far beyond any k
    // whose log-likelihood can pass.
    const F64 k = floor_of(simd::min(
        simd::max(simd::scale_add(simd::add(simd::div(simd::add(a, a), us), b), u, shift),
                  simd::splat_f64(-1.0)),
        simd::splat_f64(0x1p40)));
    value = k;
    const VI64 quick = (VI64)(us >= simd::splat_f64(0.07)) & (VI64)(v <= v_r);
    const VI64 refused =
        (VI64)(k < zero) | ((VI64)(us < simd::splat_f64(0.013)) & (VI64)(v > us));
    // The logarithms decide only the lanes neither test settles: where
    // there are none (most vectors), they are not computed.
    if (!any_lane(~quick & ~refused)) return quick;
    const F64 k_or_zero = simd::max(k, zero);
    const F64 left = simd::sub(simd::add(log_of(v), log_inverse_alpha),
                               log_of(simd::add(simd::div(a, simd::mul(us, us)), b)));
    const F64 right = simd::sub(simd::scale_add(k_or_zero, log_lambda, simd::sub(zero, l)),
                                log_factorial(k_or_zero));
    return quick | (~refused & (VI64)(left <= right));
  };
  return floors_of<N>(accepted_block<Element::double_, N, Row, 2>(engine, judge));
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
