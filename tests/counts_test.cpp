// SPDX-License-Identifier: Apache-2.0
// The counts made from one uniform value each, in one variant: Bernoulli
// and geometric values against their definitions applied in long double to
// the open uniform values of the same engine, for every engine kind and
// blocks of every size; the records' refusals in both interfaces, and the
// edges of their domains.  Weighted indices (the stream's alias-table
// fill): the same values for any split and in every variant, one raw value
// each, and its refusals.
#include <kestrel_stream.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "distributions/distributions.h"
#include "support/distribution_draws.h"
#include "support/engines.h"

using kt::draw;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A family of one probability p: its record calls, its stream fill, its
// value for an open uniform u (-1 where u lies so close to a boundary of the
// inversion that rounding may decide either way), the p to try and those
// it refuses.
struct Family {
  const char *name;
  std::function<kestrel_distribution(double p)> make;
  std::function<kestrel_distribution(kestrel_distribution d, double p)> update;
  int (*fill)(kestrel_stream stream, double p, size_t n, int32_t *out);
  std::function<long long(long double u, double p)> exact;
  std::vector<double> probabilities, refused;
};

long long bernoulli_of(long double u, double p) { return u < p ? 1 : 0; }
long long geometric_of(long double u, double p) {
  if (p == 1) return 0;
  const long double x = std::log(u) / std::log1p(-(long double)p);
  const long double k = std::floor(x);
  // Within 1e-12 of a whole number: the kernel's rounding may take either.
  if (x - k < 1e-12L * (1 + x) || k + 1 - x < 1e-12L * (1 + x)) return -1;
  return (long long)k;
}

const std::vector<Family> &families() {
  static const std::vector<Family> rows = {
      {"bernoulli", [](double p) { return V(new_bernoulli_distribution_int)(p); },
       [](kestrel_distribution d, double p) { return V(update_bernoulli_distribution_int)(d, p); },
       kestrel_stream_fill_bernoulli_int32, bernoulli_of,
       {0.0, 1e-9, 0.3, 0.5, 0.999, 1.0},
       {-1e-300, -1, 1 + 1e-15, 2, kNaN, kInf, -kInf}},
      {"geometric", [](double p) { return V(new_geometric_distribution_int)(p); },
       [](kestrel_distribution d, double p) { return V(update_geometric_distribution_int)(d, p); },
       kestrel_stream_fill_geometric_int32, geometric_of,
       {1e-7, 1e-3, 0.3, 0.5, 0.999, 1.0},
       {0.0, -0.0, 1e-7 * (1 - 1e-15), -0.5, 1 + 1e-15, kNaN, kInf, -kInf}},
  };
  return rows;
}

class Counts : public VariantTest {};

TEST_F(Counts, ValuesAreTheDefinitionOfTheOpenUniformValues) {
  for (const Family &family : families()) {
    for (const kt::Engine &kind : kt::kEngines) {
      for (double p : family.probabilities) {
        SCOPED_TRACE(std::string(family.name) + " " + kind.name + " p " + std::to_string(p));
        kestrel_engine source = kind.make(41), engine = kind.make(41);
        kestrel_distribution u_record = V(new_open_uniform_distribution_double)();
        kestrel_distribution d = family.make(p);
        ASSERT_NE(d, nullptr);
        std::mt19937 sizes(5);
        const std::vector<double> u = draw<double>(source, u_record, 2000, sizes);
        const std::vector<int32_t> values = draw<int32_t>(engine, d, 2000, sizes);
        int undecided = 0;
        for (size_t i = 0; i < u.size(); ++i) {
          const long long exact = family.exact(u[i], p);
          if (exact < 0) {
            ++undecided;
            continue;
          }
          ASSERT_EQ(values[i], exact) << i << " u " << u[i];
        }
        EXPECT_LE(undecided, 2);
        V(delete_distribution)(d);
        V(delete_distribution)(u_record);
        V(delete_engine)(engine);
        V(delete_engine)(source);
      }
    }
  }
}

// Out of the domain: refused with STATUS_BAD_ARGUMENT by the constructor,
// the update (the record's bytes unchanged) and the stream's fill (nothing
// written, the stream not moved).
TEST_F(Counts, RefuseProbabilitiesOutsideTheirDomainInBothInterfaces) {
  const size_t bytes = sizeof(kt::variant::DistributionRecord);
  for (const Family &family : families()) {
    kestrel_distribution d = family.make(0.5);
    ASSERT_NE(d, nullptr);
    const std::vector<unsigned char> before = kt::record_bytes(d, bytes);
    for (double p : family.refused) {
      SCOPED_TRACE(std::string(family.name) + " p " + std::to_string(p));
      V(set_status)(STATUS_OK);
      EXPECT_EQ(family.make(p), nullptr);
      EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
      EXPECT_EQ(family.update(d, p), nullptr);
      EXPECT_EQ(kt::record_bytes(d, bytes), before);
      kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 9, KESTREL_VARIANT_AUTO);
      kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_MCG59, 9, KESTREL_VARIANT_AUTO);
      int32_t out[4] = {-7, -7, -7, -7};
      EXPECT_EQ(family.fill(stream, p, 4, out), STATUS_BAD_ARGUMENT);
      for (int32_t v : out) EXPECT_EQ(v, -7);
      uint64_t next, fresh;
      ASSERT_EQ(kestrel_stream_fill_u64(stream, 1, &next), STATUS_OK);
      ASSERT_EQ(kestrel_stream_fill_u64(twin, 1, &fresh), STATUS_OK);
      EXPECT_EQ(next, fresh);
      kestrel_stream_delete(twin);
      kestrel_stream_delete(stream);
    }
    V(delete_distribution)(d);
  }
}

