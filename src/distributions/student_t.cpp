// SPDX-License-Identifier: Apache-2.0
// Student's t records (distributions/student_t.h): degrees of freedom
// finite and above zero, else STATUS_BAD_ARGUMENT, before any allocation and
// before the handle check of an update.
#include "distributions/parameters.h"
#include "distributions/student_t.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

bool rejected_student_t(double degrees, RecordLanes &out) {
  if (!parameters::positive_finite(degrees)) return true;
  out = {simd::splat_f64(degrees), simd::splat_f64(-2 / degrees),
         simd::splat_f64(__builtin_log(degrees)), 0, simd::splat_f64(0.0)};
  return false;
}

}  // namespace

extern "C" {
KESTREL_RECORD_CONSTRUCTORS(student_t, kStudentT, float, (float degrees), (degrees))
KESTREL_RECORD_CONSTRUCTORS(student_t, kStudentT, double, (double degrees), (degrees))
}  // extern "C"
