// SPDX-License-Identifier: Apache-2.0
// Vose's construction of the alias table (distributions/alias_table.h),
// scalar, compiled once: the weights are scaled by k / sum (after dividing
// by the largest, so that no sum overflows), the columns below 1 ("small")
// are topped up from those at or above 1 ("large") one at a time, and the
// columns left at the end, 1 up to rounding, keep their own outcome.
#include "distributions/alias_table.h"

#include <math.h>

namespace kestrel {

bool alias_weights_usable(size_t k, const double *weights) {
  if (k == 0 || k > size_t(INT32_MAX) || weights == nullptr) return false;
  bool positive = false;
  for (size_t i = 0; i < k; ++i) {
    if (!isfinite(weights[i]) || signbit(weights[i])) return false;
    positive |= weights[i] > 0;
  }
  return positive;
}

void build_alias_table(size_t k, const double *weights, double *threshold, int32_t *alias,
                       int32_t *work) {
  double largest = 0;
  for (size_t i = 0; i < k; ++i) largest = weights[i] > largest ? weights[i] : largest;
  long double sum = 0;
  for (size_t i = 0; i < k; ++i) sum += weights[i] / largest;
  const long double factor = (long double)k / sum;
  // work[0 .. small) lists the small columns, work[large .. k) the large
  // ones; small == large throughout, as a column moves from one to the other.
  size_t small = 0, large = k;
  int32_t positive = 0;
  for (size_t i = 0; i < k; ++i) {
    threshold[i] = double(weights[i] / largest * factor);
    alias[i] = int32_t(i);
    if (weights[i] > 0) positive = int32_t(i);
  }
  for (size_t i = 0; i < k; ++i) {
    if (threshold[i] < 1) work[small++] = int32_t(i);
  }
  for (size_t i = k; i-- > 0;) {
    if (!(threshold[i] < 1)) work[--large] = int32_t(i);
  }
  size_t next = 0;
  while (next < small && large < k) {
    const int32_t s = work[next++], l = work[large];
    alias[s] = l;
    threshold[l] = (threshold[l] + threshold[s]) - 1;
    if (threshold[l] < 1) work[small++] = work[large++];
  }
  // What is left is 1 up to rounding: its own outcome, but never one of
  // weight 0.
  for (size_t i = next; i < small; ++i) {
    const int32_t j = work[i];
    threshold[j] = weights[j] > 0 ? 1.0 : 0.0;
    if (weights[j] == 0) alias[j] = positive;
  }
  for (size_t i = large; i < k; ++i) threshold[work[i]] = 1.0;
}

}  // namespace kestrel
