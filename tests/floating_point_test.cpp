// SPDX-License-Identifier: Apache-2.0
// The floating-point contract of one variant (docs/distributions.md): which
// results follow the thread's rounding mode and FTZ/DAZ, where NaN comes
// out, which exception flags a call may raise, and that no call changes the
// control bits of MXCSR or the x87 control word.
#include <immintrin.h>

#include <cmath>
#include <functional>
#include <limits>

#include "support/variant_under_test.h"

using kt::values_of;

namespace {

constexpr unsigned kInvalid = 0x01, kDenormal = 0x02, kOverflow = 0x08, kUnderflow = 0x10,
                   kInexact = 0x20, kFlags = 0x3F;
constexpr unsigned kUpward = 0x4000, kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;

#if defined(KESTREL_VARIANT_archavx512)
constexpr bool kFollowsMode = false;
#else
constexpr bool kFollowsMode = true;
#endif

uint16_t x87_control_word() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

std::vector<double> doubles(kestrel_engine e, kestrel_distribution d) {
  const auto block = values_of<double, 32>(V(generate32_double)(e, d));
  return std::vector<double>(block.begin(), block.end());
}
std::vector<double> floats(kestrel_engine e, kestrel_distribution d) {
  const auto block = values_of<float, 32>(V(generate32_float)(e, d));
  return std::vector<double>(block.begin(), block.end());
}
std::vector<double> ints(kestrel_engine e, kestrel_distribution d) {
  const auto block = values_of<int32_t, 32>(V(generate32_int)(e, d));
  return std::vector<double>(block.begin(), block.end());
}

bool all(const std::vector<double> &values, const std::function<bool(double)> &test) {
  for (double v : values) {
    if (!test(v)) return false;
  }
  return true;
}
bool any(const std::vector<double> &values, const std::function<bool(double)> &test) {
  for (double v : values) {
    if (test(v)) return true;
  }
  return false;
}

// The values 32 at a time from a fresh engine and record, made under `csr`.
struct Case {
  const char *name;
  unsigned csr;              // rounding, FTZ and DAZ bits set for the calls
  unsigned flags_following;  // flags sse2 and archavx2 may raise (archavx512: none)
  kestrel_engine (*engine)();
  kestrel_distribution (*distribution)();
  std::vector<double> (*generate)(kestrel_engine, kestrel_distribution);
  std::function<bool(const std::vector<double> &)> expected;
};

const float kInff = std::numeric_limits<float>::infinity();

const Case kCases[] = {
    {"uniform float (-3, 0.2), nearest", 0, kInexact,
     [] { return V(new_mt19937_engine)(7); },
     [] { return V(new_uniform_distribution_float)(-3.0f, 0.2f); }, floats,
     [](const std::vector<double> &v) { return all(v, [](double x) { return x >= -3 && x <= 0.2f; }); }},
    {"normal double (1, 2), nearest", 0, kInexact | kUnderflow | kDenormal,
     [] { return V(new_rand0_engine)(7); },
     [] { return V(new_normal_distribution_double)(1.0, 2.0); }, doubles,
     [](const std::vector<double> &v) { return all(v, [](double x) { return std::fabs(x - 1) < 17; }); }},
    // 0.3 + 0.4 u is inexact for most u: upward rounding moves values in the
    // variants that follow the mode, never past b.
    {"uniform double (0.3, 0.7), upward", kUpward, kInexact,
     [] { return V(new_mt19937_engine)(9); },
     [] { return V(new_uniform_distribution_double)(0.3, 0.7); }, doubles,
     [](const std::vector<double> &v) {
       kestrel_engine e = V(new_mt19937_engine)(9);
       kestrel_distribution d = V(new_uniform_distribution_double)(0.3, 0.7);
       const std::vector<double> nearest = doubles(e, d);
       V(delete_engine)(e);
       V(delete_distribution)(d);
       return (v != nearest) == kFollowsMode && all(v, [](double x) { return x >= 0.3 && x <= 0.7; });
     }},
    // The factor (b - a) 2^-59 underflows to 0: the values are a; under DAZ a
    // reads as 0, below a; rounded upward the factor is the least subnormal
    // and the values are bounded by b.
    {"uniform double (1e-310, 3e-308), nearest", 0, kInexact | kUnderflow | kDenormal,
     [] { return V(new_mcg59_engine)(12345); },
     [] { return V(new_uniform_distribution_double)(1e-310, 3e-308); }, doubles,
     [](const std::vector<double> &v) { return all(v, [](double x) { return x == 1e-310; }); }},
    {"uniform double (1e-310, 3e-308), FTZ and DAZ", kFlushToZero | kDenormalsAreZero,
     kInexact | kUnderflow | kDenormal, [] { return V(new_mcg59_engine)(12345); },
     [] { return V(new_uniform_distribution_double)(1e-310, 3e-308); }, doubles,
     [](const std::vector<double> &v) { return all(v, [](double x) { return x == 0; }); }},
    {"uniform double (1e-310, 3e-308), upward", kUpward, kInexact | kUnderflow | kDenormal,
     [] { return V(new_mcg59_engine)(12345); },
     [] { return V(new_uniform_distribution_double)(1e-310, 3e-308); }, doubles,
     [](const std::vector<double> &v) {
       return all(v, [](double x) { return x >= 1e-310 && x <= 3e-308; }) &&
              any(v, [](double x) { return x > 1e-310; }) == kFollowsMode;
     }},
    // An infinite mean and a deviation whose product with x P(x) overflows:
    // sse2 rounds the product to +inf and adds -inf (NaN); the fused
    // variants give -inf.
    {"normal float (-inf, 2e38), nearest", 0, kInvalid | kOverflow | kInexact,
     [] { return V(new_mt19937_engine)(3); },
     [] { return V(new_normal_distribution_float)(-kInff, 2e38f); }, floats,
     [](const std::vector<double> &v) {
#if defined(KESTREL_VARIANT_sse2)
       return any(v, [](double x) { return std::isnan(x); }) &&
              all(v, [](double x) { return std::isnan(x) || x == -HUGE_VAL; });
#else
       return all(v, [](double x) { return x == -HUGE_VAL; });
#endif
     }},
    // A double record with the int generators: values outside the int range
    // come out as INT32_MIN, with no status.
    {"double record (0, 1e10) through the int generators", 0, kInvalid | kInexact,
     [] { return V(new_mt19937_engine)(3); },
     [] { return V(new_uniform_distribution_double)(0.0, 1e10); }, ints,
     [](const std::vector<double> &v) {
       return any(v, [](double x) { return x == INT32_MIN; }) &&
              all(v, [](double x) { return x == INT32_MIN || (x >= 0 && x < 2147483648.0); });
     }},
};

}  // namespace

class FloatingPoint : public VariantTest {};

TEST_F(FloatingPoint, ContractOfEveryCase) {
  const unsigned csr_before = _mm_getcsr();
  const uint16_t x87_before = x87_control_word();
  for (const Case &c : kCases) {
    const unsigned csr = (csr_before & ~(kFlags | 0x6000u | kFlushToZero | kDenormalsAreZero)) | c.csr;
    _mm_setcsr(csr);
    kestrel_engine engine = c.engine();
    kestrel_distribution distribution = c.distribution();
    const std::vector<double> values = c.generate(engine, distribution);
    V(delete_engine)(engine);
    V(delete_distribution)(distribution);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(csr_before);
    EXPECT_EQ(after & ~kFlags, csr) << c.name << ": the control bits changed";
    const unsigned allowed = kFollowsMode ? c.flags_following : 0u;
    EXPECT_EQ(after & kFlags & ~allowed, 0u) << c.name << ": flags raised " << (after & kFlags);
    EXPECT_EQ(x87_control_word(), x87_before) << c.name;
    EXPECT_EQ(V(get_status)(), STATUS_OK) << c.name;
    EXPECT_TRUE(c.expected(values)) << c.name;
  }
}
