// SPDX-License-Identifier: Apache-2.0
// kestrel-variant-differences: how much two variants' values differ, per
// engine kind and fill, from streams of one seed (docs/variant-differences*.md).
//
//   kestrel-variant-differences COUNT VARIANT VARIANT
//
// For each kind and fill, COUNT values of a stream seeded 5489 in each
// variant, compared value by value: how many differ, the largest difference
// in units in the last place (the distance between the two values among the
// type's ordered values) and the largest absolute difference.  Prints a
// Markdown page whose first line is the command that wrote it.
#include <kestrel_stream.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kSeed = 5489;

// Values of one fill as doubles, with their distance in ulp.
struct Fill {
  const char *name;
  std::function<std::vector<double>(kestrel_stream, size_t)> values;
  // Distance between two values of the fill's type, in ulp (for integers,
  // their difference).
  std::function<uint64_t(double, double)> ulps;
  int digits;  // that print a value of the type exactly
};

// The position of x among the ordered values of its type.
template <class Bits, class T>
int64_t ordered(T x) {
  Bits bits;
  memcpy(&bits, &x, sizeof bits);
  const int64_t magnitude = int64_t(bits & ~(Bits(1) << (8 * sizeof(Bits) - 1)));
  return bits >> (8 * sizeof(Bits) - 1) ? -magnitude : magnitude;
}

template <class T, class Bits>
uint64_t ulp_distance(double x, double y) {
  const int64_t a = ordered<Bits>(T(x)), b = ordered<Bits>(T(y));
  return a > b ? uint64_t(a - b) : uint64_t(b - a);
}

template <class T, class Call>
std::function<std::vector<double>(kestrel_stream, size_t)> filled(Call call) {
  return [call](kestrel_stream s, size_t n) {
    std::vector<T> values(n);
    if (call(s, n, values.data()) != STATUS_OK) {
      fprintf(stderr, "kestrel-variant-differences: fill: %s\n",
              kestrel_status_message(kestrel_stream_get_status()));
      exit(1);
    }
    return std::vector<double>(values.begin(), values.end());
  };
}

template <class T>
Fill uniform(const char *name, T a, T b, int (*fill)(kestrel_stream, T, T, size_t, T *),
             std::function<uint64_t(double, double)> ulps) {
  return {name,
          filled<T>([=](kestrel_stream s, size_t n, T *out) { return fill(s, a, b, n, out); }),
          ulps, std::numeric_limits<T>::max_digits10};
}

template <class T, class Bits>
Fill normal(const char *name, int (*fill)(kestrel_stream, T, T, size_t, T *)) {
  return {name,
          filled<T>([=](kestrel_stream s, size_t n, T *out) { return fill(s, 0, 1, n, out); }),
          ulp_distance<T, Bits>, std::numeric_limits<T>::max_digits10};
}

const std::vector<Fill> &fills() {
  static const std::vector<Fill> all = {
      uniform<int32_t>("uniform int [-1000, 1000)", -1000, 1000, kestrel_stream_fill_uniform_int,
                       [](double x, double y) { return uint64_t(std::fabs(x - y)); }),
      uniform<float>("uniform float (0, 1)", 0, 1, kestrel_stream_fill_uniform_float,
                     ulp_distance<float, uint32_t>),
      uniform<float>("uniform float (-1, 2)", -1, 2, kestrel_stream_fill_uniform_float,
                     ulp_distance<float, uint32_t>),
      uniform<double>("uniform double (0, 1)", 0, 1, kestrel_stream_fill_uniform_double,
                      ulp_distance<double, uint64_t>),
      uniform<double>("uniform double (-1, 2)", -1, 2, kestrel_stream_fill_uniform_double,
                      ulp_distance<double, uint64_t>),
      normal<float, uint32_t>("normal float (0, 1)", kestrel_stream_fill_normal_float),
      normal<double, uint64_t>("normal double (0, 1)", kestrel_stream_fill_normal_double),
  };
  return all;
}

