// SPDX-License-Identifier: Apache-2.0
// Distributions in one variant: records and their checks, uniform and normal
// values as the transform of the engine's raw stream, the erfinv kernels'
// check values.
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>

#include "distributions/distributions.h"
#include "support/distribution_draws.h"
#include "support/engines.h"
#include "support/erfinv_reference.h"
#include "support/quintic_model.h"
#include "support/scale_add.h"
#include "support/test_allocation.h"
#include "support/variant_under_test.h"

using kt::draw;
using kt::values_of;
namespace variant = kt::variant;
using variant::DistributionRecord;

namespace {

const float kNaNf = std::numeric_limits<float>::quiet_NaN();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the first element through memcpy, which is valid for a vector or a record field of any
// type. T has to match what the record holds: the tests read location and spread as float for
// float records, and as double for double and int records.
template <class T>
T lane0(const void *vector) {
  T value;
  memcpy(&value, vector, sizeof value);
  return value;
}

const DistributionRecord &record(kestrel_distribution d) { return *variant::as_record(d); }

// A value the compiler cannot see through.
template <class T>
T hidden(T value) {
  // The empty asm claims to read and rewrite the value in memory, so the compiler can neither fold
  // arithmetic on it at build time nor assume it unchanged. The rounding mode tests depend on
  // this, because folded arithmetic would ignore the mode set by fesetround.
  asm volatile("" : "+m"(value));
  return value;
}

// Splats x over a whole vector, runs the float kernel and keeps lane 0. The kernel returns the
// ratio erfinv(x) / x, so callers multiply by x again. It is the quintic kernel under archavx512
// and the cubic one elsewhere, hence the different check values further down.
float cubic_or_quintic_f32(float x) {
  return lane0<float>(&(const variant::F32 &)variant::erfinv_ratio_f32(
      variant::simd::splat_f32(hidden(x))));
}
double cubic_f64(double x) {
  const variant::F64 p = variant::erfinv_ratio_cubic_f64(variant::simd::splat_f64(hidden(x)));
  return lane0<double>(&p);
}

using kt::expected_scale_add;

// Factor of the normal transform, mean + deviation * sqrt(2) * erfinv(x). Hexadecimal literals fix
// the exact bits, which the bit-for-bit comparisons need.
constexpr float kSqrt2f = 0x1.6a09e6p+0f;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// Every engine kind (kt::kEngines, entry k being kind k) with its conversions
// of a raw output to float and double and its scales.
struct EngineKind {
  kt::Engine engine;
  float (*to_float)(uint64_t raw);
  double (*to_double)(uint64_t raw);
  float float_scale;
  double double_scale;
};

// Takes whole blocks and drops the surplus, so the engine may end up further along than count
// values. Callers therefore compare against a second engine made from the same seed, not against
// this one.
std::vector<uint64_t> raw_uint(kestrel_engine engine, size_t count) {
  std::vector<uint32_t> words;
  while (words.size() < count) kt::append_uint_block(engine, 32, words);
  return std::vector<uint64_t>(words.begin(), words.begin() + count);
}
std::vector<uint64_t> raw_ulong(kestrel_engine engine, size_t count) {
  std::vector<uint64_t> out;
  while (out.size() < count) out.push_back(V(generate_ulong)(engine));
  return out;
}
float exact_float(uint64_t raw) { return float(raw); }  // one rounding
double exact_double(uint64_t raw) { return double(raw); }
// The word read as signed, converted, and 2^32 added back (rounded again).
float word_float(uint64_t raw) {
#if defined(KESTREL_VARIANT_archavx512)
  return float(uint32_t(raw));
#else
  // The two roundings can differ from a direct conversion. For raw 0x80000081 the signed value is
  // -(2^31 - 129), which rounds to -(2^31 - 128); adding 2^32 gives 2^31 + 128, a tie that goes to
  // 2^31. A direct conversion gives 2^31 + 256.
  const float converted = float(int32_t(uint32_t(raw)));
  return raw >> 31 ? converted + 0x1p32f : converted;
#endif
}
// Going through double matters for 59-bit values. 2^58 + 2^34 + 1 loses its last bit in the
// double, then sits halfway between two floats and goes to even, 2^58, while one direct rounding
// would give 2^58 + 2^35.
float mcg59_float(uint64_t raw) { return float(double(raw)); }  // two roundings

// Rows must stay in the order of the kind constants, as kStreamSources picks them by index. The
// double scale of the 31-bit kinds, 2^-31 + 2^-62, is 1 / (2^31 - 1) to its first two terms. Their
// float scale is plain 2^-31, so a raw value that rounds up to 2^31 becomes exactly 1.
const EngineKind kEngines[] = {
    {kt::kEngines[KESTREL_ENGINE_RAND0], exact_float, exact_double, 0x1p-31f, 0x1p-31 + 0x1p-62},
    {kt::kEngines[KESTREL_ENGINE_RAND], exact_float, exact_double, 0x1p-31f, 0x1p-31 + 0x1p-62},
    {kt::kEngines[KESTREL_ENGINE_MCG31M1], exact_float, exact_double, 0x1p-31f, 0x1p-31 + 0x1p-62},
    {kt::kEngines[KESTREL_ENGINE_MCG59], mcg59_float, exact_double, 0x1p-59f, 0x1p-59},
    {kt::kEngines[KESTREL_ENGINE_MT19937], word_float, exact_double, 0x1p-32f, 0x1p-32},
    {kt::kEngines[KESTREL_ENGINE_PHILOX4X32_10], word_float, exact_double, 0x1p-32f, 0x1p-32},
};
// Stops the build when a kind is added without a row here; it checks the number of rows, not their
// order.
static_assert(sizeof kEngines / sizeof kEngines[0] == KESTREL_ENGINE_KIND_COUNT, "every kind");

// The raw stream of `kind` from `seed`; empty, and a failure, where the
// constructor fails.
std::vector<uint64_t> raw_stream(const EngineKind &kind, uint32_t seed, size_t count) {
  kestrel_engine engine = kind.engine.make(seed);
  // ASSERT macros return void and cannot be used in a function with a result. The failure is
  // recorded and an empty vector returned, so callers assert the size before indexing.
  if (engine == nullptr) {
    ADD_FAILURE() << kind.engine.name << ": no engine";
    return {};
  }
  std::vector<uint64_t> out =
      kind.engine.raw_bits == 32 ? raw_uint(engine, count) : raw_ulong(engine, count);
  V(delete_engine)(engine);
  return out;
}



}  // namespace

