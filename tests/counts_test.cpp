// SPDX-License-Identifier: Apache-2.0
// The counts made from one uniform value each, in one variant: Bernoulli
// and geometric values against their definitions applied in long double to
// the open uniform values of the same engine, for every engine kind and
// blocks of every size; the records' refusals in both interfaces, and the
// edges of their domains.  Weighted indices (the stream's alias-table
// fill): the same values for any split and in every variant, one raw value
// each, and its refusals.  Multinomial rows: the binomial fill's values
// for the conditional parameters, any split of a fill, and the refusals.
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

// A refused call moved nothing: the next raw value of the mcg59 stream is
// its twin's.  Deletes both.
void expect_unmoved(kestrel_stream stream, kestrel_stream twin) {
  uint64_t next, fresh;
  ASSERT_EQ(kestrel_stream_fill_u64(stream, 1, &next), STATUS_OK);
  ASSERT_EQ(kestrel_stream_fill_u64(twin, 1, &fresh), STATUS_OK);
  EXPECT_EQ(next, fresh);
  kestrel_stream_delete(twin);
  kestrel_stream_delete(stream);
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
      expect_unmoved(stream, twin);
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
    expect_unmoved(stream, twin);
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

// The stream interface's number of the variant under test.
int variant() {
#if defined(KESTREL_VARIANT_sse2)
  return KESTREL_VARIANT_SSE2;
#elif defined(KESTREL_VARIANT_archavx2)
  return KESTREL_VARIANT_ARCHAVX2;
#else
  return KESTREL_VARIANT_ARCHAVX512;
#endif
}

// One multinomial row as the method defines it, from the binomial fill of
// one value per uncertain count of a twin stream.
std::vector<int32_t> multinomial_row(kestrel_stream twin, int32_t trials,
                                     const std::vector<double> &p) {
  std::vector<int32_t> row(p.size(), 0);
  int32_t left = trials;
  double rest = 1;
  for (size_t j = 0; j + 1 < p.size() && left > 0; ++j) {
    int32_t count = left;
    if (p[j] == 0) count = 0;
    else if (p[j] < rest && p[j] / rest < 1)
      EXPECT_EQ(kestrel_stream_fill_binomial_int32(twin, left, p[j] / rest, 1, &count), STATUS_OK);
    row[j] = count;
    left -= count;
    rest -= p[j];
  }
  row.back() += left;
  return row;
}

struct MultinomialCase {
  int32_t trials;
  std::vector<double> p;
};
const std::vector<MultinomialCase> &multinomial_cases() {
  static const std::vector<MultinomialCase> rows = {
      {20, {0.2, 0.3, 0.5}},
      {1000, {0.1, 0.0, 0.45, 0.05, 0.4}},          // a zero; BTRS and inversion
      {7, {1.0, 0.0, 0.5}},                          // a certain first category
      {50, {0.25, 0.25, 0.2}},                       // the last takes 0.55 of them
      {100000, {0.3, 0.7, 0.0}},                     // the second takes the rest
      {0, {0.5, 0.5}},
      {12, {0.9}},                                   // one category: no draws
      {2147483647, {0.5, 1e-9, 0.25, 0.25}},
      {30, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}},
  };
  return rows;
}

// Rows are the conditional binomials of the binomial fill, in order, and
// take exactly their raw values; every row sums to the trials.
TEST_F(Counts, MultinomialRowsAreConditionalBinomialsOfTheBinomialFill) {
  const size_t n = 301;
  for (const kt::Engine &kind : kt::kEngines) {
    for (const MultinomialCase &c : multinomial_cases()) {
      SCOPED_TRACE(std::string(kind.name) + ", trials " + std::to_string(c.trials));
      kestrel_stream s = kestrel_stream_new(kind.kind, 29, variant());
      kestrel_stream twin = kestrel_stream_new(kind.kind, 29, variant());
      const size_t k = c.p.size();
      std::vector<int32_t> out(n * k, -1);
      ASSERT_EQ(kestrel_stream_fill_multinomial_int32(s, c.trials, k, c.p.data(), n, out.data()),
                STATUS_OK);
      for (size_t i = 0; i < n; ++i) {
        const std::vector<int32_t> row(out.begin() + i * k, out.begin() + (i + 1) * k);
        ASSERT_EQ(row, multinomial_row(twin, c.trials, c.p)) << "row " << i;
        int64_t sum = 0;
        for (int32_t v : row) sum += v;
        ASSERT_EQ(sum, c.trials);
      }
      int32_t next, twin_next;
      ASSERT_EQ(kestrel_stream_fill_uniform_int(s, 0, 1 << 30, 1, &next), STATUS_OK);
      ASSERT_EQ(kestrel_stream_fill_uniform_int(twin, 0, 1 << 30, 1, &twin_next), STATUS_OK);
      EXPECT_EQ(next, twin_next);
      kestrel_stream_delete(twin);
      kestrel_stream_delete(s);
    }
  }
}

