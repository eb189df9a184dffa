/* SPDX-License-Identifier: Apache-2.0 */
// Outcomes of an alias table (distributions/alias_table.h) from uniform
// values u in (0, 1), one each (distributions/bernoulli.h makes them): the
// column j = floor(u k) (kept below k, where u k rounds up to k), and its
// own outcome j where the rest u k - j is below threshold[j], else
// alias[j] (the rest u k - j is exact, and a rounded difference keeps the
// sign of the exact one, so the comparison is exact).  Scalar double
// arithmetic: the same in every variant.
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
    // Without a branch (which way a value goes is as random as the value):
    // all ones where rest - threshold is negative, from its sign bit.
    const double below = (scaled - j) - threshold[j];
    int64_t bits;
    __builtin_memcpy(&bits, &below, sizeof bits);
    const int32_t own = int32_t(bits >> 63);
    out[i] = (j & own) | (alias[j] & ~own);
  }
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
