// SPDX-License-Identifier: Apache-2.0
// Beta and F records (distributions/beta.h): both shapes, or both degrees of
// freedom, finite and above zero, else STATUS_BAD_ARGUMENT, before any
// allocation and before the handle check of an update.  F(d1, d2) is
// (d2 / d1) X / (1 - X) for X of beta(d1 / 2, d2 / 2).
#include "distributions/beta.h"
#include "distributions/parameters.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

// Two constants in alternate lanes.
F64 pair_of(double even, double odd) {
  alignas(kVectorBytes) double lanes[kDoubleLanes];
  for (int i = 0; i < kDoubleLanes; ++i) lanes[i] = i % 2 == 0 ? even : odd;
  F64 v;
  __builtin_memcpy(&v, lanes, sizeof v);
  return v;
}

bool rejected_beta(double a, double b, double log_factor, bool ratio, RecordLanes &out) {
  if (!parameters::positive_finite(a) || !parameters::positive_finite(b)) return true;
  const double p = a < b ? a : b, q = a < b ? b : a;
  const double half_alpha = p / 2 + q / 2;  // finite where p + q is not
  const double log_p = __builtin_log(p), log_q = __builtin_log(q);
  const double log_alpha = log_q + __builtin_log1p(p / q);
  const bool bc = p <= 1;
  double c, gamma_or_k1, k2 = 0;
  if (!bc) {
    // 1 / beta = sqrt((2 p q / alpha - 1) / (1 - 2 / alpha)), 2 q / alpha as h,
    // without forming p q or p h
    const double h = 2 / (1 + p / q);
    c = __builtin_sqrt(p) * __builtin_sqrt(h - 1 / p) / __builtin_sqrt(1 - 1 / half_alpha);
    gamma_or_k1 = p + c;
  } else {
    // Cheng's decimals, each at or above its fraction (1/72, 1/24, 7/9): the
    // refusals they bound are the method's, never wider.
    const double delta = 1 + q - p;
    c = p;
    gamma_or_k1 = delta * (0.0138889 + 0.0416667 * p) / (q / p - 0.777778);
    k2 = 0.25 + (0.5 + 0.25 / delta) * p;
  }
  // s, the shape that e^v multiplies: p in BB, q in BC; o the other
  const double log_s = bc ? log_q : log_p, log_o = bc ? log_p : log_q;
  const bool first_is_s = bc ? a > b : a <= b;
  out = {pair_of(log_s, log_o), pair_of(half_alpha, log_alpha), pair_of(c, gamma_or_k1),
         (bc ? 1 : 0) + (first_is_s ? 2 : 0) + (ratio ? 4 : 0), pair_of(k2, log_factor)};
  return false;
}

bool rejected_fisher_f(double d1, double d2, RecordLanes &out) {
  if (!parameters::positive_finite(d1) || !parameters::positive_finite(d2)) return true;
  // halves of the smallest subnormal round up to it, not down to 0
  const double tiny = __builtin_nextafter(0.0, 1.0);
  const double a = d1 / 2 > 0 ? d1 / 2 : tiny, b = d2 / 2 > 0 ? d2 / 2 : tiny;
  return rejected_beta(a, b, __builtin_log(d2) - __builtin_log(d1), true, out);
}
bool rejected_beta(double a, double b, RecordLanes &out) {
  return rejected_beta(a, b, 0, false, out);
}

}  // namespace

extern "C" {
KESTREL_RECORD_CONSTRUCTORS(beta, kBeta, float, (float a, float b), (a, b))
KESTREL_RECORD_CONSTRUCTORS(beta, kBeta, double, (double a, double b), (a, b))
KESTREL_RECORD_CONSTRUCTORS(fisher_f, kFisherF, float, (float d1, float d2), (d1, d2))
KESTREL_RECORD_CONSTRUCTORS(fisher_f, kFisherF, double, (double d1, double d2), (d1, d2))
}  // extern "C"
