/* SPDX-License-Identifier: Apache-2.0 */
// Geometric int blocks, the failures before the first success of trials of
// probability p: by inversion, floor(log u / log(1 - p)) for one uniform u
// in (0, 1) per value (distributions/bernoulli.h), so that the value is at
// least k exactly where u <= (1 - p)^k, up to the rounding of log u (within
// 2 ulp) and of the product by the record's 1 / log(1 - p).  p = 1 gives 0
// always.  The smallest u, half the engine's double scale, bounds the
// values: below 42 / p, under 2^31 for p >= 10^-7.
//
// Record lanes (double): location p; spread 1 / log(1 - p) (-0 for p = 1).
#ifndef KESTREL_DISTRIBUTIONS_GEOMETRIC_H
#define KESTREL_DISTRIBUTIONS_GEOMETRIC_H

#include "distributions/bernoulli.h"

namespace kestrel {
namespace KESTREL_VARIANT {

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> geometric_block(kestrel_engine engine,
                                                        kestrel_distribution distribution) {
  const F64 inverse_log_q = as_record(distribution)->spread;
  Block<Element::double_, N> u = open_uniform_doubles<N, Row>(engine);
#pragma unroll
  for (int k = 0; k < kVectorsPerBlock<decltype(u), F64>; ++k)
    put_vector(u, k, simd::mul(log_of(get_vector<F64>(u, k)), inverse_log_q));
  return floors_of<N>(u);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
