/* SPDX-License-Identifier: Apache-2.0 */
// Outcomes of an alias table (distributions/alias_table.h) from uniform
// values u in (0, 1), one each (distributions/bernoulli.h makes them): the
// column j = floor(u k) (kept below k, where u k rounds up to k), and its
// own outcome j where the rest u k - j is below threshold[j], else
// alias[j].  Scalar and exact in double: the same in every variant.
#ifndef KESTREL_DISTRIBUTIONS_DISCRETE_H
#define KESTREL_DISTRIBUTIONS_DISCRETE_H

#include <stddef.h>
#include <stdint.h>

#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {

inline void alias_outcomes(const double *u, size_t n, int32_t k, const double *threshold,
                           const int32_t *alias, int32_t *out) {
  const double columns = k;
  for (size_t i = 0; i < n; ++i) {
    const double scaled = u[i] * columns;
    int32_t j = int32_t(scaled);
    j = j < k ? j : k - 1;
    out[i] = scaled - j < threshold[j] ? j : alias[j];
  }
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
