// SPDX-License-Identifier: Apache-2.0
// Statistics, as a user would check them: chi-square tests of 10^7 uniform
// and normal values from every engine, in one variant.  Fixed seeds make each
// test deterministic; at the 0.1 % level a correct generator fails one test
// in a thousand, and these seeds were seen to pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "support/engines.h"

using kt::values_of;

namespace {

constexpr int kBins = 200;
constexpr size_t kCount = 10000000;

// Upper 0.1 % point of chi-square with k degrees of freedom (Wilson-Hilferty).
double chi_square_limit(int k) {
  const double z = 3.090232, c = 2.0 / (9.0 * k);
  return k * std::pow(1 - c + z * std::sqrt(c), 3);
}

double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Bin boundaries of equal probability under the standard normal distribution.
std::vector<double> normal_boundaries() {
  std::vector<double> edges;
  for (int i = 1; i < kBins; ++i) {
    double low = -10, high = 10;
    for (int step = 0; step < 100; ++step) {
      const double mid = 0.5 * (low + high);
      (normal_cdf(mid) < double(i) / kBins ? low : high) = mid;
    }
    edges.push_back(0.5 * (low + high));
  }
  return edges;
}

std::vector<double> uniform_boundaries() {
  std::vector<double> edges;
  for (int i = 1; i < kBins; ++i) edges.push_back(double(i) / kBins);
  return edges;
}

template <class T, class Draw32>
double chi_square(const std::vector<double> &edges, Draw32 draw32) {
  std::vector<size_t> counts(kBins);
  for (size_t drawn = 0; drawn < kCount; drawn += 32) {
    for (T value : draw32()) {
      ++counts[std::upper_bound(edges.begin(), edges.end(), double(value)) - edges.begin()];
    }
  }
  const double expected = double(kCount) / kBins;
  double sum = 0;
  for (size_t c : counts) sum += (c - expected) * (c - expected) / expected;
  return sum;
}

constexpr uint64_t kSeed = 20261222;

}  // namespace

class Statistics : public VariantTest {};

TEST_F(Statistics, UniformAndNormalValuesFromEveryEngine) {
  const double limit = chi_square_limit(kBins - 1);
  const std::vector<double> uniform = uniform_boundaries(), normal = normal_boundaries();
  kestrel_distribution uniform_f = V(new_uniform_distribution_float)(0.0f, 1.0f);
  kestrel_distribution uniform_d = V(new_uniform_distribution_double)(0.0, 1.0);
  kestrel_distribution normal_f = V(new_normal_distribution_float)(0.0f, 1.0f);
  kestrel_distribution normal_d = V(new_normal_distribution_double)(0.0, 1.0);
  for (const kt::Engine &e : kt::kEngines) {
    kestrel_engine engine = e.make(kSeed);
    ASSERT_NE(engine, nullptr) << e.name;
    auto floats = [&](kestrel_distribution d) {
      return [=] { return values_of<float, 32>(V(generate32_float)(engine, d)); };
    };
    auto doubles = [&](kestrel_distribution d) {
      return [=] { return values_of<double, 32>(V(generate32_double)(engine, d)); };
    };
    EXPECT_LT(chi_square<float>(uniform, floats(uniform_f)), limit) << e.name << " uniform float";
    EXPECT_LT(chi_square<double>(uniform, doubles(uniform_d)), limit) << e.name << " uniform double";
    EXPECT_LT(chi_square<float>(normal, floats(normal_f)), limit) << e.name << " normal float";
    EXPECT_LT(chi_square<double>(normal, doubles(normal_d)), limit) << e.name << " normal double";
    V(delete_engine)(engine);
  }
  for (auto d : {uniform_f, uniform_d, normal_f, normal_d}) V(delete_distribution)(d);
  V(set_status)(STATUS_OK);
}