int variant_named(const char *name) {
  for (int variant = KESTREL_VARIANT_AUTO + 1; kestrel_variant_name(variant) != nullptr; ++variant)
    if (strcmp(name, kestrel_variant_name(variant)) == 0) return variant;
  return -1;
}

std::vector<double> values_of(int kind, int variant, const Fill &fill, size_t count) {
  kestrel_stream s = kestrel_stream_new(kind, kSeed, variant);
  if (s == nullptr) {
    fprintf(stderr, "kestrel-variant-differences: %s: %s\n", kestrel_variant_name(variant),
            kestrel_status_message(kestrel_stream_get_status()));
    exit(1);
  }
  std::vector<double> values = fill.values(s, count);
  kestrel_stream_delete(s);
  return values;
}

}  // namespace

int main(int argc, char **argv) {
  const long long count = argc == 4 ? atoll(argv[1]) : 0;
  const int first = argc == 4 ? variant_named(argv[2]) : -1;
  const int second = argc == 4 ? variant_named(argv[3]) : -1;
  if (count <= 0 || first < 0 || second < 0) {
    fprintf(stderr, "usage: kestrel-variant-differences COUNT VARIANT VARIANT\n");
    return 2;
  }
  // archavx512 pages come from the statically linked build, run on an
  // emulated processor where this one lacks AVX-512 (.ci/run).
  const bool wide = first == KESTREL_VARIANT_ARCHAVX512 || second == KESTREL_VARIANT_ARCHAVX512;
  printf("<!-- Written by: %s %s %s %s > docs/variant-differences%s.md -->\n\n",
         wide ? "tools/run-avx512 build-static/cli/kestrel-variant-differences"
              : "build/cli/kestrel-variant-differences",
         argv[1], argv[2], argv[3], wide ? "-archavx512" : "");
  printf("# Differences between %s and %s\n\n", argv[2], argv[3]);
  printf("The first %lld values of streams seeded %" PRIu64
         " in each variant, compared value by value\n"
         "(`tools/variant_differences.cpp`): the share that differ, and the largest\n"
         "difference in units in the last place of the type (for integers, the\n"
         "largest difference) and in absolute value, with the two values where the\n"
         "absolute difference is largest.  Raw values never differ.\n\n",
         count, kSeed);
  printf("| kind | fill | differ | largest in ulp | largest absolute | there: %s, %s |\n", argv[2],
         argv[3]);
  printf("|---|---|---|---|---|---|\n");
  struct Kind {
    const char *name;
    int kind;
  };
#define KESTREL_DIFFERENCE_KIND(NAME, name, number, raw_bits, seed_bits) \
  {#name, KESTREL_ENGINE_##NAME},
  const Kind kinds[] = {KESTREL_ENGINE_KINDS(KESTREL_DIFFERENCE_KIND)};
#undef KESTREL_DIFFERENCE_KIND
  for (const Kind &kind : kinds) {
    for (const Fill &fill : fills()) {
      const std::vector<double> a = values_of(kind.kind, first, fill, size_t(count));
      const std::vector<double> b = values_of(kind.kind, second, fill, size_t(count));
      size_t differ = 0;
      uint64_t ulps = 0;
      double absolute = 0;
      size_t widest = 0;  // where the absolute difference is largest
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++differ;
        ulps = std::max(ulps, fill.ulps(a[i], b[i]));
        if (std::fabs(a[i] - b[i]) > absolute) absolute = std::fabs(a[i] - b[i]), widest = i;
      }
      printf("| `%s` | %s | %.3g %% (%zu) | %" PRIu64 " | %.3g", kind.name, fill.name,
             100.0 * double(differ) / double(count), differ, ulps, absolute);
      if (differ == 0)
        printf(" | |\n");
      else
        printf(" | %.*g, %.*g (value %zu) |\n", fill.digits, a[widest], fill.digits, b[widest],
               widest);
    }
  }
  return 0;
}
