/* SPDX-License-Identifier: Apache-2.0 */
// Student's t blocks: Bailey's polar method.  A candidate is a point (u, v)
// of the square (-1, 1)^2 from the next 2 raw values (centred on the odd
// multiples of the engine's scale, so the square's grid is symmetric about
// 0); it is accepted inside the unit disc, w = u^2 + v^2 <= 1, and gives
//   t = u sqrt(nu (w^(-2/nu) - 1) / w),
// exactly t-distributed with nu degrees of freedom.  w^(-2/nu) - 1 is
// expm1(E), E = -2 log(w) / nu, by Kahan's (m - 1) E / log m, m = e^E, so
// that large nu keeps its relative accuracy; where E > 700 (nu below about
// 0.2) |t| = |u| exp((log nu + E - log w) / 2), expm1(E) being e^E there.
// Computed in double for both elements (float blocks round once).
//
// Record lanes (double): location nu; spread -2 / nu; bound log nu.
#ifndef KESTREL_DISTRIBUTIONS_STUDENT_T_H
#define KESTREL_DISTRIBUTIONS_STUDENT_T_H

#include "distributions/rejection.h"

namespace kestrel {
namespace KESTREL_VARIANT {

template <Element E, int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<E, N> student_t_block(kestrel_engine engine,
                                                 kestrel_distribution distribution) {
  const DistributionRecord &rec = *as_record(distribution);
  const F64 nu = rec.location, minus_two_over_nu = rec.spread, log_nu = rec.bound;
  const F64 one = simd::splat_f64(1.0), half = simd::splat_f64(0.5);
  const F64 far = simd::splat_f64(700.0);
  auto judge = [&](const Candidates &candidates, F64 &value) {
    const F64 step = simd::add(candidates.lowest, candidates.lowest);
    const F64 u = simd::add(candidates.raw[0], step);
    const F64 v = simd::add(candidates.raw[1], step);
    const F64 w = simd::scale_add(u, u, simd::mul(v, v));
    const VI64 inside = (VI64)(w <= one);
    const F64 log_w = log_of(w);
    const F64 e = simd::mul(log_w, minus_two_over_nu);
    const F64 near_e = simd::min(e, far);
    const F64 m = exp_of(near_e);
    const F64 m_less_one = simd::sub(m, one);
    const VI64 m_is_one = (VI64)(m_less_one == simd::splat_f64(0.0));
    const F64 log_m = select(m_is_one, one, log_of(m));
    const F64 expm1 =
        select(m_is_one, near_e, simd::div(simd::mul(m_less_one, near_e), log_m));
    F64 magnitude = simd::sqrt(simd::div(simd::mul(nu, expm1), w));
    const VI64 beyond = (VI64)(e > far);
    if (any_lane(beyond)) {
      const F64 log_magnitude = simd::mul(simd::sub(simd::add(log_nu, e), log_w), half);
      magnitude = select(beyond, exp_of(log_magnitude), magnitude);
    }
    value = simd::mul(u, magnitude);
    return inside;
  };
  return accepted_block<E, N, Row, 2>(engine, judge);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
