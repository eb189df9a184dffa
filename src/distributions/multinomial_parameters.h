/* SPDX-License-Identifier: Apache-2.0 */
// The probabilities a multinomial fill takes (compiled once:
// multinomial_parameters.cpp), as numpy's Generator.multinomial takes them:
// k >= 1 of them, each finite and in [0, 1], the first k - 1 summing to at
// most 1 + kMultinomialSlack (a compensated sum).  The last one is only
// checked: its category takes the trials the others leave.
#ifndef KESTREL_DISTRIBUTIONS_MULTINOMIAL_PARAMETERS_H
#define KESTREL_DISTRIBUTIONS_MULTINOMIAL_PARAMETERS_H

#include <stddef.h>

namespace kestrel {

constexpr double kMultinomialSlack = 1e-12;

bool multinomial_probabilities_usable(size_t k, const double *probabilities);

}  // namespace kestrel

#endif
