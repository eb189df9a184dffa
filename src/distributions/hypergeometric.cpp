// SPDX-License-Identifier: Apache-2.0
// Hypergeometric records (distributions/hypergeometric.h): good >= 0,
// bad >= 0, good + bad below 2^31 and 0 <= sample <= good + bad, else
// STATUS_BAD_ARGUMENT, before any allocation and before the handle check of
// an update.  P(0) of the inversion is the product of its min(m, g) factors
// (at most about 1.5 10^5 below the mean of 10).
#include "distributions/hypergeometric.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

bool rejected_hypergeometric(int32_t good, int32_t bad, int32_t sample, RecordLanes &out) {
  const int64_t total = int64_t(good) + bad;
  if (good < 0 || bad < 0 || total > INT32_MAX || sample < 0 || sample > total) return true;
  const int64_t m = sample < total - sample ? sample : total - sample;
  const int64_t g = good < bad ? good : bad, b = total - g;
  const bool rejection = double(m) * double(g) >= kHypergeometricRejectionFrom * double(total);
  double first = 1;
  if (!rejection) {
    // P(0) = C(b, m) / C(total, m) = C(total - m, g) / C(total, g).
    if (m <= g) {
      for (int64_t i = 0; i < m; ++i) first *= double(b - i) / double(total - i);
    } else {
      for (int64_t j = 0; j < g; ++j) first *= double(total - m - j) / double(total - j);
    }
  }
  out = {simd::splat_f64(double(m)), simd::splat_f64(double(g)), simd::splat_f64(double(b)),
         (rejection ? 1 : 0) + (good > bad ? 2 : 0) + (m < sample ? 4 : 0),
         simd::splat_f64(first)};
  return false;
}

}  // namespace

extern "C" {
KESTREL_COUNT_CONSTRUCTORS(hypergeometric, Hypergeometric,
                           (int32_t good, int32_t bad, int32_t sample),
                           (kestrel_distribution distribution, int32_t good, int32_t bad,
                            int32_t sample),
                           (good, bad, sample, lanes))
}  // extern "C"
