// SPDX-License-Identifier: Apache-2.0
// Geometric records (distributions/geometric.h): p from 10^-7 to 1 (so that
// the values fit int32), else STATUS_BAD_ARGUMENT, before any allocation and
// before the handle check of an update.
#include "distributions/geometric.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

constexpr double kSmallestP = 1e-7;

bool rejected_geometric(double p, RecordLanes &out) {
  if (!(p >= kSmallestP && p <= 1)) return true;
  const F64 zero = simd::splat_f64(0.0);
  out = {simd::splat_f64(p), simd::splat_f64(1 / __builtin_log1p(-p)), zero, 0, zero};
  return false;
}

}  // namespace

extern "C" {
KESTREL_COUNT_CONSTRUCTORS(geometric, Geometric, (double p),
                           (kestrel_distribution distribution, double p), (p, lanes))
}  // extern "C"
