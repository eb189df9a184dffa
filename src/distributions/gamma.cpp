// SPDX-License-Identifier: Apache-2.0
// Gamma records (distributions/gamma.h): shape and scale finite and above
// zero, else STATUS_BAD_ARGUMENT, before any allocation and before the
// handle check of an update.  The record holds the method's constants in
// double lanes for both elements.  Chi-square records of k degrees of
// freedom (finite, > 0) are those of gamma(k / 2, 2) under their own kind.
#include "distributions/gamma.h"
#include "distributions/parameters.h"

using namespace kestrel::KESTREL_VARIANT;

RecordLanes kestrel::KESTREL_VARIANT::gamma_lanes(double shape, double scale) {
  const bool boosted = shape < 1;
  const double d = (boosted ? shape + 1 : shape) - 1.0 / 3;
  return {simd::splat_f64(d), simd::splat_f64(scale), simd::splat_f64(1 / shape),
          boosted ? 1 : 0, simd::splat_f64(1 / __builtin_sqrt(9 * d))};
}

namespace {

bool rejected_gamma(double shape, double scale, RecordLanes &out) {
  if (!parameters::positive_finite(shape) ||
      !parameters::positive_finite(scale))
    return true;
  out = gamma_lanes(shape, scale);
  return false;
}

// Half of a degree count, the smallest subnormal where halving underflows.
double half_of(double degrees) {
  const double half = degrees / 2;
  return half > 0 ? half : __builtin_nextafter(0.0, 1.0);
}

bool rejected_chi_square(double degrees, RecordLanes &out) {
  return !parameters::positive_finite(degrees) || rejected_gamma(half_of(degrees), 2, out);
}

}  // namespace

extern "C" {
KESTREL_RECORD_CONSTRUCTORS(gamma, kGamma, float, (float shape, float scale), (shape, scale))
KESTREL_RECORD_CONSTRUCTORS(gamma, kGamma, double, (double shape, double scale), (shape, scale))
KESTREL_RECORD_CONSTRUCTORS(chi_square, kChiSquare, float, (float degrees), (degrees))
KESTREL_RECORD_CONSTRUCTORS(chi_square, kChiSquare, double, (double degrees), (degrees))
}  // extern "C"
