// SPDX-License-Identifier: Apache-2.0
// Poisson records (distributions/poisson.h): lambda from 0 to 10^9 (so that
// the values fit int32 with room to spare), else STATUS_BAD_ARGUMENT, before
// any allocation and before the handle check of an update.
#include "distributions/parameters.h"
#include "distributions/poisson.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

bool rejected_poisson(double lambda, RecordLanes &out) {
  if (!(lambda == 0 || parameters::positive_finite(lambda)) || lambda > kLargestLambda)
    return true;
  out = poisson_lanes(lambda);
  return false;
}

}  // namespace

extern "C" {

KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(new_poisson_distribution_int)(double lambda) {
  RecordLanes lanes;
  if (rejected_poisson(lambda, lanes)) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  return make_record(kPoisson, lanes);
}

KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(update_poisson_distribution_int)(
    kestrel_distribution distribution, double lambda) {
  RecordLanes lanes;
  if (rejected_poisson(lambda, lanes)) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  return update_record(distribution, lanes);
}

}  // extern "C"