class Distributions : public VariantTest {};

TEST_F(Distributions, UniformRecordsAndTheirChecks) {
  struct Case {
    const char *name;
    kestrel_distribution (*make)();
    int32_t status;  // 0: accepted
  };
  // Bounds are refused when a >= b. That makes (5, 5) and (-0, 0) bad, since -0 equals 0, while a
  // NaN bound compares false and is accepted.
  const Case cases[] = {
      {"int (5, 5)", [] { return V(new_uniform_distribution_int)(5, 5); }, STATUS_BAD_PARAMETERS},
      {"int (5, 4)", [] { return V(new_uniform_distribution_int)(5, 4); }, STATUS_BAD_PARAMETERS},
      {"float (-0, 0)", [] { return V(new_uniform_distribution_float)(-0.0f, 0.0f); },
       STATUS_BAD_PARAMETERS},
      {"double (2, 1)", [] { return V(new_uniform_distribution_double)(2.0, 1.0); },
       STATUS_BAD_PARAMETERS},
      {"float (1, NaN)", [] { return V(new_uniform_distribution_float)(1.0f, kNaNf); }, 0},
      {"float (NaN, 1)", [] { return V(new_uniform_distribution_float)(kNaNf, 1.0f); }, 0},
      {"double (NaN, 1)", [] { return V(new_uniform_distribution_double)(kNaN, 1.0); }, 0},
  };
  for (const Case &c : cases) {
    V(set_status)(STATUS_OK);
    kestrel_distribution d = c.make();
    EXPECT_EQ(d == nullptr, c.status != 0) << c.name;
    EXPECT_EQ(V(get_status)(), c.status) << c.name;
    V(delete_distribution)(d);
  }

  kestrel_distribution d = V(new_uniform_distribution_int)(4, 5);
  EXPECT_EQ(record(d).kind, variant::kUniform);
  EXPECT_EQ(lane0<double>(&record(d).location), 4.0);
  EXPECT_EQ(lane0<double>(&record(d).spread), 1.0);
  // The spread is b - a, here 2^32 - 1, which would overflow int32 but is exact in the double an
  // int record keeps.
  EXPECT_EQ(V(update_uniform_distribution_int)(d, INT32_MIN, INT32_MAX), d);
  EXPECT_EQ(lane0<double>(&record(d).spread), 4294967295.0);
  V(delete_distribution)(d);

  // 3e38 - (-3e38) is 6e38, above the largest float of about 3.4e38, so the float spread becomes
  // infinite. The double record given the same bounds holds it exactly.
  kestrel_distribution wide_float = V(new_uniform_distribution_float)(-3e38f, 3e38f);
  kestrel_distribution wide_double = V(new_uniform_distribution_double)(-3e38f, 3e38f);
  EXPECT_TRUE(std::isinf(lane0<float>(&record(wide_float).spread)));
  EXPECT_EQ(lane0<double>(&record(wide_double).spread), 2.0 * double(3e38f));
  V(delete_distribution)(wide_float);
  V(delete_distribution)(wide_double);

  // The spread is rounded to nearest whatever the thread's rounding mode.
  std::fesetround(FE_UPWARD);
  kestrel_distribution rounded = V(new_uniform_distribution_float)(hidden(0.1f), hidden(1e7f));
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(lane0<float>(&record(rounded).spread), hidden(1e7f) - hidden(0.1f));
  V(delete_distribution)(rounded);
}

