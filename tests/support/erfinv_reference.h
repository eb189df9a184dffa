/* SPDX-License-Identifier: Apache-2.0 */
// A reference for g(y) = erfinv(1 - y) / (1 - y), independent of the kernels'
// coefficients: Newton's method on erfc in long double precision, which
// converges to the same root whatever (close) start it is given.
#ifndef KESTREL_TESTS_ERFINV_REFERENCE_H
#define KESTREL_TESTS_ERFINV_REFERENCE_H

#include <cmath>

namespace kt {

// The z > 0 with erfc(z) = y, for 0 < y < 1, from a start within 1e-6.
inline long double erfc_inverse(long double y, long double start, int steps = 4) {
  const long double two_over_root_pi = 1.128379167095512573896158903121545172L;
  long double z = start;
  for (int step = 0; step < steps; ++step) {
    z += (erfcl(z) - y) / (two_over_root_pi * expl(-z * z));
  }
  return z;
}

// g(y) for 0 < y < 1; `start` is any estimate of g(y) good to 1e-6.
inline long double erfinv_ratio_reference(long double y, long double start, int steps = 4) {
  const long double x = 1 - y;
  return erfc_inverse(y, start * x, steps) / x;
}

// The largest relative errors of the float kernels that the exhaustive scan
// of every float argument found, rounded up (tests/README.md): the bounds
// that the scan itself and the sampled test of every piece hold them to.
constexpr double kCubicF32Bound = 1.75e-7;
constexpr double kQuinticF32Bound = 1.78e-7;

}  // namespace kt

#endif
