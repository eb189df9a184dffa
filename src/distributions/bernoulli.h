/* SPDX-License-Identifier: Apache-2.0 */
// Bernoulli int blocks: 1 where u < p, else 0, for one uniform u in (0, 1)
// per value as the open uniform kind makes it, (r + 1/2) times the engine's
// double scale.  p = 0 never gives 1 and p = 1 always does; in between the
// probability of 1 is p rounded up to the grid of those u (2^-32 for the
// 32-bit kinds, 2^-31 for mcg31m1, 2^-59 for mcg59).
//
// Record lanes (double): location p.
#ifndef KESTREL_DISTRIBUTIONS_BERNOULLI_H
#define KESTREL_DISTRIBUTIONS_BERNOULLI_H

#include "distributions/distributions.h"
#include "distributions/kernels/elementary.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// N uniform doubles u = (r + 1/2) scale in (0, 1), one raw value each.
template <int N, const EngineMethods *Row>
__attribute__((always_inline)) inline Block<Element::double_, N> open_uniform_doubles(
    kestrel_engine engine) {
  const EngineMethods &row = row_of<Row>(engine);
  const F64 scale = row.double_scale;
  return bounded_real_block<Element::double_, N>(row)(
      engine, simd::mul(scale, simd::splat_f64(0.5)), scale,
      simd::splat_f64(0x1.fffffffffffffp-1));
}

// new_<family>_distribution_int and update_..., from rejected_<family>:
// true where the parameters are out of the domain, else the record's lanes.
#define KESTREL_COUNT_CONSTRUCTORS(family, Family, parameters, update_parameters, arguments) \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(new_##family##_distribution_int)         \
      parameters {                                                                        \
    RecordLanes lanes;                                                                    \
    if (rejected_##family arguments) {                                                    \
      report(STATUS_BAD_ARGUMENT);                                                        \
      return nullptr;                                                                     \
    }                                                                                     \
    return make_record(k##Family, lanes);                                                 \
  }                                                                                       \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(update_##family##_distribution_int)      \
      update_parameters {                                                                 \
    RecordLanes lanes;                                                                    \
    if (rejected_##family arguments) {                                                    \
      report(STATUS_BAD_ARGUMENT);                                                        \
      return nullptr;                                                                     \
    }                                                                                     \
    return update_record(distribution, lanes);                                            \
  }

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> bernoulli_block(kestrel_engine engine,
                                                        kestrel_distribution distribution) {
  const F64 p = as_record(distribution)->location;
  const VI64 one = bits_as<VI64>(simd::splat_f64(1.0));
  Block<Element::double_, N> u = open_uniform_doubles<N, Row>(engine);
#pragma unroll
  for (int k = 0; k < kVectorsPerBlock<decltype(u), F64>; ++k)
    put_vector(u, k, bits_as<F64>((VI64)(get_vector<F64>(u, k) < p) & one));
  return floors_of<N>(u);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
