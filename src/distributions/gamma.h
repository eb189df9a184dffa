/* SPDX-License-Identifier: Apache-2.0 */
// Gamma blocks: Marsaglia and Tsang's rejection method, with the boost
// x U^(1/a) of a sample of shape a + 1 for shape a < 1, computed in double
// for both elements (float blocks round the double values once).
//
// Candidates (distributions/rejection.h) are made of the next 2 raw values
// (3 with the boost): z, the normal value of the first; u, the uniform of
// the second; w, the boost's uniform of the third.
//
// Record lanes (double): location d = a' - 1/3, shape c = 1 / sqrt(9 d),
// a' = a or a + 1 (boosted); spread the scale; bound 1 / a; bounded nonzero
// for the boost.
#ifndef KESTREL_DISTRIBUTIONS_GAMMA_H
#define KESTREL_DISTRIBUTIONS_GAMMA_H

#include "distributions/rejection.h"

namespace kestrel {
namespace KESTREL_VARIANT {

template <Element E, int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<E, N> gamma_block(kestrel_engine engine,
                                        kestrel_distribution distribution) {
  const DistributionRecord &rec = *as_record(distribution);
  const F64 half = simd::splat_f64(0.5), one = simd::splat_f64(1.0);
  const F64 d = rec.location, c = rec.shape, inverse_shape = rec.bound;
  const F64 infinity = simd::splat_f64(__builtin_inf());
  auto judge = [&](const Candidates &candidates, F64 &value) {
    const F64 x = candidates.raw[0];
    const F64 z = simd::mul(simd::mul(x, erfinv_ratio_cubic_f64(x)),
                            simd::splat_f64(0x1.6a09e667f3bcdp+0));  // sqrt(2)
    const F64 u = candidates.uniform(candidates.raw[1]);
    const F64 t = simd::scale_add(c, z, one);
    const F64 v = simd::mul(simd::mul(t, t), t);
    // 0 < v < infinity (the normal value of x = -1 or 1 is infinite)
    const VI64 v_bits = bits_as<VI64>(v);
    const VI64 positive = (VI64)(v_bits > VI64{}) & (VI64)(v_bits < bits_as<VI64>(infinity));
    const F64 v_or_one = select(positive, v, one);
    // log u < z^2 / 2 + d - d v + d log v
    const F64 bound = simd::scale_add(
        d, simd::add(simd::sub(one, v_or_one), log_of(v_or_one)), simd::mul(simd::mul(z, z), half));
    // The boost is applied before the scale: a huge scale times a boost
    // that underflows to 0 stays 0 instead of infinity times 0.
    value = simd::mul(d, v_or_one);
    if (rec.bounded) {
      const F64 w = candidates.uniform(candidates.raw[2]);
      value = simd::mul(value, exp_of(simd::mul(log_of(w), inverse_shape)));
    }
    value = simd::mul(value, rec.spread);
    return positive & (VI64)(bits_as<VI64>(simd::sub(bound, log_of(u))) > VI64{});
  };
  return rec.bounded ? accepted_block<E, N, Row, 3>(engine, judge)
                     : accepted_block<E, N, Row, 2>(engine, judge);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
