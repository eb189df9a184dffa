// SPDX-License-Identifier: Apache-2.0
// Bernoulli records (distributions/bernoulli.h): p in [0, 1], else
// STATUS_BAD_ARGUMENT, before any allocation and before the handle check of
// an update.
#include "distributions/bernoulli.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

bool rejected_bernoulli(double p, RecordLanes &out) {
  if (!(p >= 0 && p <= 1)) return true;
  const F64 zero = simd::splat_f64(0.0);
  out = {simd::splat_f64(p), zero, zero, 0, zero};
  return false;
}

}  // namespace

extern "C" {
KESTREL_COUNT_CONSTRUCTORS(bernoulli, Bernoulli, (double p),
                           (kestrel_distribution distribution, double p), (p, lanes))
}  // extern "C"
