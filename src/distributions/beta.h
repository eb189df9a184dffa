/* SPDX-License-Identifier: Apache-2.0 */
// Beta blocks, and F blocks from them: Cheng's rejection methods, BB where
// both shapes exceed 1 and BC otherwise, each candidate from the next 2 raw
// values (u1, u2 uniform on (0, 1)).  With p the smaller shape and q the
// larger, alpha = p + q, v = log(u1 / (1 - u1)) / c, s the shape that e^v
// multiplies (p in BB, q in BC), o the other and w = s e^v, the accepted
// candidate's value is w / (o + w) for the beta value of s (o / (o + w) for
// that of o), and the ratio of the two for F.
//   BB: c = 1 / beta, beta = sqrt((alpha - 2) / (2 p q - alpha)),
//     gamma = p + 1/beta; accept where
//     gamma v - log 4 + alpha log(alpha / (o + w)) >= log z, z = u1^2 u2
//     (Cheng's two squeezes imply this test, so it is the test).
//   BC: c = p (Cheng's beta = 1 / p, which a subnormal p would overflow);
//     below u1 = 1/2 refuse where u2/4 + z - u1 u2 >= k1, from it accept
//     where z <= 1/4 and refuse where z >= k2; accept the others where
//     alpha (log(alpha / (o + w)) + v) - log 4 >= log z.
// Everything past the uniforms is on logarithms, log(o + w) - v =
// logaddexp(log o - v, log s), so that no shape, however small or large,
// overflows e^v; alpha is applied as twice alpha / 2, which stays finite.
// Computed in double for both elements.
//
// Record lanes (double), two constants a field, in the even and the odd
// lanes: location (log s, log o), spread (alpha / 2, log alpha), bound (c,
// gamma or k1), shape (k2, log(d2 / d1) of the F values' factor).  bounded:
// 1 for BC, + 2 where the first shape is s, + 4 for F values.
#ifndef KESTREL_DISTRIBUTIONS_BETA_H
#define KESTREL_DISTRIBUTIONS_BETA_H

#include "distributions/rejection.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Lane i of v in every lane.
inline F64 spread_lane(F64 v, int i) {
  alignas(kVectorBytes) double lanes[kDoubleLanes];
  __builtin_memcpy(lanes, &v, sizeof lanes);
  return simd::splat_f64(lanes[i]);
}

// log(e^x + e^y).
inline F64 log_add_exp(F64 x, F64 y) {
  const F64 high = simd::max(x, y), low = simd::min(x, y);
  return simd::add(high, log_of(simd::add(simd::splat_f64(1.0), exp_of(simd::sub(low, high)))));
}

template <Element E, int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<E, N> beta_block(kestrel_engine engine,
                                            kestrel_distribution distribution) {
  const DistributionRecord &rec = *as_record(distribution);
  const bool bc = (rec.bounded & 1) != 0, first_is_s = (rec.bounded & 2) != 0,
             ratio = (rec.bounded & 4) != 0;
  const F64 log_s = spread_lane(rec.location, 0), log_o = spread_lane(rec.location, 1);
  const F64 half_alpha = spread_lane(rec.spread, 0), log_alpha = spread_lane(rec.spread, 1);
  const F64 c = spread_lane(rec.bound, 0), gamma_or_k1 = spread_lane(rec.bound, 1);
  const F64 k2 = spread_lane(rec.shape, 0), log_factor = spread_lane(rec.shape, 1);
  const F64 one = simd::splat_f64(1.0), quarter = simd::splat_f64(0.25);
  const F64 log4 = simd::splat_f64(0x1.62e42fefa39efp+0);
  auto judge = [&](const Candidates &candidates, F64 &value) {
    const F64 u1 = candidates.uniform(candidates.raw[0]);
    const F64 u2 = candidates.uniform(candidates.raw[1]);
    const F64 y = simd::mul(u1, u2);
    const F64 z = simd::mul(u1, y);
    const F64 log_z = log_of(z);
    const F64 v = simd::div(log_of(simd::div(u1, simd::sub(one, u1))), c);
    const F64 log_o_less_v = simd::sub(log_o, v);
    const F64 sum_less_v = log_add_exp(log_o_less_v, log_s);  // log(o + w) - v
    const F64 lead = simd::sub(log_alpha, sum_less_v);
    VI64 accepted;
    if (!bc) {
      const F64 part = simd::mul(half_alpha, simd::sub(lead, v));
      const F64 left = simd::scale_add(gamma_or_k1, v, simd::add(part, part));
      accepted = (VI64)(simd::sub(left, log4) >= log_z);
    } else {
      const F64 part = simd::mul(half_alpha, lead);
      const VI64 tested = (VI64)(simd::sub(simd::add(part, part), log4) >= log_z);
      const VI64 low = (VI64)(u1 < simd::splat_f64(0.5));
      const VI64 low_refused =
          (VI64)(simd::add(simd::scale_add(u2, quarter, z), simd::sub(simd::splat_f64(0.0), y)) >=
                 gamma_or_k1);
      const VI64 high_sure = (VI64)(z <= quarter);
      const VI64 high_refused = (VI64)(z >= k2);
      accepted = (low & ~low_refused & tested) | (~low & (high_sure | (~high_refused & tested)));
    }
    // log of the first shape's part of o + w, less v, or of the first over the second
    const F64 log_first = first_is_s ? log_s : log_o_less_v;
    const F64 log_second = first_is_s ? log_o_less_v : log_s;
    value = exp_of(ratio ? simd::add(simd::sub(log_first, log_second), log_factor)
                         : simd::sub(log_first, sum_less_v));
    return accepted;
  };
  return accepted_block<E, N, Row, 2>(engine, judge);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
