// SPDX-License-Identifier: Apache-2.0
// Gamma records (distributions/gamma.h): shape and scale finite and above
// zero, else STATUS_BAD_ARGUMENT, before any allocation and before the
// handle check of an update.  The record holds the method's constants in
// double lanes for both elements.
#include "distributions/gamma.h"
#include "distributions/parameters.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

bool rejected_gamma(double shape, double scale, RecordLanes &out) {
  if (!parameters::positive_finite(shape) ||
      !parameters::positive_finite(scale))
    return true;
  const bool boosted = shape < 1;
  const double d = (boosted ? shape + 1 : shape) - 1.0 / 3;
  out = {simd::splat_f64(d), simd::splat_f64(scale), simd::splat_f64(1 / shape),
         boosted ? 1 : 0, simd::splat_f64(1 / __builtin_sqrt(9 * d))};
  return false;
}

}  // namespace

#define KESTREL_GAMMA_CONSTRUCTORS_(element, T)                                             \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(new_gamma_distribution_##element)(      \
      T shape, T scale) {                                                                 \
    RecordLanes lanes;                                                                    \
    if (rejected_gamma(shape, scale, lanes)) {                                            \
      report(STATUS_BAD_ARGUMENT);                                                        \
      return nullptr;                                                                     \
    }                                                                                     \
    return make_record(kGamma, lanes);                                                    \
  }                                                                                       \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(update_gamma_distribution_##element)(   \
      kestrel_distribution distribution, T shape, T scale) {                              \
    RecordLanes lanes;                                                                    \
    if (rejected_gamma(shape, scale, lanes)) {                                            \
      report(STATUS_BAD_ARGUMENT);                                                        \
      return nullptr;                                                                     \
    }                                                                                     \
    return update_record(distribution, lanes);                                            \
  }

extern "C" {
KESTREL_GAMMA_CONSTRUCTORS_(float, float)
KESTREL_GAMMA_CONSTRUCTORS_(double, double)
}  // extern "C"
