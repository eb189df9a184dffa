// SPDX-License-Identifier: Apache-2.0
#include "distributions/multinomial_parameters.h"

#include <math.h>

namespace kestrel {

bool multinomial_probabilities_usable(size_t k, const double *probabilities) {
  if (k == 0 || probabilities == nullptr) return false;
  for (size_t i = 0; i < k; ++i)
    if (!(probabilities[i] >= 0 && probabilities[i] <= 1)) return false;
  // Kahan's sum: a long list of small probabilities is not refused (or let
  // through) by the rounding of a plain one.
  double sum = 0, lost = 0;
  for (size_t i = 0; i + 1 < k; ++i) {
    const double term = probabilities[i] - lost;
    const double next = sum + term;
    lost = (next - sum) - term;
    sum = next;
  }
  return sum <= 1 + kMultinomialSlack;
}

}  // namespace kestrel
