/* SPDX-License-Identifier: Apache-2.0 */
// The quintic float kernel written out in scalar code, step by step, with
// every operation rounded to nearest (std::fma, exact min/max and bit work).
// It lets a processor without AVX-512 scan every float argument, and the
// kernel as built is checked equal to it where AVX-512 runs.
#ifndef KESTREL_TESTS_QUINTIC_MODEL_H
#define KESTREL_TESTS_QUINTIC_MODEL_H

#include <string.h>

#include <algorithm>
#include <cmath>

#include "distributions/kernels/erfinv_tables.h"

namespace kt {

inline float quintic_model(float x) {
  const float w = std::fma(std::fabs(x), -2.0f, 2.0f);
  const float v = std::min(w, 1.5f);
  uint32_t bits;
  memcpy(&bits, &v, 4);
  bits &= 0xFFC00000u;
  float start;
  memcpy(&start, &bits, 4);
  start = std::max(start, 0x1p-23f);
  memcpy(&bits, &start, 4);
  const int piece = int(bits >> 22) - 208;
  const float r = w - start;
  const auto &c = kestrel::erfinv::quintic_f32.c;
  float p = c[5][piece];
  for (int i = 4; i >= 0; --i) p = std::fma(p, r, c[i][piece]);
  return p;
}

}  // namespace kt

#endif