// n rows in pieces of any size are the rows of one fill, and leave the
// stream where one fill does.
TEST_F(Counts, MultinomialRowsDoNotDependOnTheSplit) {
  const std::vector<double> p = {0.05, 0.3, 0.15, 0.25, 0.25};
  const size_t n = 2003, k = p.size();
  for (int32_t trials : {9, 400}) {
    auto fill_split = [&](std::mt19937 *cuts) {
      kestrel_stream s = kestrel_stream_new(KESTREL_ENGINE_MCG31M1, 3, variant());
      std::vector<int32_t> out(n * k, -1);
      for (size_t done = 0; done < n;) {
        const size_t rows = cuts == nullptr ? n : std::min<size_t>(n - done, (*cuts)() % 300);
        EXPECT_EQ(kestrel_stream_fill_multinomial_int32(s, trials, k, p.data(), rows,
                                                        out.data() + done * k),
                  STATUS_OK);
        done += rows;
      }
      int32_t next = 0;
      EXPECT_EQ(kestrel_stream_fill_uniform_int(s, 0, 1 << 30, 1, &next), STATUS_OK);
      out.push_back(next);
      kestrel_stream_delete(s);
      return out;
    };
    std::mt19937 cuts(trials);
    EXPECT_EQ(fill_split(&cuts), fill_split(nullptr)) << trials;
  }
}

// Parameters out of their domain, and outputs no buffer can hold: refused
// before the stream moves or anything is written; the edges accepted.
TEST_F(Counts, MultinomialRefusesWhatMakesNoDistributionOrNoBuffer) {
  struct Refusal {
    const char *what;
    int32_t trials;
    std::vector<double> p;
    size_t n;
    int status;
  };
  const size_t kHuge = std::numeric_limits<size_t>::max() / 2;
  const std::vector<Refusal> refused = {
      {"negative trials", -1, {0.5, 0.5}, 2, STATUS_BAD_ARGUMENT},
      {"no categories", 5, {}, 2, STATUS_BAD_ARGUMENT},
      {"a negative probability", 5, {0.5, -1e-300, 0.5}, 2, STATUS_BAD_ARGUMENT},
      {"a probability above 1", 5, {1 + 1e-15, 0.0}, 2, STATUS_BAD_ARGUMENT},
      {"the last above 1", 5, {0.5, 2.0}, 2, STATUS_BAD_ARGUMENT},
      {"NaN", 5, {kNaN, 0.5}, 2, STATUS_BAD_ARGUMENT},
      {"infinite", 5, {0.5, kInf}, 2, STATUS_BAD_ARGUMENT},
      {"the first k - 1 sum past 1 + 1e-12", 5, {0.6, 0.4 + 2e-12, 0.0}, 2, STATUS_BAD_ARGUMENT},
      {"n k overflows", 5, {0.2, 0.3, 0.5}, kHuge, STATUS_BAD_ARGUMENT},
      {"n k is no object's size", 5, {0.5, 0.5}, kHuge / 2, STATUS_BAD_ARGUMENT},
  };
  for (const Refusal &r : refused) {
    SCOPED_TRACE(r.what);
    kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 5, variant());
    kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_MCG59, 5, variant());
    int32_t out[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_EQ(kestrel_stream_fill_multinomial_int32(stream, r.trials, r.p.size(), r.p.data(), r.n,
                                                    out),
              r.status);
    EXPECT_EQ(kestrel_stream_get_status(), r.status);
    for (int32_t v : out) EXPECT_EQ(v, -7);
    expect_unmoved(stream, twin);
  }
  const double half[] = {0.5, 0.5};
  int32_t out[4] = {-7, -7, -7, -7};
  // Parameters first, then the stream, then the output.
  EXPECT_EQ(kestrel_stream_fill_multinomial_int32(nullptr, 5, 2, nullptr, 2, out),
            STATUS_BAD_ARGUMENT);
  EXPECT_EQ(kestrel_stream_fill_multinomial_int32(nullptr, 5, 2, half, 2, out), STATUS_NULL_ENGINE);
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5, variant());
  EXPECT_EQ(kestrel_stream_fill_multinomial_int32(stream, 5, 2, half, 2, nullptr),
            STATUS_BAD_ARGUMENT);
  EXPECT_EQ(kestrel_stream_fill_multinomial_int32(stream, 5, 2, half, 0, nullptr), STATUS_OK);
  // Within the slack, and the last probability outside the sum.
  const double slack[] = {0.6, 0.4 + 1e-13, 0.0};
  const double last[] = {0.7, 0.9};
  int32_t rows[6];
  EXPECT_EQ(kestrel_stream_fill_multinomial_int32(stream, 5, 3, slack, 2, rows), STATUS_OK);
  EXPECT_EQ(rows[2] + rows[5], 0);
  EXPECT_EQ(kestrel_stream_fill_multinomial_int32(stream, 5, 2, last, 2, out), STATUS_OK);
  EXPECT_EQ(out[0] + out[1], 5);
  kestrel_stream_delete(stream);
}

}  // namespace
