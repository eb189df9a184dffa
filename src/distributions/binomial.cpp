// SPDX-License-Identifier: Apache-2.0
// Binomial records (distributions/binomial.h): n >= 0 and p in [0, 1], else
// STATUS_BAD_ARGUMENT, before any allocation and before the handle check of
// an update.
#include "distributions/binomial.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

constexpr double kRejectionFrom = 10;  // n p'

bool rejected_binomial(int32_t n, double p, RecordLanes &out) {
  // The negated range test also refuses a NaN p, for which both comparisons are false; n = 0
  // passes.
  if (n < 0 || !(p >= 0 && p <= 1)) return true;
  // p = 1/2 is not reflected. For n = 20, p = 0.75: small = 0.25, n small = 5, so bounded = 0 + 2,
  // inversion with the count returned as n - k.
  const bool reflected = p > 0.5;
  const double small = reflected ? 1 - p : p;
  const bool rejection = n * small >= kRejectionFrom;
  const double spq = __builtin_sqrt(n * small * (1 - small));
  // binomial_block reads a and b only when it rejects; an inversion record still carries them,
  // finite even at n = 0, where b = 1.15.
  const double b = 1.15 + 2.53 * spq;
  const double a = -0.0873 + 0.0248 * b + 0.01 * small;
  out = {simd::splat_f64(n), simd::splat_f64(small), simd::splat_f64(a),
         (rejection ? 1 : 0) + (reflected ? 2 : 0), simd::splat_f64(b)};
  return false;
}

}  // namespace

extern "C" {

KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(new_binomial_distribution_int)(int32_t n,
                                                                                 double p) {
  RecordLanes lanes;
  if (rejected_binomial(n, p, lanes)) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  return make_record(kBinomial, lanes);
}

KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(update_binomial_distribution_int)(
    kestrel_distribution distribution, int32_t n, double p) {
  RecordLanes lanes;
  // A refused update returns before the record is written, so it keeps its former parameters.
  if (rejected_binomial(n, p, lanes)) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  return update_record(distribution, lanes);
}

}  // extern "C"