// The edges: Bernoulli 0 and 1 and geometric 1 are constants; the smallest
// geometric p keeps every value, down to the smallest u of each kind,
// non-negative (within int32).
TEST_F(Counts, EdgesOfTheDomainsGiveConstantsAndValuesWithinInt32) {
  for (const kt::Engine &kind : kt::kEngines) {
    SCOPED_TRACE(kind.name);
    kestrel_engine engine = kind.make(8);
    std::mt19937 sizes(3);
    const std::pair<kestrel_distribution, int32_t> constants[] = {
        {V(new_bernoulli_distribution_int)(0.0), 0},
        {V(new_bernoulli_distribution_int)(1.0), 1},
        {V(new_geometric_distribution_int)(1.0), 0}};
    for (const auto &[d, value] : constants) {
      for (int32_t v : draw<int32_t>(engine, d, 500, sizes)) ASSERT_EQ(v, value);
      V(delete_distribution)(d);
    }
    kestrel_distribution d = V(new_geometric_distribution_int)(1e-7);
    for (int32_t v : draw<int32_t>(engine, d, 500, sizes)) ASSERT_GE(v, 0);
    V(delete_distribution)(d);
    V(delete_engine)(engine);
  }
}

// A fill of weighted indices split anywhere gives the values of one fill,
// and moves the engine by one raw value per value; every variant gives the
// same values (the uniform values of mt19937 are exact, the outcomes
// scalar arithmetic).
TEST_F(Counts, WeightedIndicesDoNotDependOnTheSplitOrTheVariant) {
  const std::vector<double> weights = {0.5, 0.0, 3.0, 1e-9, 2.0, 0.25, 7.0};
  const size_t n = 5003;
  auto fill_split = [&](int variant, std::mt19937 *cuts, uint32_t *next) {
    kestrel_stream s = kestrel_stream_new(KESTREL_ENGINE_MT19937, 17, variant);
    std::vector<int32_t> out(n, -1);
    for (size_t done = 0; done < n;) {
      const size_t count = cuts == nullptr ? n : std::min<size_t>(n - done, (*cuts)() % 1500);
      EXPECT_EQ(kestrel_stream_fill_discrete_int32(s, weights.size(), weights.data(), count,
                                                   out.data() + done),
                STATUS_OK);
      done += count;
    }
    EXPECT_EQ(kestrel_stream_fill_u32(s, 1, next), STATUS_OK);
    kestrel_stream_delete(s);
    return out;
  };
  uint32_t after_one, after_split, after_raw;
  const std::vector<int32_t> whole = fill_split(KESTREL_VARIANT_AUTO, nullptr, &after_one);
  std::mt19937 cuts(4);
  EXPECT_EQ(fill_split(KESTREL_VARIANT_AUTO, &cuts, &after_split), whole);
  kestrel_stream raw = kestrel_stream_new(KESTREL_ENGINE_MT19937, 17, KESTREL_VARIANT_AUTO);
  std::vector<uint32_t> words(n + 1);
  ASSERT_EQ(kestrel_stream_fill_u32(raw, n + 1, words.data()), STATUS_OK);
  kestrel_stream_delete(raw);
  after_raw = words[n];
  EXPECT_EQ(after_one, after_raw);
  EXPECT_EQ(after_split, after_raw);
  for (int32_t v : whole) {
    ASSERT_TRUE(v >= 0 && v < int32_t(weights.size()));
    ASSERT_NE(v, 1);  // weight 0
  }
  for (int variant : {KESTREL_VARIANT_SSE2, KESTREL_VARIANT_ARCHAVX2, KESTREL_VARIANT_ARCHAVX512}) {
    if (!kestrel_variant_supported(variant)) continue;
    SCOPED_TRACE(variant);
    uint32_t next;
    EXPECT_EQ(fill_split(variant, nullptr, &next), whole);
  }
}

// Weights that make no distribution: refused before the stream moves or
// anything is written; one weight is the constant 0.
TEST_F(Counts, WeightedIndicesRefuseWeightsThatMakeNoDistribution) {
  const std::vector<std::vector<double>> refused = {
      {}, {0.0}, {0.0, 0.0}, {1.0, -1e-300}, {1.0, -0.0}, {kNaN, 1.0}, {1.0, kInf}, {-kInf}};
  for (const std::vector<double> &weights : refused) {
    SCOPED_TRACE(weights.size());
    kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 5, KESTREL_VARIANT_AUTO);
    kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_MCG59, 5, KESTREL_VARIANT_AUTO);
    int32_t out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(kestrel_stream_fill_discrete_int32(stream, weights.size(), weights.data(), 4, out),
              STATUS_BAD_ARGUMENT);
    for (int32_t v : out) EXPECT_EQ(v, -7);
    uint64_t next, fresh;
    ASSERT_EQ(kestrel_stream_fill_u64(stream, 1, &next), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_u64(twin, 1, &fresh), STATUS_OK);
    EXPECT_EQ(next, fresh);
    kestrel_stream_delete(twin);
    kestrel_stream_delete(stream);
  }
  int32_t out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(kestrel_stream_fill_discrete_int32(nullptr, 1, nullptr, 4, out), STATUS_BAD_ARGUMENT);
  const double largest[] = {1.7976931348623157e308, 1.7976931348623157e308};
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 5, KESTREL_VARIANT_AUTO);
  EXPECT_EQ(kestrel_stream_fill_discrete_int32(stream, 2, largest, 4, out), STATUS_OK);
  for (int32_t v : out) EXPECT_TRUE(v == 0 || v == 1);
  const double one = 3.0;
  EXPECT_EQ(kestrel_stream_fill_discrete_int32(stream, 1, &one, 4, out), STATUS_OK);
  for (int32_t v : out) EXPECT_EQ(v, 0);
  kestrel_stream_delete(stream);
}

}  // namespace
