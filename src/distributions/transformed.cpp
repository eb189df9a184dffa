// SPDX-License-Identifier: Apache-2.0
// Records of the distributions of distributions/transformed.h: construction
// and update.  Parameters are checked on their bits (no floating-point flag):
// a location must be finite, a scale or shape finite and above zero;
// anything else is STATUS_BAD_ARGUMENT, before any allocation and before the
// handle check of an update.
#include "distributions/parameters.h"
#include "distributions/transformed.h"

using namespace kestrel::KESTREL_VARIANT;

namespace {

using parameters::finite;
using parameters::positive_finite;

// The bits of a vector of floats, not floats widened to doubles: transformed.h casts the lanes
// back to the block's own vector type, so a record serves only the element it was made for.
F64 lanes_of(float x) { return (F64)simd::splat_f32(x); }
F64 lanes_of(double x) { return simd::splat_f64(x); }
// Chosen per element: the double bound 1 - 2^-53 would round to 1 as a float, and the logarithm of
// 1 is the 0 whose logarithm Gumbel and Weibull would then take.
template <class T>
constexpr T kBelowOne = sizeof(T) == 4 ? T(0x1.fffffep-1) : T(0x1.fffffffffffffp-1);

// The record's lanes: location, spread and shape as given, the bound below 1.
template <class T>
RecordLanes lanes(T location, T spread, T shape) {
  return {lanes_of(location), lanes_of(spread), lanes_of(kBelowOne<T>), 1, lanes_of(shape)};
}

// rejected_<name>(parameters..., lanes): true where the parameters are out
// of the domain, else the record's lanes for them.
template <class T>
bool rejected_open_uniform(RecordLanes &out) {
  // The transformation reads neither location nor spread; of these lanes the block uses the bound.
  out = lanes(T(0), T(1), T(0));
  return false;
}
template <class T>
bool rejected_exponential(T scale, RecordLanes &out) {
  if (!positive_finite(scale)) return true;
  // Negated once here so that the block needs a single multiplication: scale 2 stores -2, and u =
  // 0.5 gives -2 * -0.693 = 1.386.
  out = lanes(T(0), T(-scale), T(0));
  return false;
}
template <class T>
bool rejected_rayleigh(T scale, RecordLanes &out) {
  if (!positive_finite(scale)) return true;
  out = lanes(T(0), scale, T(0));
  return false;
}
// The scale is tested before the sign goes in, since Gumbel's negative spread would fail the test.
// On rejection out is left unwritten.
template <class T>
bool rejected_location_scale(T location, T scale, T sign, RecordLanes &out) {
  if (!finite(location) || !positive_finite(scale)) return true;
  out = lanes(location, T(sign * scale), T(0));
  return false;
}
template <class T>
bool rejected_laplace(T location, T scale, RecordLanes &out) {
  return rejected_location_scale(location, scale, T(1), out);
}
template <class T>
bool rejected_logistic(T location, T scale, RecordLanes &out) {
  return rejected_location_scale(location, scale, T(1), out);
}
template <class T>
bool rejected_gumbel(T location, T scale, RecordLanes &out) {
  // Location 1 and scale 2 store the spread -2: u = 0.5 gives log(0.693) = -0.367, hence 1 +
  // 0.733.
  return rejected_location_scale(location, scale, T(-1), out);
}
template <class T>
bool rejected_cauchy(T location, T scale, RecordLanes &out) {
  return rejected_location_scale(location, scale, T(1), out);
}
// The mean may be zero or negative: both parameters describe the logarithm of the values. They act
// in the normal block, which is handed this record; the transformation itself only takes the
// exponential.
template <class T>
bool rejected_lognormal(T mean, T sigma, RecordLanes &out) {
  return rejected_location_scale(mean, sigma, T(1), out);
}
// The shape is here for its test; the record keeps the exponent made from it, which spares the
// block a division per vector.
template <class T>
bool rejected_shape_scale(T shape, T scale, T exponent, RecordLanes &out) {
  if (!positive_finite(shape) || !positive_finite(scale)) return true;
  out = lanes(T(0), scale, exponent);
  return false;
}
template <class T>
bool rejected_weibull(T shape, T scale, RecordLanes &out) {
  // Shape 2 and scale 3 store the exponent 0.5: u = 0.5 gives 3 sqrt(0.693) = 2.50.
  return rejected_shape_scale(shape, scale, T(T(1) / shape), out);
}
template <class T>
bool rejected_pareto(T shape, T scale, RecordLanes &out) {
  // Shape 2 and scale 3 store the exponent -0.5: u = 0.25 gives 3 * 2 = 6. With u below 1 the
  // power is at least 1, so scale is the lower end of the values.
  return rejected_shape_scale(shape, scale, T(T(-1) / shape), out);
}

}  // namespace

// new_<family>_distribution_<element> and update_..., for arity 0, 1 or 2.
#define KESTREL_TRANSFORMED_NEW_(Family, family, element, T, parameters, arguments)   \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(                             \
      new_##family##_distribution_##element) parameters {                        \
    RecordLanes lanes;                                                           \
    if (rejected_##family<T> arguments) {                                        \
      report(STATUS_BAD_ARGUMENT);                                               \
      return nullptr;                                                            \
    }                                                                            \
    return make_record(k##Family, lanes);                                        \
  }
// The body uses the names distribution and lanes, so the parameter list passed in must declare the
// first and the arguments must end with the second. Rejected parameters return before
// update_record is reached.
#define KESTREL_TRANSFORMED_UPDATE_(Family, family, element, T, parameters, arguments)   \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(                             \
      update_##family##_distribution_##element) parameters {                     \
    RecordLanes lanes;                                                           \
    if (rejected_##family<T> arguments) {                                        \
      report(STATUS_BAD_ARGUMENT);                                               \
      return nullptr;                                                            \
    }                                                                            \
    return update_record(distribution, lanes);                                   \
  }
// Without parameters there is nothing to update, so only the constructor is made.
#define KESTREL_TRANSFORMED_0_(Family, family, element, T, first, second) \
  KESTREL_TRANSFORMED_NEW_(Family, family, element, T, (void), (lanes))
#define KESTREL_TRANSFORMED_1_(Family, family, element, T, first, second)            \
  KESTREL_TRANSFORMED_NEW_(Family, family, element, T, (T first), (first, lanes))    \
  KESTREL_TRANSFORMED_UPDATE_(Family, family, element, T,                            \
                              (kestrel_distribution distribution, T first), (first, lanes))
#define KESTREL_TRANSFORMED_2_(Family, family, element, T, first, second)            \
  KESTREL_TRANSFORMED_NEW_(Family, family, element, T, (T first, T second),          \
                           (first, second, lanes))                                   \
  KESTREL_TRANSFORMED_UPDATE_(Family, family, element, T,                            \
                              (kestrel_distribution distribution, T first, T second), \
                              (first, second, lanes))
// The arity picks the macro by token pasting: 2 calls KESTREL_TRANSFORMED_2_. The check column is
// ignored here; the tests are those of the rejected_ functions.
#define KESTREL_TRANSFORMED_CONSTRUCTORS_(Family, family, arity, check, first, second)       \
  KESTREL_CAT3(KESTREL_TRANSFORMED_, arity, _)(Family, family, float, float, first, second) \
  KESTREL_CAT3(KESTREL_TRANSFORMED_, arity, _)(Family, family, double, double, first, second)

extern "C" {
// Each name in the list needs its rejected_ function above and its k constant, or this does not
// compile.
KESTREL_TRANSFORMED_DISTRIBUTIONS(KESTREL_TRANSFORMED_CONSTRUCTORS_)
}  // extern "C"
