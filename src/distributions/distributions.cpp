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

namespace {

// The lanes a record holds for its two parameters.
struct Lanes {
  F64 location;
  F64 spread;
};

// int bounds: both exact as doubles, and so is their difference (< 2^32).
bool rejected_uniform(int32_t a, int32_t b, Lanes &lanes) {
  if (b <= a) return true;
  lanes = {simd::splat_f64(a), simd::splat_f64(double(b) - double(a))};
  return false;
}
// float and double bounds: an ordered comparison, so a NaN bound passes.
bool rejected_uniform(float a, float b, Lanes &lanes) {
  if (a >= b) return true;
  lanes = {(F64)simd::splat_f32(a), (F64)simd::splat_f32(simd::subtract_to_nearest(b, a))};
  return false;
}
bool rejected_uniform(double a, double b, Lanes &lanes) {
  if (a >= b) return true;
  lanes = {simd::splat_f64(a), simd::splat_f64(simd::subtract_to_nearest(b, a))};
  return false;
}
// A standard deviation of zero or less is rejected; NaN passes.
bool rejected_normal(float mean, float deviation, Lanes &lanes) {
  if (0.0f >= deviation) return true;
  lanes = {(F64)simd::splat_f32(mean), (F64)simd::splat_f32(deviation)};
  return false;
}
bool rejected_normal(double mean, double deviation, Lanes &lanes) {
  if (0.0 >= deviation) return true;
  lanes = {simd::splat_f64(mean), simd::splat_f64(deviation)};
  return false;
}

kestrel_distribution make(int32_t kind, const Lanes &lanes) {
  DistributionRecord *record = allocate_record<DistributionRecord>();
  if (record == nullptr) return nullptr;
  record->kind = kind;
  record->location = lanes.location;
  record->spread = lanes.spread;
  return reinterpret_cast<kestrel_distribution>(record);
}

kestrel_distribution update(kestrel_distribution distribution, const Lanes &lanes) {
  if (distribution == nullptr) {
    report(STATUS_NULL_DISTRIBUTION);
    return nullptr;
  }
  DistributionRecord *record = as_record(distribution);
  record->location = lanes.location;
  record->spread = lanes.spread;
  return distribution;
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
    return make(kind, lanes);                                                   \
  }                                                                             \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(                            \
      update_##family##_distribution_##element)(kestrel_distribution distribution,    \
                                          T first, T second) {                  \
    Lanes lanes;                                                                \
    if (rejected_##family(first, second, lanes)) {                              \
      report(rejection);                                               \
      return nullptr;                                                           \
    }                                                                           \
    return update(distribution, lanes);                                         \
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
