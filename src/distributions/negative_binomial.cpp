// SPDX-License-Identifier: Apache-2.0
// Negative binomial records (distributions/negative_binomial.h): k finite
// and > 0 (not only whole), p from 10^-7 to 1 and the mean k (1 - p) / p at
// most 10^8, else STATUS_BAD_ARGUMENT, before any allocation and before the
// handle check of an update.  With the gamma scale (1 - p) / p below 10^7 a
// gamma value reaches the Poisson kernel's largest mean, 10^9, with a
// probability below 10^-30, so the values fit int32.
#include "distributions/bernoulli.h"
#include "distributions/negative_binomial.h"
#include "distributions/parameters.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

constexpr double kSmallestP = 1e-7;
constexpr double kLargestMean = 1e8;

bool rejected_negative_binomial(double k, double p, RecordLanes &out) {
  if (!parameters::positive_finite(k) || !(p >= kSmallestP && p <= 1)) return true;
  const double scale = (1 - p) / p;
  if (!(k * scale <= kLargestMean)) return true;
  out = gamma_lanes(k, scale);
  return false;
}

}  // namespace

extern "C" {
KESTREL_COUNT_CONSTRUCTORS(negative_binomial, NegativeBinomial, (double k, double p),
                           (kestrel_distribution distribution, double k, double p),
                           (k, p, lanes))
}  // extern "C"
