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

}  // namespace kt

#endif
