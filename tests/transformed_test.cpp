// SPDX-License-Identifier: Apache-2.0
// The distributions made by one transformation, in one variant: the open
// uniform values against the engine's raw stream, every other distribution
// against its transformation of those values (or of the normal values)
// computed in long double by the C library, for every engine kind and
// blocks of every size; the records' refusals and updates.
#include <kestrel_stream.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "support/distribution_draws.h"
#include "distributions/distributions.h"
#include "support/engines.h"

using kt::draw;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A record of float or double elements.
struct Records {
  std::function<kestrel_distribution()> make_float, make_double;
};

// One distribution with fixed parameters: its records, its exact value for
// an open uniform u (or, of_normal, for a normal value z of the same mean
// and sigma), and the location and scale that bound its rounding error.
struct Transformed {
  const char *name;
  Records records;
  std::function<long double(long double)> exact;
  // Read only by allowed(), which divides by the scale, so it must be positive. For lognormal they
  // are 0 and 1 instead of the record's 0.5 and 0.8, because the normal input already carries
  // those two.
  double location, scale;
  bool of_normal;
};

// The same literals go to both constructors, so the float one gets them rounded to float. That
// costs nothing for values such as 1.5 or 0.25, which are exact in binary. The 0.8 of lognormal is
// not, but its normal input is made with 0.8f, so both sides round alike.
#define KT_RECORDS(name, ...)                                                  \
  Records {                                                                    \
    [] { return V(new_##name##_distribution_float)(__VA_ARGS__); },            \
        [] { return V(new_##name##_distribution_double)(__VA_ARGS__); }        \
  }

const long double kPi = 3.141592653589793238462643383279502884L;

// tan(pi (u - 1/2)) without the loss of pi (u - 1/2) near the poles.
long double tan_pi_centred(long double u) {
  // Uses tan(pi (u - 1/2)) = -1 / tan(pi u), and its mirror image above one half, so the tangent's
  // argument stays between 0 and pi / 2 and is small near a pole. For u = 0.25 it gives -1, for u
  // = 0.75 it gives 1.
  return u < 0.5L ? -1 / std::tan(kPi * u) : 1 / std::tan(kPi * (1 - u));
}

// Built once, on the first call. Each row states its parameters twice, as the record's arguments
// and as literals inside the exact formula, so both must be changed together, and the location and
// scale with them.
const std::vector<Transformed> &table() {
  static const std::vector<Transformed> rows = {
      {"exponential", KT_RECORDS(exponential, 2), [](long double u) { return -2 * std::log(u); },
       0, 2, false},
      {"rayleigh", KT_RECORDS(rayleigh, 1.5),
       [](long double u) { return 1.5L * std::sqrt(-2 * std::log(u)); }, 0, 1.5, false},
      {"laplace", KT_RECORDS(laplace, -1, 2),
       [](long double u) {
         // Each branch takes the log of a number no greater than 1, which makes the two sides
         // mirror images about the location -1: u = 0.25 gives -1 + 2 log 0.5, about -2.39, and u
         // = 0.75 gives about 0.39.
         return u < 0.5L ? -1 + 2 * std::log(2 * u) : -1 - 2 * std::log(2 * (1 - u));
       },
       -1, 2, false},
      {"logistic", KT_RECORDS(logistic, 1, 0.5),
       [](long double u) { return 1 + 0.5L * std::log(u / (1 - u)); }, 1, 0.5, false},
      {"gumbel", KT_RECORDS(gumbel, 0.5, 2),
       [](long double u) { return 0.5L - 2 * std::log(-std::log(u)); }, 0.5, 2, false},
      {"cauchy", KT_RECORDS(cauchy, 3, 0.25),
       [](long double u) { return 3 + 0.25L * tan_pi_centred(u); }, 3, 0.25, false},
      {"weibull 0.75", KT_RECORDS(weibull, 0.75, 2),
       [](long double u) { return 2 * std::pow(-std::log(u), 1 / 0.75L); }, 0, 2, false},
      {"weibull 4", KT_RECORDS(weibull, 4, 1),
       [](long double u) { return std::pow(-std::log(u), 0.25L); }, 0, 1, false},
      {"pareto", KT_RECORDS(pareto, 2.5, 1.5),
       [](long double u) { return 1.5L * std::pow(u, -1 / 2.5L); }, 0, 1.5, false},
      {"lognormal", KT_RECORDS(lognormal, 0.5, 0.8), [](long double z) { return std::exp(z); }, 0,
       1, true},
  };
  return rows;
}

// The largest error allowed, in units of the element's epsilon: relative to
// the value, widened by the log of its ratio to the scale for the
// transformations through exp (whose argument carries that absolute
// error), and by the location and scale that the last step adds.
constexpr long double kTolerance = 8;
// The result counts epsilons; check_transform multiplies it by the epsilon of T. For the
// exponential row and u = 0.5 the exact value is 1.386, its ratio to the scale 0.693 and the
// widening 0.367, so 8 * (1.386 * 1.367 + 0 + 2) allows about 31 epsilons.
long double allowed(long double exact, const Transformed &t) {
  const long double magnitude = std::fabs(exact);
  // An exact value of 0 would make the log infinite and its product with 0 a NaN, which no
  // comparison accepts. With the widening at 0 the allowance falls back to the location and scale
  // terms.
  const long double widening = magnitude > 0 ? std::fabs(std::log(magnitude / t.scale)) : 0;
  return kTolerance * (magnitude * (1 + widening) + std::fabs(t.location) + t.scale);
}

class Transformations : public VariantTest {};

// Two engines start from one seed: the first is read one raw value at a time, the second through
// draw() in blocks of varying sizes. Element i must match raw value i, so a value lost or repeated
// where two blocks meet shifts the rest and fails.
template <class T>
void check_open_uniform(const kt::Engine &kind) {
  SCOPED_TRACE(std::string(kind.name) + (sizeof(T) == 4 ? " float" : " double"));
  kestrel_engine raw = kind.make(2027), engine = kind.make(2027);
  kestrel_distribution d = sizeof(T) == 4 ? V(new_open_uniform_distribution_float)()
                                          : V(new_open_uniform_distribution_double)();
  std::mt19937 sizes(7);
  const std::vector<T> u = draw<T>(engine, d, 3000, sizes);
  // 2^-59 for mcg59, 1 / (2^31 - 1) for the 31-bit kinds, 2^-32 for the others.
  const long double scale = kind.kind == KESTREL_ENGINE_MCG59 ? 0x1p-59L
                            : kind.kind == KESTREL_ENGINE_RAND0 || kind.kind == KESTREL_ENGINE_RAND ||
                                    kind.kind == KESTREL_ENGINE_MCG31M1
                                ? 1 / 2147483647.0L
                                : 0x1p-32L;
  for (size_t i = 0; i < u.size(); ++i) {
    // Called exactly once per element, to keep the raw engine level with the drawn values;
    // raw_bits picks the call that yields this kind's raw type.
    const uint64_t r = kind.raw_bits == 64 ? V(generate_ulong)(raw) : V(generate_uint)(raw);
    // The half keeps the result off both ends: raw 0 gives half a step, and 2^32 - 1 gives 1 -
    // 2^-33. A 59-bit raw value plus one half takes 60 significant bits, more than a double has,
    // hence long double.
    const long double exact = (r + 0.5L) * scale;
    // Both bounds are strict because the transformations take log(u) or log(1 - u). The upper one
    // does not follow from the formula: 1 - 2^-33 rounded to float is 1.
    ASSERT_GT(u[i], T(0)) << i;
    ASSERT_LT(u[i], T(1)) << i;
    // Two roundings at most (the raw value's conversion, the scaling), or
    // the bound below 1.
    ASSERT_LE(std::fabs(u[i] - exact), 2 * std::numeric_limits<T>::epsilon() * exact) << i;
  }
  V(delete_distribution)(d);
  V(delete_engine)(engine);
  V(delete_engine)(raw);
}

TEST_F(Transformations, OpenUniformValuesAreTheHalfShiftedScaledStreamInsideZeroOne) {
  for (const kt::Engine &kind : kt::kEngines) {
    check_open_uniform<float>(kind);
    check_open_uniform<double>(kind);
  }
}

// x and y come from engines of one seed, x through the input distribution and y through the one
// under test. The comparison by index holds only if each transformed value uses up the engine
// exactly as one input does, and is computed from that input as rounded to T.
template <class T>
void check_transform(const kt::Engine &kind, const Transformed &t) {
  SCOPED_TRACE(std::string(kind.name) + " " + t.name + (sizeof(T) == 4 ? " float" : " double"));
  constexpr bool kFloat = sizeof(T) == 4;
  kestrel_engine source = kind.make(99), engine = kind.make(99);
  kestrel_distribution inputs;
  if (t.of_normal) {
    // These must stay equal to the parameters of the lognormal row; another row of normal values
    // with a different mean or sigma would need its own inputs here.
    inputs = kFloat ? V(new_normal_distribution_float)(0.5f, 0.8f)
                    : V(new_normal_distribution_double)(0.5, 0.8);
  } else {
    inputs = kFloat ? V(new_open_uniform_distribution_float)()
                    : V(new_open_uniform_distribution_double)();
  }
  kestrel_distribution d = kFloat ? t.records.make_float() : t.records.make_double();
  ASSERT_NE(d, nullptr);
  // Different seeds cut the two sequences into blocks at different places, so agreement also shows
  // that the values do not depend on the block sizes.
  std::mt19937 sizes(11), input_sizes(12);
  const std::vector<T> x = draw<T>(source, inputs, 4000, input_sizes);
  const std::vector<T> y = draw<T>(engine, d, 4000, sizes);
  long double worst = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const long double exact = t.exact(x[i]);
    const long double error = std::fabs(y[i] - exact) /
                              (allowed(exact, t) * std::numeric_limits<T>::epsilon());
    worst = std::max(worst, error);
    // A NaN fails here as well, since it is not less than or equal to 1, and so does an infinity
    // where the exact value is finite.
    ASSERT_LE(error, 1) << "at " << i << ": input " << x[i] << ", " << y[i] << " for "
                        << double(exact);
  }
  V(delete_distribution)(d);
  V(delete_distribution)(inputs);
  V(delete_engine)(engine);
  V(delete_engine)(source);
}

TEST_F(Transformations, ValuesAreTheExactTransformOfTheirInputsWithinTheStatedError) {
  for (const kt::Engine &kind : kt::kEngines) {
    for (const Transformed &t : table()) {
      check_transform<float>(kind, t);
      check_transform<double>(kind, t);
    }
  }
}

// Parameters outside each domain: every constructor and update refuses
// them with STATUS_BAD_ARGUMENT, an update leaving its record as it was.
struct Refusal {
  const char *name;
  // One signature serves distributions of one and of two parameters, so the test can loop over
  // both; those with one parameter ignore the second argument.
  std::function<kestrel_distribution(double, double)> make_float, make_double;
  std::function<kestrel_distribution(kestrel_distribution, double, double)> update_float,
      update_double;
  std::vector<std::pair<double, double>> bad;
  // Must stay inside the domain when the first is doubled and the second tripled, since the test
  // updates to those values: {1, 2} becomes {2, 6} and {2, 0} becomes {4, 0}.
  std::pair<double, double> good;
};

// The bad list and the good pair arrive through the variadic part because the preprocessor splits
// {2, 0} at its comma; __VA_ARGS__ joins the pieces again. The casts to float keep 0, -0,
// infinities and NaN what they are, so one list of bad values serves both element types.
#define KT_REFUSAL_1(name, ...)                                                            \
  {#name,                                                                                  \
   [](double a, double) { return V(new_##name##_distribution_float)(float(a)); },          \
   [](double a, double) { return V(new_##name##_distribution_double)(a); },                \
   [](kestrel_distribution d, double a, double) {                                          \
     return V(update_##name##_distribution_float)(d, float(a));                            \
   },                                                                                      \
   [](kestrel_distribution d, double a, double) {                                          \
     return V(update_##name##_distribution_double)(d, a);                                  \
   },                                                                                      \
   __VA_ARGS__}
#define KT_REFUSAL_2(name, ...)                                                            \
  {#name,                                                                                  \
   [](double a, double b) { return V(new_##name##_distribution_float)(float(a), float(b)); }, \
   [](double a, double b) { return V(new_##name##_distribution_double)(a, b); },           \
   [](kestrel_distribution d, double a, double b) {                                        \
     return V(update_##name##_distribution_float)(d, float(a), float(b));                  \
   },                                                                                      \
   [](kestrel_distribution d, double a, double b) {                                        \
     return V(update_##name##_distribution_double)(d, a, b);                               \
   },                                                                                      \
   __VA_ARGS__}

// Only the first of each pair is used. The domain is the finite numbers above 0; -0.0 compares
// equal to 0 and must be refused like it. The chi-square and Student t parameters share this list.
const std::vector<std::pair<double, double>> kBadScale = {
    {0, 0}, {-0.0, 0}, {-1, 0}, {kInf, 0}, {-kInf, 0}, {kNaN, 0}};
// A location may be any finite number, a scale must be finite and positive. Each pair breaks one
// of the two rules and keeps the other parameter valid.
const std::vector<std::pair<double, double>> kBadLocationScale = {
    {0, 0}, {0, -1}, {0, -0.0}, {0, kInf}, {0, kNaN}, {kInf, 1}, {-kInf, 1}, {kNaN, 1}};
const std::vector<std::pair<double, double>> kBadShapeScale = {
    {0, 1}, {-1, 1}, {kInf, 1}, {kNaN, 1}, {1, 0}, {1, -2}, {1, kInf}, {1, kNaN}};

TEST_F(Transformations, RecordsRefuseParametersOutsideTheirDomainAndUpdatesKeepTheRecord) {
  const std::vector<Refusal> refusals = {
      KT_REFUSAL_1(exponential, kBadScale, {2, 0}),
      KT_REFUSAL_1(rayleigh, kBadScale, {2, 0}),
      KT_REFUSAL_2(laplace, kBadLocationScale, {1, 2}),
      KT_REFUSAL_2(logistic, kBadLocationScale, {1, 2}),
      KT_REFUSAL_2(gumbel, kBadLocationScale, {1, 2}),
      KT_REFUSAL_2(cauchy, kBadLocationScale, {1, 2}),
      KT_REFUSAL_2(lognormal, kBadLocationScale, {1, 2}),
      KT_REFUSAL_2(weibull, kBadShapeScale, {1, 2}),
      KT_REFUSAL_2(pareto, kBadShapeScale, {1, 2}),
      KT_REFUSAL_2(gamma, kBadShapeScale, {1, 2}),
      KT_REFUSAL_1(chi_square, kBadScale, {2, 0}),
      KT_REFUSAL_1(student_t, kBadScale, {2, 0}),
      KT_REFUSAL_2(beta, kBadShapeScale, {1, 2}),
      KT_REFUSAL_2(fisher_f, kBadShapeScale, {1, 2}),
  };
  for (const Refusal &r : refusals) {
    for (int element = 0; element < 2; ++element) {
      const auto &make = element == 0 ? r.make_float : r.make_double;
      const auto &update = element == 0 ? r.update_float : r.update_double;
      kestrel_distribution d = make(r.good.first, r.good.second);
      ASSERT_NE(d, nullptr) << r.name;
      const size_t bytes = sizeof(kt::variant::DistributionRecord);
      // Compared as raw bytes, so that a refused update which changed any part of the record
      // before giving up would show.
      const std::vector<unsigned char> before = kt::record_bytes(d, bytes);
      for (const auto &[a, b] : r.bad) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(element) + ": " +
                     std::to_string(a) + ", " + std::to_string(b));
        // Cleared before each call, or the status left by the previous refusal would satisfy the
        // check.
        V(set_status)(STATUS_OK);
        EXPECT_EQ(make(a, b), nullptr);
        EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
        V(set_status)(STATUS_OK);
        EXPECT_EQ(update(d, a, b), nullptr);
        EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
        EXPECT_EQ(kt::record_bytes(d, bytes), before);
        // The parameters are checked before the handle.
        V(set_status)(STATUS_OK);
        EXPECT_EQ(update(nullptr, a, b), nullptr);
        EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
      }
      V(set_status)(STATUS_OK);
      EXPECT_EQ(update(nullptr, r.good.first, r.good.second), nullptr);
      EXPECT_EQ(V(get_status)(), STATUS_NULL_DISTRIBUTION);
      // An update to other parameters makes the record a fresh one of them.
      kestrel_distribution fresh = make(r.good.first * 2, r.good.second * 3);
      EXPECT_EQ(update(d, r.good.first * 2, r.good.second * 3), d);
      // Equal bytes mean that nothing of the old parameters is left behind. They also require the
      // constructor to set every byte compared, padding included.
      EXPECT_EQ(kt::record_bytes(d, bytes), kt::record_bytes(fresh, bytes)) << r.name;
      // No int values.
      kestrel_engine engine = V(new_mcg59_engine)(1);
      V(set_status)(STATUS_OK);
      EXPECT_EQ(V(generate_int)(engine, d), 0);
      EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
      V(delete_engine)(engine);
      V(delete_distribution)(fresh);
      V(delete_distribution)(d);
    }
  }
}

}  // namespace

namespace {

// Poisson means outside [0, 10^9], in the vector interface and the stream's
// fill: refused with STATUS_BAD_ARGUMENT, nothing made, written or moved.
TEST_F(Transformations, PoissonRefusesMeansOutsideItsDomainInBothInterfaces) {
  // -1e-300 would pass a check made after rounding to float, and 10^9 (1 + 10^-15) lies only about
  // a millionth above the upper bound. 3e9 does not even fit an int32_t.
  const double bad[] = {-1, -1e-300, kNaN, kInf, -kInf, 1e9 * (1 + 1e-15), 3e9};
  kestrel_distribution d = V(new_poisson_distribution_int)(7);
  ASSERT_NE(d, nullptr);
  const std::vector<unsigned char> before =
      kt::record_bytes(d, sizeof(kt::variant::DistributionRecord));
  for (double lambda : bad) {
    SCOPED_TRACE(lambda);
    V(set_status)(STATUS_OK);
    EXPECT_EQ(V(new_poisson_distribution_int)(lambda), nullptr);
    EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(V(update_poisson_distribution_int)(d, lambda), nullptr);
    EXPECT_EQ(kt::record_bytes(d, sizeof(kt::variant::DistributionRecord)), before);
    kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, KESTREL_VARIANT_AUTO);
    // A count is never negative, so an element the refused fill had written would no longer be -7.
    int32_t out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(kestrel_stream_fill_poisson_int32(stream, lambda, 4, out), STATUS_BAD_ARGUMENT);
    for (int32_t v : out) EXPECT_EQ(v, -7);
    uint32_t next, fresh;
    // The twin has the same seed and is given no refused fill; an equal next word from both shows
    // that the refusal used up nothing of the stream.
    kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, KESTREL_VARIANT_AUTO);
    ASSERT_EQ(kestrel_stream_fill_u32(stream, 1, &next), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_u32(twin, 1, &fresh), STATUS_OK);
    EXPECT_EQ(next, fresh);
    kestrel_stream_delete(twin);
    kestrel_stream_delete(stream);
  }
  // The edges of the domain: all zeros, and values about 10^9.
  kestrel_engine engine = V(new_mt19937_engine)(3);
  ASSERT_EQ(V(update_poisson_distribution_int)(d, 0.0), d);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(V(generate_int)(engine, d), 0);
  ASSERT_EQ(V(update_poisson_distribution_int)(d, 1e9), d);
  // The standard deviation is sqrt(10^9), about 31623, so the bound is ten of them, and a correct
  // generator has practically no chance of missing it.
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(V(generate_int)(engine, d), 1e9, 10 * 31623);
  V(delete_engine)(engine);
  V(delete_distribution)(d);
}

// Binomial parameters outside n >= 0, 0 <= p <= 1: refused in both
// interfaces, nothing made, written or moved; the edges give constants.
TEST_F(Transformations, BinomialRefusesParametersOutsideItsDomainInBothInterfaces) {
  const std::pair<int32_t, double> bad[] = {{-1, 0.5}, {10, -1e-300}, {10, 1 + 1e-15},
                                            {10, kNaN}, {10, kInf}, {INT32_MIN, 0.5}};
  kestrel_distribution d = V(new_binomial_distribution_int)(30, 0.4);
  ASSERT_NE(d, nullptr);
  const size_t bytes = sizeof(kt::variant::DistributionRecord);
  const std::vector<unsigned char> before = kt::record_bytes(d, bytes);
  for (const auto &[trials, p] : bad) {
    SCOPED_TRACE(std::to_string(trials) + " " + std::to_string(p));
    V(set_status)(STATUS_OK);
    EXPECT_EQ(V(new_binomial_distribution_int)(trials, p), nullptr);
    EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(V(update_binomial_distribution_int)(d, trials, p), nullptr);
    EXPECT_EQ(kt::record_bytes(d, bytes), before);
    kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 1, KESTREL_VARIANT_AUTO);
    kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_MCG59, 1, KESTREL_VARIANT_AUTO);
    int32_t out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(kestrel_stream_fill_binomial_int32(stream, trials, p, 4, out), STATUS_BAD_ARGUMENT);
    for (int32_t v : out) EXPECT_EQ(v, -7);
    uint64_t next, fresh;
    ASSERT_EQ(kestrel_stream_fill_u64(stream, 1, &next), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_u64(twin, 1, &fresh), STATUS_OK);
    EXPECT_EQ(next, fresh);
    kestrel_stream_delete(twin);
    kestrel_stream_delete(stream);
  }
  kestrel_engine engine = V(new_mcg59_engine)(3);
  // Either n = 0 or p = 0 gives 0, and p = 1 gives n. INT32_MAX checks that the largest count
  // comes back without overflow.
  const std::pair<int32_t, double> constants[] = {{0, 0.5}, {7, 0.0}, {7, 1.0}, {INT32_MAX, 1.0}};
  for (const auto &[trials, p] : constants) {
    ASSERT_EQ(V(update_binomial_distribution_int)(d, trials, p), d);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(V(generate_int)(engine, d), p == 0 ? 0 : trials);
  }
  V(delete_engine)(engine);
  V(delete_distribution)(d);
}

// Negative binomial and hypergeometric parameters outside their domains:
// refused in both interfaces with STATUS_BAD_ARGUMENT, nothing made,
// written or moved, an update keeping the record's bytes.
struct CountRefusal {
  // The first letter is also read by the test, to choose a record of the same family, so the
  // labels of the two families must not begin alike.
  std::string label;
  std::function<kestrel_distribution()> make;
  std::function<kestrel_distribution(kestrel_distribution)> update;
  std::function<int(kestrel_stream, size_t, int32_t *)> fill;
};
CountRefusal negative_binomial_refusal(double k, double p) {
  return {"negative binomial " + std::to_string(k) + " " + std::to_string(p),
          [=] { return V(new_negative_binomial_distribution_int)(k, p); },
          [=](kestrel_distribution d) { return V(update_negative_binomial_distribution_int)(d, k, p); },
          [=](kestrel_stream s, size_t n, int32_t *out) {
            return kestrel_stream_fill_negative_binomial_int32(s, k, p, n, out);
          }};
}
// Here good and bad are the two kinds of item in the population and sample is the number drawn;
// bad does not mean a parameter to be refused.
CountRefusal hypergeometric_refusal(int32_t good, int32_t bad, int32_t sample) {
  return {"hypergeometric " + std::to_string(good) + " " + std::to_string(bad) + " " +
              std::to_string(sample),
          [=] { return V(new_hypergeometric_distribution_int)(good, bad, sample); },
          [=](kestrel_distribution d) {
            return V(update_hypergeometric_distribution_int)(d, good, bad, sample);
          },
          [=](kestrel_stream s, size_t n, int32_t *out) {
            return kestrel_stream_fill_hypergeometric_int32(s, good, bad, sample, n, out);
          }};
}

TEST_F(Transformations, NegativeBinomialAndHypergeometricRefuseParametersOutsideTheirDomains) {
  // The p of 1e-7 (1 - 1e-12) lies just below the smallest accepted, 1e-7. Sample 11 exceeds the
  // population 5 + 5. Two sets have populations past INT32_MAX, namely INT32_MAX + 1 and 2^30 +
  // 2^30 = 2^31, sums that overflow if formed in int32_t. The mean for k = 11 and p = 1e-7 is
  // about 1.1 * 10^8.
  const CountRefusal refusals[] = {
      negative_binomial_refusal(0, 0.5), negative_binomial_refusal(-1, 0.5),
      negative_binomial_refusal(kNaN, 0.5), negative_binomial_refusal(kInf, 0.5),
      negative_binomial_refusal(2, 0), negative_binomial_refusal(2, 1e-7 * (1 - 1e-12)),
      negative_binomial_refusal(2, 1 + 1e-15), negative_binomial_refusal(2, kNaN),
      // the mean k (1 - p) / p above 10^8
      negative_binomial_refusal(1e8 + 2, 0.5), negative_binomial_refusal(11, 1e-7),
      hypergeometric_refusal(-1, 5, 2), hypergeometric_refusal(5, -1, 2),
      hypergeometric_refusal(5, 5, -1), hypergeometric_refusal(5, 5, 11),
      hypergeometric_refusal(INT32_MAX, 1, 1), hypergeometric_refusal(INT32_MIN, 5, 0),
      hypergeometric_refusal(1 << 30, 1 << 30, 0)};
  for (const CountRefusal &refusal : refusals) {
    SCOPED_TRACE(refusal.label);
    const bool negative_binomial = refusal.label[0] == 'n';
    kestrel_distribution d = negative_binomial
                                 ? V(new_negative_binomial_distribution_int)(3, 0.4)
                                 : V(new_hypergeometric_distribution_int)(30, 40, 20);
    ASSERT_NE(d, nullptr);
    const size_t bytes = sizeof(kt::variant::DistributionRecord);
    const std::vector<unsigned char> before = kt::record_bytes(d, bytes);
    V(set_status)(STATUS_OK);
    EXPECT_EQ(refusal.make(), nullptr);
    EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(refusal.update(d), nullptr);
    EXPECT_EQ(kt::record_bytes(d, bytes), before);
    kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 1, KESTREL_VARIANT_AUTO);
    kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_MCG59, 1, KESTREL_VARIANT_AUTO);
    int32_t out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(refusal.fill(stream, 4, out), STATUS_BAD_ARGUMENT);
    for (int32_t v : out) EXPECT_EQ(v, -7);
    uint64_t next, fresh;
    ASSERT_EQ(kestrel_stream_fill_u64(stream, 1, &next), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_u64(twin, 1, &fresh), STATUS_OK);
    EXPECT_EQ(next, fresh);
    kestrel_stream_delete(twin);
    kestrel_stream_delete(stream);
    V(delete_distribution)(d);
  }
}

// The edges of both domains: constants where the count cannot vary, and
// every value inside the support where it can.
TEST_F(Transformations, NegativeBinomialAndHypergeometricEdgesStayInTheirSupport) {
  kestrel_engine engine = V(new_mt19937_engine)(11);
  struct Constant {
    kestrel_distribution record;
    int32_t value;
  };
  // With p = 1 there are no failures to count. With k = 1e-300 another value is possible, but its
  // chance is below 1e-299. Drawing 70 from 30 + 40 takes the whole population, hence all 30 good
  // ones; (0, 0, 0) is an empty population.
  const Constant constants[] = {
      {V(new_negative_binomial_distribution_int)(3, 1.0), 0},
      {V(new_negative_binomial_distribution_int)(1e-300, 0.5), 0},
      {V(new_hypergeometric_distribution_int)(0, 10, 5), 0},
      {V(new_hypergeometric_distribution_int)(10, 0, 5), 5},
      {V(new_hypergeometric_distribution_int)(30, 40, 0), 0},
      {V(new_hypergeometric_distribution_int)(30, 40, 70), 30},
      {V(new_hypergeometric_distribution_int)(0, 0, 0), 0},
      {V(new_hypergeometric_distribution_int)(INT32_MAX, 0, INT32_MAX), INT32_MAX}};
  for (const Constant &c : constants) {
    ASSERT_NE(c.record, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(V(generate_int)(engine, c.record), c.value);
    V(delete_distribution)(c.record);
  }
  // Largest means and populations: every value inside the support.
  struct Support {
    kestrel_distribution record;
    int32_t low, high;
  };
  // The hypergeometric bounds are max(0, sample - bad) and min(good, sample). In the last row 9
  // bad items leave at least INT32_MAX - 29 good ones in a sample of INT32_MAX - 20. All three
  // populations total INT32_MAX. For the negative binomial, INT32_MAX as the upper bound leaves
  // the check that no count wrapped to a negative one.
  const Support supports[] = {
      {V(new_negative_binomial_distribution_int)(1e8, 0.5), 0, INT32_MAX},
      {V(new_negative_binomial_distribution_int)(10, 1e-7), 0, INT32_MAX},
      {V(new_negative_binomial_distribution_int)(1e-3, 1e-7), 0, INT32_MAX},
      {V(new_hypergeometric_distribution_int)(1 << 30, (1 << 30) - 1, 1 << 29), 0, 1 << 29},
      {V(new_hypergeometric_distribution_int)(7, INT32_MAX - 7, 1 << 30), 0, 7},
      {V(new_hypergeometric_distribution_int)(INT32_MAX - 9, 9, INT32_MAX - 20), INT32_MAX - 29,
       INT32_MAX - 20}};
  for (const Support &s : supports) {
    ASSERT_NE(s.record, nullptr);
    int32_t block[32];
    V(set_status)(STATUS_OK);
    for (int i = 0; i < 8; ++i) {
      // The block's type depends on the variant, so its 32 ints are copied out as bytes; eight
      // blocks give 256 values per record.
      const auto values = V(generate32_int)(engine, s.record);
      memcpy(block, &values, sizeof block);
      for (int32_t v : block) {
        EXPECT_GE(v, s.low);
        EXPECT_LE(v, s.high);
      }
    }
    EXPECT_EQ(V(get_status)(), STATUS_OK);
    V(delete_distribution)(s.record);
  }
  V(delete_engine)(engine);
}

}  // namespace

namespace {

// The smallest positive parameters are in every domain: records are made
// (halving the degrees of chi-square and F must not round them to 0), and
// their values are numbers.
TEST_F(Transformations, TheSmallestPositiveParametersAreAccepted) {
  // This is 2^-1074, and half of it rounds to 0. As a float it would be 0 already, so only the
  // double constructors are called.
  const double tiny = std::numeric_limits<double>::denorm_min();
  const kestrel_distribution records[] = {
      V(new_chi_square_distribution_double)(tiny),
      V(new_student_t_distribution_double)(tiny),
      V(new_beta_distribution_double)(tiny, tiny),
      V(new_fisher_f_distribution_double)(tiny, tiny),
      V(new_fisher_f_distribution_double)(tiny, 1e300),
  };
  kestrel_engine engine = V(new_mt19937_engine)(11);
  for (kestrel_distribution d : records) {
    ASSERT_NE(d, nullptr);
    // Only NaN is ruled out; the check lets zeros and infinities pass, which parameters this
    // extreme can produce.
    for (int i = 0; i < 64; ++i) EXPECT_FALSE(std::isnan(V(generate_double)(engine, d)));
    V(delete_distribution)(d);
  }
  V(delete_engine)(engine);
}

}  // namespace
