// SPDX-License-Identifier: Apache-2.0
// Every float argument through this variant's float kernel: the largest
// relative error against g(1 - |x|) for 2^-24 < |x| <= 1 - 2^-24, per piece.
// Fails (exit 1) when a piece exceeds the kernel's bound (kt::kCubicF32Bound
// or kt::kQuinticF32Bound).  About 10^9
// arguments: run by hand (see tests/README.md), not in CI.
// With the argument "quintic", a build without AVX-512 scans the scalar model
// of the archavx512 kernel instead (tests/support/quintic_model.h), which the
// archavx512 tests check equal to the kernel as built.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "distributions/kernels/erfinv.h"
#include "support/erfinv_reference.h"
#include "support/quintic_model.h"

namespace variant = kestrel::KESTREL_VARIANT;

namespace {

constexpr int kFloatLanes = variant::kFloatLanes;
constexpr int kPieces = 192;  // enough for either kernel
bool scan_quintic_model = false;
#if defined(KESTREL_VARIANT_archavx512)
constexpr bool kQuinticKernel = true;
#else
constexpr bool kQuinticKernel = false;
#endif

int quintic_piece(float x) {  // w = 2 - 2|x| clamped to 1.5, its piece
  const float w = std::min(std::fma(x, -2.0f, 2.0f), 1.5f);
  uint32_t bits;
  memcpy(&bits, &w, 4);
  return std::max(int((bits & 0xFFC00000u) >> 22) - 208, 0);
}
int cubic_piece(float x) {
  const float y = 1 - x;
  uint32_t bits;
  memcpy(&bits, &y, 4);
  return 1015 - int(bits >> 20);
}
int piece_of(float x) {
  return kQuinticKernel || scan_quintic_model ? quintic_piece(x) : cubic_piece(x);
}

struct Worst {
  double error = 0;
  float at = 0;
};

void scan(uint32_t first, uint32_t last, std::vector<Worst> &worst) {
  alignas(64) float x[kFloatLanes], p[kFloatLanes];
  for (uint32_t bits = first; bits < last; bits += kFloatLanes) {
    for (int i = 0; i < kFloatLanes; ++i) {
      const uint32_t b = std::min(bits + uint32_t(i), last - 1);
      memcpy(&x[i], &b, 4);
    }
    variant::F32 v;
    memcpy(&v, x, sizeof v);
    const variant::F32 result = variant::erfinv_ratio_f32(v);
    memcpy(p, &result, sizeof p);
    if (scan_quintic_model) {
      for (int i = 0; i < kFloatLanes; ++i) p[i] = kt::quintic_model(x[i]);
    }
    for (int i = 0; i < kFloatLanes; ++i) {
      const double y = 1.0 - double(x[i]);  // exact
      const variant::F64 start = variant::erfinv_ratio_cubic_f64(variant::simd::splat_f64(x[i]));
      double guess;
      memcpy(&guess, &start, sizeof guess);
      const long double g = kt::erfinv_ratio_reference(y, guess, 2);
      const double error = std::fabs(double(p[i] / g - 1));
      Worst &w = worst[piece_of(x[i])];
      if (error > w.error) w = {error, x[i]};
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  scan_quintic_model = argc > 1 && strcmp(argv[1], "quintic") == 0;
  const uint32_t first = 0x33800001u;  // the float after 2^-24
  const uint32_t last = 0x3F7FFFFFu + 1;  // 1 - 2^-24 included
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::vector<Worst>> worst(threads, std::vector<Worst>(kPieces));
  std::vector<std::thread> workers;
  const uint32_t span = (last - first) / threads / kFloatLanes * kFloatLanes + kFloatLanes;
  for (unsigned t = 0; t < threads; ++t) {
    const uint32_t from = first + t * span;
    const uint32_t to = std::min(last, from + span);
    if (from < to) workers.emplace_back(scan, from, to, std::ref(worst[t]));
  }
  for (std::thread &w : workers) w.join();
  Worst overall;
  int overall_piece = 0;
  const bool quintic = kQuinticKernel || scan_quintic_model;
  const int pieces = quintic ? 48 : 192;
  const double bound = quintic ? kt::kQuinticF32Bound : kt::kCubicF32Bound;
  int failures = 0;
  for (int k = 0; k < pieces; ++k) {
    Worst piece;
    for (auto &per_thread : worst) piece = per_thread[k].error > piece.error ? per_thread[k] : piece;
    const bool within = piece.error < bound;
    printf("piece %3d: max relative error %.4e at x = %.9g%s\n", k, piece.error, piece.at,
           within ? "" : "  FAILED: above the bound");
    failures += !within;
    if (piece.error > overall.error) overall = piece, overall_piece = k;
  }
  printf("worst: piece %d, %.4e at x = %.9g (bound %.3g)\n", overall_piece, overall.error,
         overall.at, bound);
  if (failures != 0) {
    printf("FAILED: %d pieces\n", failures);
    return 1;
  }
  return 0;
}
