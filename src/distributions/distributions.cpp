// SPDX-License-Identifier: Apache-2.0
// Distribution records: construction, update in place, delete.  Every check
// of the parameters comes before the allocation, and before the handle check
// in the updates; an update never changes the record's kind.
#include "distributions/distributions.h"

using namespace kestrel::KESTREL_VARIANT;

namespace kestrel {
namespace KESTREL_VARIANT {

KESTREL_REGCALL kestrel_distribution delete_distribution_record(
    kestrel_distribution distribution) {
  if (distribution == nullptr) {
    report(STATUS_NULL_DISTRIBUTION);
    return nullptr;
  }
  platform::release_aligned(distribution);
  return nullptr;
}

kestrel_distribution make_record(int32_t kind, const RecordLanes &lanes) {
  DistributionRecord *record = allocate_record<DistributionRecord>();
  if (record == nullptr) return nullptr;
  // The padding after the kind too: records of equal parameters are equal bytes.
  __builtin_memset(record, 0, offsetof(DistributionRecord, location));
  record->kind = kind;
  record->location = lanes.location;
  record->spread = lanes.spread;
  record->bound = lanes.bound;
  record->bounded = lanes.bounded;
  record->shape = lanes.shape;
  return reinterpret_cast<kestrel_distribution>(record);
}

kestrel_distribution update_record(kestrel_distribution distribution, const RecordLanes &lanes) {
  if (distribution == nullptr) {
    report(STATUS_NULL_DISTRIBUTION);
    return nullptr;
  }
  DistributionRecord *record = as_record(distribution);
  record->location = lanes.location;
  record->spread = lanes.spread;
  record->bound = lanes.bound;
  record->bounded = lanes.bounded;
  record->shape = lanes.shape;
  return distribution;
}

namespace {

using Lanes = RecordLanes;

// Whether a + (b - a) * u, u at most 1, can come out above b: where b - a
// was rounded up (or overflowed), and where the factor (b - a) * scale can be
// subnormal and so not exact (the scales go down to 2^-59).  Otherwise the
// factor is exact and no rounding mode takes a value past a + (b - a) <= b.
// A NaN spread gives NaN values, which nothing bounds.
template <class T>
int32_t can_pass_b(T a, T b, T spread) {
  const T smallest = sizeof(T) == 4 ? T(0x1p-67) : T(0x1p-963);
  if (!simd::at_least(spread, spread)) return 0;
  return simd::below(simd::subtract_downward(b, a), spread) || simd::below(spread, smallest);
}

// int bounds: both exact as doubles, and so is their difference (< 2^32).
bool rejected_uniform(int32_t a, int32_t b, Lanes &lanes) {
  if (b <= a) return true;
  lanes = {simd::splat_f64(a), simd::splat_f64(double(b) - double(a)), simd::splat_f64(b), 0,
           F64{}};
  return false;
}
// float and double bounds: an ordered comparison, so a NaN bound passes.
bool rejected_uniform(float a, float b, Lanes &lanes) {
  if (simd::at_least(a, b)) return true;
  const float spread = simd::subtract_to_nearest(b, a);
  lanes = {(F64)simd::splat_f32(a), (F64)simd::splat_f32(spread), (F64)simd::splat_f32(b),
           can_pass_b(a, b, spread), F64{}};
  return false;
}
bool rejected_uniform(double a, double b, Lanes &lanes) {
  if (simd::at_least(a, b)) return true;
  const double spread = simd::subtract_to_nearest(b, a);
  lanes = {simd::splat_f64(a), simd::splat_f64(spread), simd::splat_f64(b),
           can_pass_b(a, b, spread), F64{}};
  return false;
}
// A standard deviation of zero or less is rejected; NaN passes.  A uniform
// record updated with these parameters is bounded by mean + deviation
// rounded to nearest.
bool rejected_normal(float mean, float deviation, Lanes &lanes) {
  if (simd::at_least(0.0f, deviation)) return true;
  lanes = {(F64)simd::splat_f32(mean), (F64)simd::splat_f32(deviation),
           (F64)simd::splat_f32(simd::subtract_to_nearest(mean, -deviation)), 1, F64{}};
  return false;
}
bool rejected_normal(double mean, double deviation, Lanes &lanes) {
  if (simd::at_least(0.0, deviation)) return true;
  lanes = {simd::splat_f64(mean), simd::splat_f64(deviation),
           simd::splat_f64(simd::subtract_to_nearest(mean, -deviation)), 1, F64{}};
  return false;
}

}  // namespace
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#define KESTREL_DISTRIBUTION_CONSTRUCTORS(family, kind, rejection, element, T, first, second) \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(                            \
      new_##family##_distribution_##element)(T first, T second) {                     \
    Lanes lanes;                                                                \
    if (rejected_##family(first, second, lanes)) {                              \
      report(rejection);                                               \
      return nullptr;                                                           \
    }                                                                           \
    return make_record(kind, lanes);                                                   \
  }                                                                             \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(                            \
      update_##family##_distribution_##element)(kestrel_distribution distribution,    \
                                          T first, T second) {                  \
    Lanes lanes;                                                                \
    if (rejected_##family(first, second, lanes)) {                              \
      report(rejection);                                               \
      return nullptr;                                                           \
    }                                                                           \
    return update_record(distribution, lanes);                                         \
  }

extern "C" {
// Uniform bounds not increasing: STATUS_BAD_PARAMETERS; a standard deviation
// not positive: STATUS_BAD_ARGUMENT.
KESTREL_DISTRIBUTION_CONSTRUCTORS(uniform, kUniform, STATUS_BAD_PARAMETERS, int, int32_t, a, b)
KESTREL_DISTRIBUTION_CONSTRUCTORS(uniform, kUniform, STATUS_BAD_PARAMETERS, float, float, a, b)
KESTREL_DISTRIBUTION_CONSTRUCTORS(uniform, kUniform, STATUS_BAD_PARAMETERS, double, double, a, b)
KESTREL_DISTRIBUTION_CONSTRUCTORS(normal, kNormal, STATUS_BAD_ARGUMENT, float, float, mean,
                                  deviation)
KESTREL_DISTRIBUTION_CONSTRUCTORS(normal, kNormal, STATUS_BAD_ARGUMENT, double, double, mean,
                                  deviation)
}  // extern "C"
