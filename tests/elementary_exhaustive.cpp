// SPDX-License-Identifier: Apache-2.0
// Every float argument through this variant's float log and exp kernels
// (kernels/elementary.h): log over every positive normal float, exp over
// every float whose e^x is a finite normal float.  The reference is the C
// library's double log and exp (under one double ulp, 2^-29 of a float ulp),
// the error in float ulps of the reference's binade, as tests/elementary_test.py
// measures it.  Fails (exit 1) above the kernels' bounds (kLogBoundUlp,
// kExpBoundUlp).  About 4 * 10^9 arguments: run by hand (tests/README.md).
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "distributions/kernels/elementary.h"

namespace variant = kestrel::KESTREL_VARIANT;

namespace {

constexpr int kFloatLanes = variant::kFloatLanes;

struct Worst {
  double error = 0;
  float at = 0;
};

double float_ulps(float value, double reference) {
  const int exponent = std::max(std::ilogb(reference), -126);
  return std::fabs(double(value) - reference) / std::ldexp(1.0, exponent - 23);
}

// Arguments with bit patterns in [first, last), every kernel's lane filled.
template <bool kLog>
void scan(uint32_t first, uint32_t last, Worst &worst) {
  alignas(64) float x[kFloatLanes], y[kFloatLanes];
  for (uint32_t bits = first; bits < last; bits += kFloatLanes) {
    for (int i = 0; i < kFloatLanes; ++i) {
      const uint32_t b = std::min(bits + uint32_t(i), last - 1);
      memcpy(&x[i], &b, 4);
    }
    variant::F32 v;
    memcpy(&v, x, sizeof v);
    const variant::F32 r = kLog ? variant::log_of(v) : variant::exp_of(v);
    memcpy(y, &r, sizeof y);
    for (int i = 0; i < kFloatLanes; ++i) {
      const double reference = kLog ? std::log(double(x[i])) : std::exp(double(x[i]));
      const double error = float_ulps(y[i], reference);
      if (!(error <= worst.error)) worst = {error, x[i]};
    }
  }
}

template <bool kLog>
Worst scan_all(const std::vector<std::pair<uint32_t, uint32_t>> &ranges) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Worst> worst(threads * ranges.size());
  std::vector<std::thread> workers;
  for (size_t r = 0; r < ranges.size(); ++r) {
    const uint32_t first = ranges[r].first, last = ranges[r].second;
    const uint32_t span = (last - first) / threads / kFloatLanes * kFloatLanes + kFloatLanes;
    for (unsigned t = 0; t < threads; ++t) {
      const uint32_t from = first + std::min(last - first, t * span);
      const uint32_t to = std::min(last, from + span);
      if (from < to) workers.emplace_back(scan<kLog>, from, to, std::ref(worst[r * threads + t]));
    }
  }
  for (std::thread &w : workers) w.join();
  Worst overall;
  for (const Worst &w : worst)
    if (!(w.error <= overall.error)) overall = w;
  return overall;
}

}  // namespace

int main() {
  // Positive normal floats; for exp, log(smallest normal) < x < log(largest).
  const Worst log_worst = scan_all<true>({{0x00800000u, 0x7F800000u}});
  const Worst exp_worst = scan_all<false>({{0x80000000u, 0xC2AEAC50u}, {0x00000000u, 0x42B17218u}});
  const bool log_ok = log_worst.error <= variant::kLogBoundUlp;
  const bool exp_ok = exp_worst.error <= variant::kExpBoundUlp;
  printf("log f32: largest error %.4f ulp at %a (bound %g)%s\n", log_worst.error,
         double(log_worst.at), variant::kLogBoundUlp, log_ok ? "" : "  FAILED");
  printf("exp f32: largest error %.4f ulp at %a (bound %g)%s\n", exp_worst.error,
         double(exp_worst.at), variant::kExpBoundUlp, exp_ok ? "" : "  FAILED");
  return log_ok && exp_ok ? 0 : 1;
}