TEST_F(Distributions, UpdatesCheckParametersFirstAndKeepTheKind) {
  // Each pair of calls passes a null record first with bad parameters and then with good ones. The
  // first reports the parameters and the second the null record, which pins the order of the two
  // checks.
  EXPECT_EQ(V(update_uniform_distribution_double)(nullptr, 2.0, 1.0), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_PARAMETERS);
  EXPECT_EQ(V(update_uniform_distribution_double)(nullptr, 1.0, 2.0), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_NULL_DISTRIBUTION);
  EXPECT_EQ(V(update_normal_distribution_double)(nullptr, 0.0, -1.0), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(V(update_normal_distribution_double)(nullptr, 0.0, 1.0), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_NULL_DISTRIBUTION);

  // A rejected update leaves the record as it was; success leaves the status.
  kestrel_distribution normal = V(new_normal_distribution_float)(0.0f, 1.0f);
  const auto before = kt::record_bytes(normal, sizeof(DistributionRecord));
  EXPECT_EQ(V(update_normal_distribution_float)(normal, 1.0f, 0.0f), nullptr);
  EXPECT_EQ(kt::record_bytes(normal, sizeof(DistributionRecord)), before);
  // An update replaces the numbers but not the kind: the normal record now has location 2 and
  // spread 5 - 2 = 3. The status read next is still the one left by the refused update above,
  // because a successful call does not reset it.
  EXPECT_EQ(V(update_uniform_distribution_float)(normal, 2.0f, 5.0f), normal);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(record(normal).kind, variant::kNormal);
  EXPECT_EQ(lane0<float>(&record(normal).location), 2.0f);
  EXPECT_EQ(lane0<float>(&record(normal).spread), 3.0f);

  kestrel_engine engine = V(new_rand_engine)(5);
  const auto engine_before = kt::record_bytes(engine, sizeof(variant::CongruentialEngine));
  V(set_status)(STATUS_OK);
  // A normal record has no integer values. The block call and the single call both give zeros and
  // set STATUS_UNSUPPORTED, and the comparison of the engine's bytes shows that no raw value was
  // consumed.
  EXPECT_TRUE(kt::all_zero(V(generate4_int)(engine, normal)));
  EXPECT_EQ(V(generate_int)(engine, normal), 0);
  EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
  EXPECT_EQ(kt::record_bytes(engine, sizeof(variant::CongruentialEngine)), engine_before);

  V(set_status)(STATUS_OK);
  EXPECT_EQ(V(delete_distribution)(normal), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_OK);
  V(delete_engine)(engine);
}

TEST_F(Distributions, NormalRecordsRejectDeviationsNotAbovZero) {
  // -0.0 equals zero and is refused with it. NaN is not caught by such a comparison, so the
  // records below are created, and a NaN in either parameter then makes the generated values NaN.
  for (float deviation : {0.0f, -0.0f, -1.0f}) {
    V(set_status)(STATUS_OK);
    EXPECT_EQ(V(new_normal_distribution_float)(0.0f, deviation), nullptr);
    EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
  }
  kestrel_engine engine = V(new_mcg31m1_engine)(99);
  for (auto d : {V(new_normal_distribution_float)(0.0f, kNaNf),
                 V(new_normal_distribution_float)(kNaNf, 1.0f)}) {
    ASSERT_NE(d, nullptr);
    for (float value : values_of<float, 8>(V(generate8_float)(engine, d))) {
      EXPECT_TRUE(std::isnan(value));
    }
    V(delete_distribution)(d);
  }
  V(delete_engine)(engine);
}

TEST_F(Distributions, AllocationFailureGivesNoMemory) {
  // Counted before the failing calls and compared at the end, so a constructor that kept a record
  // after reporting STATUS_NO_MEMORY would show up.
  const long live = kestrel::testing::live_records();
  // The unary plus turns each lambda into a plain function pointer. Without it the elements would
  // have different types and the loop's initializer list could not be deduced.
  for (auto make : {+[] { return V(new_uniform_distribution_int)(0, 1); },
                    +[] { return V(new_uniform_distribution_float)(0, 1); },
                    +[] { return V(new_uniform_distribution_double)(0, 1); },
                    +[] { return V(new_normal_distribution_float)(0, 1); },
                    +[] { return V(new_normal_distribution_double)(0, 1); }}) {
    V(set_status)(STATUS_OK);
    kestrel::testing::fail_next_allocations(1);
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(V(get_status)(), STATUS_NO_MEMORY);
  }
  // Clears any failure still pending, so that it cannot hit an allocation of a later test.
  kestrel::testing::fail_next_allocations(0);
  EXPECT_EQ(kestrel::testing::live_records(), live);
}

TEST_F(Distributions, UniformValuesAreTheScaledStream) {
  std::mt19937 sizes(11);
  for (const EngineKind &kind : kEngines) {
    // One raw stream serves three draws in a row from a single engine: values 0 to 999 for floats,
    // 1000 to 1999 for doubles and 2000 to 2999 for ints. The offsets hold only while each value
    // takes exactly one raw value, and changing the order or size of a draw means changing them
    // too.
    const std::vector<uint64_t> raw = raw_stream(kind, 424242, 3000);
    ASSERT_EQ(raw.size(), 3000u) << kind.engine.name;
    struct Bounds {
      float a, b;
    };
    for (Bounds bounds : {Bounds{0.0f, 1.0f}, Bounds{-1.0f, 2.0f}, Bounds{10.0f, 20.0f}}) {
      kestrel_engine engine = kind.engine.make(424242);
      kestrel_distribution f = V(new_uniform_distribution_float)(bounds.a, bounds.b);
      // Spread times scale is rounded once, in float, before the raw value is multiplied in.
      // Grouping the product differently could change the last bit and break the exact comparison.
      const float float_factor = (bounds.b - bounds.a) * kind.float_scale;
      const std::vector<float> floats = draw<float>(engine, f, 1000, sizes);
      for (size_t i = 0; i < floats.size(); ++i) {
        ASSERT_EQ(floats[i], expected_scale_add(kind.to_float(raw[i]), float_factor, bounds.a))
            << kind.engine.name << " " << i;
      }
      kestrel_distribution d = V(new_uniform_distribution_double)(bounds.a, bounds.b);
      const double double_factor = (double(bounds.b) - bounds.a) * kind.double_scale;
      const std::vector<double> doubles = draw<double>(engine, d, 1000, sizes);
      for (size_t i = 0; i < doubles.size(); ++i) {
        ASSERT_EQ(doubles[i],
                  expected_scale_add(kind.to_double(raw[1000 + i]), double_factor, double(bounds.a)))
            << kind.engine.name << " " << i;
      }
      kestrel_distribution n = V(new_uniform_distribution_int)(int32_t(bounds.a), int32_t(bounds.b));
      const std::vector<int32_t> ints = draw<int32_t>(engine, n, 1000, sizes);
      for (size_t i = 0; i < ints.size(); ++i) {
        // The double factor is reused because these bounds are small whole numbers, so the int and
        // double spreads are equal. The floor makes the result an integer: with bounds (-1, 2), a
        // unit value of 0.5 gives 3 * 0.5 - 1 = 0.5, hence 0.
        const double y =
            expected_scale_add(kind.to_double(raw[2000 + i]), double_factor, double(bounds.a));
        ASSERT_EQ(ints[i], int32_t(std::floor(y)));
        ASSERT_TRUE(ints[i] >= int32_t(bounds.a) && ints[i] <= int32_t(bounds.b));
      }
      for (auto x : {f, d, n}) V(delete_distribution)(x);
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Distributions, UniformIntOverTheWholeRangeAndNaNBounds) {
  kestrel_engine engine = V(new_rand_engine)(8);
  kestrel_distribution whole = V(new_uniform_distribution_int)(INT32_MIN, INT32_MAX);
  std::mt19937 sizes(3);
  const std::vector<int32_t> ints = draw<int32_t>(engine, whole, 100000, sizes);
  int negative = 0;
  for (int32_t v : ints) negative += v < 0;
  // Half of 100000 draws should be negative, with a standard deviation of about 158, so the limits
  // lie more than six deviations from 50000. A spread that wrapped or lost its sign would fall far
  // outside them.
  EXPECT_GT(negative, 49000);
  EXPECT_LT(negative, 51000);
  kestrel_distribution nan = V(new_uniform_distribution_double)(kNaN, 1.0);
  for (double v : values_of<double, 16>(V(generate16_double)(engine, nan))) {
    EXPECT_TRUE(std::isnan(v));
  }
  V(delete_distribution)(whole);
  V(delete_distribution)(nan);
  V(delete_engine)(engine);
}

TEST_F(Distributions, KernelCheckValues) {
  struct Case {
    double x, cubic_f64;
  };
  // At 0 the ratio erfinv(x) / x tends to sqrt(pi) / 2 = 0.886226925452758. At 1 erfinv is
  // infinite but the kernel is not: it gives the same value as at 1 - 2^-53, the last double below
  // 1.
  for (Case c : {Case{1.0, 5.863584746590814}, Case{-1.0, 5.863584746590814},
                 Case{1 - 0x1p-53, 5.863584746590814}, Case{0.0, 0.886226925452758},
                 Case{0x1p-54, 0.886226925452758}, Case{-0x1p-60, 0.886226925452758},
                 Case{0.5, 0.9538725454564766}}) {
    EXPECT_EQ(cubic_f64(c.x), c.cubic_f64) << c.x;
  }
#if defined(KESTREL_VARIANT_archavx512)
  const float at_one = 3.8325068950653076f;  // the quintic kernel's constant piece
#else
  // In these variants x = 1 and x = -1 give the same value as x = 0, not the tail value found at 1
  // - 2^-24. NormalCheckValues sees the effect: -1 * 0.88713521 * sqrt(2) = -1.2545986.
  const float at_one = 0.8871352076530457f;  // piece 0 at r = -1/16
#endif
  struct FloatCase {
    float x, p;
  };
  for (FloatCase c : {FloatCase{1.0f, at_one}, FloatCase{-1.0f, at_one},
                      FloatCase{1 - 0x1p-24f, 3.8325068950653076f},
                      FloatCase{0.5f, 0.9538724422454834f}}) {
    EXPECT_EQ(cubic_or_quintic_f32(c.x), c.p) << c.x;
  }
#if !defined(KESTREL_VARIANT_archavx512)
  EXPECT_EQ(cubic_or_quintic_f32(0.0f), 0.8871352076530457f);
#endif
  // The ratio is an even function, so the sign of x must not change a single bit of the kernel's
  // result.
  std::mt19937 random(5);
  for (int i = 0; i < 2000; ++i) {
    const double x = std::uniform_real_distribution<double>(-1, 1)(random);
    EXPECT_EQ(cubic_f64(x), cubic_f64(-x));
    EXPECT_EQ(cubic_or_quintic_f32(float(x)), cubic_or_quintic_f32(-float(x)));
  }
}

TEST_F(Distributions, NormalCheckValues) {
  // mcg31m1 hands out its seed first; with float factor 2^-30 the seeds 1 and
  // 1.5 * 2^30 give x = -1 (rounded) and x = 0.5 exactly.
  kestrel_distribution standard = V(new_normal_distribution_float)(0.0f, 1.0f);
  kestrel_engine at_minus_one = V(new_mcg31m1_engine)(1);
  kestrel_engine at_half = V(new_mcg31m1_engine)(1610612736);
#if defined(KESTREL_VARIANT_archavx512)
  EXPECT_EQ(V(generate_float)(at_minus_one, standard), -5.41998291015625f);
#else
  EXPECT_EQ(V(generate_float)(at_minus_one, standard), -1.254598617553711f);
#endif
  EXPECT_EQ(V(generate_float)(at_half, standard), 0.6744896769523621f);
  // The double values through the kernel and the generator's last step.
  EXPECT_EQ(expected_scale_add(kSqrt2, 0.5 * cubic_f64(0.5), 0.0), 0.674489745279948);
  // The end of the range stays finite: -1 * 5.8635847 * sqrt(2) = -8.2923611 where the exact
  // transform would be minus infinity.
  EXPECT_EQ(expected_scale_add(kSqrt2, -1.0 * cubic_f64(-1.0), 0.0), -8.292361072752739);
  EXPECT_EQ(std::fabs(expected_scale_add(kSqrt2f, (1 - 0x1p-24f) * cubic_or_quintic_f32(1 - 0x1p-24f),
                                0.0f)),
            5.41998291015625f);
  V(delete_distribution)(standard);
  V(delete_engine)(at_minus_one);
  V(delete_engine)(at_half);
}

TEST_F(Distributions, NormalValuesAreTheTransformOfTheStream) {
  std::mt19937 sizes(17);
  for (const EngineKind &kind : kEngines) {
    const std::vector<uint64_t> raw = raw_stream(kind, 777, 2000);
    ASSERT_EQ(raw.size(), 2000u) << kind.engine.name;
    kestrel_engine engine = kind.engine.make(777);
    const float mean_f = 1.5f, sigma_f = 2.25f;
    kestrel_distribution f = V(new_normal_distribution_float)(mean_f, sigma_f);
    const std::vector<float> floats = draw<float>(engine, f, 1000, sizes);
    // Deviation times sqrt(2) is rounded first and then used as one factor. The loop below follows
    // the same steps as the generator: x = 2u - 1, t = x * ratio(x), then s_f * t + mean. Each
    // rounding must fall in the same place for the values to be equal.
    const float s_f = sigma_f * kSqrt2f;
    for (size_t i = 0; i < floats.size(); ++i) {
      const float x = expected_scale_add(kind.to_float(raw[i]), 2 * kind.float_scale, -1.0f);
      const float t = x * cubic_or_quintic_f32(x);
      ASSERT_EQ(floats[i], expected_scale_add(s_f, t, mean_f)) << kind.engine.name << " " << i;
    }
    const double mean = -3.0, sigma = 0.5;
    kestrel_distribution d = V(new_normal_distribution_double)(mean, sigma);
    const std::vector<double> doubles = draw<double>(engine, d, 1000, sizes);
    for (size_t i = 0; i < doubles.size(); ++i) {
      const double x = expected_scale_add(kind.to_double(raw[1000 + i]), 2 * kind.double_scale, -1.0);
      ASSERT_EQ(doubles[i], expected_scale_add(sigma * kSqrt2, x * cubic_f64(x), mean))
          << kind.engine.name << " " << i;
    }
    V(delete_distribution)(f);
    V(delete_distribution)(d);
    V(delete_engine)(engine);
  }
}

TEST_F(Distributions, KernelsStayWithinTheirErrorBoundsOnEveryPiece) {
  // The double kernel: points across each of its 848 pieces of y, ends
  // included.  The float kernels: points across theirs, against the bound an
  // exhaustive scan of every float argument established (tests/README).
  double worst_f64 = 0;
  // There are 16 pieces in each of the 53 binades of y from 2^-53 up to 1. For k = 17 the piece
  // starts at (1 + 1/16) * 2^-52 and is 2^-56 wide.
  for (int k = 0; k < 848; ++k) {
    const double start = std::ldexp(1.0 + (k % 16) / 16.0, k / 16 - 53);
    const double width = std::ldexp(1.0 / 16, k / 16 - 53);
    for (int i = 0; i <= 16; ++i) {
      // The last point is the double just below the next piece's start, so that it still belongs
      // to piece k.
      const double y = i == 16 ? std::nextafter(start + width, 0.0) : start + width * i / 16;
      const double x = 1 - y;
      // Doubles just below 1 are 2^-53 apart, so a y such as 1.5 * 2^-53 is lost in 1 - y. The
      // smallest pieces are thus tested at few points.
      if (1 - x != y) continue;  // y not reachable as 1 - |x|
      const double p = cubic_f64(x);
      const long double g = kt::erfinv_ratio_reference(y, p);
      worst_f64 = std::max(worst_f64, double(std::fabs(p / g - 1)));
    }
  }
  EXPECT_LT(worst_f64, 7.3e-9);

#if defined(KESTREL_VARIANT_archavx512)
  const double bound_f32 = kt::kQuinticF32Bound, pieces = 46;  // w = 2y in [2^-23, 2): 23 binades
#else
  const double bound_f32 = kt::kCubicF32Bound, pieces = 192;
#endif
  double worst_f32 = 0;
  // Steps grow with y, giving about eight points for each 1/pieces of relative change: some 25500
  // points with 192 pieces and 6100 with 46. The nextafter guarantees progress by at least one
  // float.
  for (float y = 0x1p-24f; y < 1.0f; y = std::nextafter(y, 2.0f) * (1 + 1.0f / (pieces * 8))) {
    const float x = 1 - y;
    if (!(1 - x == y) || x <= 0x1p-24f) continue;
    const double p = cubic_or_quintic_f32(x);
    const long double g = kt::erfinv_ratio_reference(y, cubic_f64(x));
    worst_f32 = std::max(worst_f32, double(std::fabs(p / g - 1)));
  }
  EXPECT_LT(worst_f32, bound_f32) << "float kernel worst sampled " << worst_f32;
  char worst[64];
  snprintf(worst, sizeof worst, "%.3e %.3e", worst_f64, worst_f32);
  RecordProperty("worst_relative_errors", worst);
  EXPECT_GT(worst_f32, 0.5 * bound_f32);  // the sample does reach the worst pieces
}

#if defined(KESTREL_VARIANT_archavx512)
TEST_F(Distributions, QuinticKernelEqualsItsScalarModel) {
  // The model is scanned over every float argument by
  // kestrel_erfinv_exhaustive_<variant> quintic; here the kernel as built
  // must give its values bit for bit.
  std::mt19937 random(23);
  for (int i = 0; i < 20000; ++i) {
    // The remainder covers the bit patterns from 0 to 0x3F800000, which is 1.0f, so x ranges over
    // the floats in [0, 1] with small magnitudes as likely as large ones, subnormals included. Odd
    // rounds take the negative.
    uint32_t bits = random() % 0x3F800001u;
    float x;
    memcpy(&x, &bits, 4);
    if (i % 2) x = -x;
    ASSERT_EQ(cubic_or_quintic_f32(x), kt::quintic_model(x)) << x;
  }
  for (float x : {1.0f, 1 - 0x1p-24f, 0.75f, 0.5f, 0.25f, 0x1p-24f, 0.0f}) {
    EXPECT_EQ(cubic_or_quintic_f32(x), kt::quintic_model(x)) << x;
  }
}
#endif

namespace {

constexpr int kRoundingModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Whether b - a rounded to nearest lies above b - a: by the exact error of
// the subtraction (two-sum), in round to nearest.
template <class T>
bool difference_rounds_up(T a, T b) {
  // For a = -3 and b = 0.2f, s rounds to 3.2000000477 while the exact difference is 3.2000000030.
  // Then b_part is 0.2000000477 and a_part is 3, and the returned error is about -4.5e-8, negative
  // because s is too large.
  const T s = hidden(b) - hidden(a);
  const T b_part = hidden(s) + a;
  const T a_part = hidden(s) - b_part;
  return (b - b_part) + (-a - a_part) < 0;
}

// Pairs a < b whose difference rounds up, of many magnitudes, the issue's
// first; and pairs one step apart whose factor underflows.
template <class T>
std::vector<std::pair<T, T>> bounds_rounding_up() {
  std::vector<std::pair<T, T>> pairs;
  if constexpr (sizeof(T) == 4) pairs.push_back({-3.0f, 0.2f});
  else pairs.push_back({-3.0, 0.1});
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  while (pairs.size() < 60) {
    const T a = T(std::ldexp(mantissa(random), int(random() % 40) - 20));
    // The sum can round back to a when the second term is tiny, which is why a < b is tested
    // before the pair is kept.
    const T b = T(a + std::ldexp(std::fabs(mantissa(random)), int(random() % 40) - 20));
    if (a < b && difference_rounds_up(a, b)) pairs.push_back({a, b});
  }
  // Stepping towards 1 goes upward for either sign of x, keeping a < b. Near 1e-25f one float step
  // is 2^-107; times the mcg59 scale 2^-59 it is 2^-166, below the smallest float, 2^-149.
  for (T x : {T(1e-25f), T(-1e-28f), T(sizeof(T) == 4 ? 3e-30f : 1e-290)}) {
    pairs.push_back({x, std::nextafter(x, T(1))});
  }
  return pairs;
}

// An engine whose raw stream reaches the largest values (the 31-bit kinds
// and mcg59 hand out their seed first), and one from an ordinary seed.
struct StreamSource {
  const EngineKind &kind;
  kestrel_engine (*make)();
};
const StreamSource kStreamSources[] = {
    {kEngines[2], [] { return V(new_mcg31m1_engine)(2147483646u); }},
    {kEngines[3], [] { return V(new_mcg59_engine)((uint64_t(1) << 59) - 1); }},
    {kEngines[4], [] { return V(new_mt19937_engine)(5489u); }},
    {kEngines[0], [] { return V(new_rand0_engine)(12345u); }},
};

// min(b, a + (b - a) * scale * C(raw)) with b - a rounded to nearest, as the
// record keeps it, and the rest in `mode`: set here, around operations on
// values the compiler cannot see through, so that none moves out of it.
template <class T>
__attribute__((noinline)) T uniform_model(const EngineKind &kind, uint64_t raw, T a, T b,
                                          int mode) {
  // Computed before the mode changes, because the record's spread is rounded to nearest whatever
  // mode the values are later drawn in.
  const T spread = hidden(hidden(b) - hidden(a));
  std::fesetround(mode);
  // Hidden again after fesetround, so that the conversion of raw is also carried out in the new
  // mode.
  raw = hidden(raw);
  T value;
  if constexpr (sizeof(T) == 4) {
    value = expected_scale_add(hidden(kind.to_float(raw)), hidden(spread * kind.float_scale), a);
  } else {
    value = expected_scale_add(hidden(kind.to_double(raw)), hidden(spread * kind.double_scale), a);
  }
  value = hidden(value);
  std::fesetround(FE_TONEAREST);
  // With a = -3, b = 0.2f and a unit value of 1, the sum is 0.2000000477, above b by the rounding
  // of the spread, and b is returned instead.
  return value > b ? b : value;
}

template <class T>
void expect_uniform_at_most_b(kestrel_distribution d, T a, T b, int mode, const char *what) {
  std::mt19937 sizes(mode);
#if defined(KESTREL_VARIANT_archavx512)
  const int model_mode = FE_TONEAREST;  // this variant rounds to nearest whatever the mode
#else
  const int model_mode = mode;
#endif
  for (const StreamSource &source : kStreamSources) {
    kestrel_engine engine = source.make();
    if (engine == nullptr) continue;  // mcg59 where the variant lacks it
    std::vector<uint64_t> raw = source.kind.engine.raw_bits == 32 ? raw_uint(engine, 64)
                                                                  : raw_ulong(engine, 64);
    V(delete_engine)(engine);
    // Reading the raw values moved the first engine, so a fresh one from the same source starts
    // the draw at the same position.
    engine = source.make();
    std::fesetround(mode);
    const std::vector<T> values = draw<T>(engine, d, raw.size(), sizes);
    // Restored before the comparisons, since uniform_model computes its spread on entry and relies
    // on round to nearest there.
    std::fesetround(FE_TONEAREST);
    for (size_t i = 0; i < raw.size(); ++i) {
      ASSERT_EQ(values[i], uniform_model(source.kind, raw[i], a, b, model_mode))
          << what << " " << a << " " << b << " mode " << mode << " " << source.kind.engine.name << " "
          << i;
      ASSERT_TRUE(values[i] >= a && values[i] <= b);
    }
    V(delete_engine)(engine);
  }
}

}  // namespace

TEST_F(Distributions, UniformValuesNeverPassB) {
  // The reproducer: the first value converts to 1, and
  // a + (b - a) lies above b.
  kestrel_engine e = V(new_mcg31m1_engine)(2147483646u);
  kestrel_distribution d = V(new_uniform_distribution_float)(-3.0f, 0.2f);
  EXPECT_EQ(V(generate_float)(e, d), 0.2f);
  EXPECT_EQ(V(get_status)(), STATUS_OK);
  V(delete_distribution)(d);
  V(delete_engine)(e);
  e = V(new_mcg59_engine)((uint64_t(1) << 59) - 1);
  d = V(new_uniform_distribution_double)(-3.0, 0.1);
  EXPECT_EQ(V(generate_double)(e, d), 0.1);
  V(delete_distribution)(d);
  V(delete_engine)(e);

  // Every block size, every rounding mode, bounds whose difference rounds
  // up: the values are the scaled stream, and b where that lies above b.
  for (auto [a, b] : bounds_rounding_up<float>()) {
    kestrel_distribution f = V(new_uniform_distribution_float)(a, b);
    for (int mode : kRoundingModes) expect_uniform_at_most_b<float>(f, a, b, mode, "float");
    V(delete_distribution)(f);
  }
  for (auto [a, b] : bounds_rounding_up<double>()) {
    kestrel_distribution f = V(new_uniform_distribution_double)(a, b);
    for (int mode : kRoundingModes) expect_uniform_at_most_b<double>(f, a, b, mode, "double");
    V(delete_distribution)(f);
  }
  // A uniform record given normal parameters is bounded by mean + deviation.
  kestrel_distribution u = V(new_uniform_distribution_float)(0.0f, 1.0f);
  // The record stays uniform, with location -3 and spread 3.2f. The model recomputes the spread
  // from the bounds and gets 3.2f back, because -3 + 3.2f is exact in float.
  V(update_normal_distribution_float)(u, -3.0f, 3.2f);
  expect_uniform_at_most_b<float>(u, -3.0f, -3.0f + 3.2f, FE_TONEAREST, "normal parameters");
  V(delete_distribution)(u);
}

TEST_F(Distributions, UniformIntValuesStayInTheirRangeInEveryRoundingMode) {
  std::mt19937 random(77);
  std::mt19937 sizes(78);
  // The first pair leaves no margin: a value one above INT32_MAX would not fit in int32. The
  // others are a range ending at 0, the narrowest range, and random ones.
  std::vector<std::pair<int32_t, int32_t>> pairs = {{INT32_MIN, INT32_MAX}, {-3, 0}, {0, 1}};
  while (pairs.size() < 20) {
    const int32_t a = int32_t(random()), b = int32_t(random());
    if (a < b) pairs.push_back({a, b});
  }
  for (auto [a, b] : pairs) {
    kestrel_distribution d = V(new_uniform_distribution_int)(a, b);
    for (int mode : kRoundingModes) {
      for (const StreamSource &source : kStreamSources) {
        kestrel_engine engine = source.make();
        if (engine == nullptr) continue;
        std::fesetround(mode);
        const std::vector<int32_t> values = draw<int32_t>(engine, d, 64, sizes);
        std::fesetround(FE_TONEAREST);
        // Only the range is checked here, not the exact values, so the check is the same for
        // variants that follow the rounding mode and those that do not.
        for (int32_t v : values) ASSERT_TRUE(v >= a && v <= b) << a << " " << b << " " << mode;
        V(delete_engine)(engine);
      }
    }
    V(delete_distribution)(d);
  }
  // The largest raw value of mcg59 converts to 2^59: the value b itself.
  kestrel_engine e = V(new_mcg59_engine)((uint64_t(1) << 59) - 1);
  kestrel_distribution d = V(new_uniform_distribution_int)(-3, 7);
  // The spread is 10 and the unit value exactly 1, so the result is -3 + 10 * 1 = 7.
  EXPECT_EQ(V(generate_int)(e, d), 7);
  V(delete_distribution)(d);
  V(delete_engine)(e);
}
