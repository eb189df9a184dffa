// SPDX-License-Identifier: Apache-2.0
// This variant's elementary kernels on arguments read from standard input,
// for tests/elementary_test.py to compare with mpmath.  Each input line is
// "<kernel> <f32|f64> <argument as hex float>"; each output line the result
// as a hex float.  Kernels: log, exp, tan_pi_centred.  With an argument,
// reads that file instead (for emulated processors, which pass no input).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "distributions/kernels/elementary.h"

namespace variant = kestrel::KESTREL_VARIANT;

namespace {

template <class Vector, class T>
T apply(const char *kernel, T x) {
  Vector v;
  if constexpr (sizeof(T) == 4) v = variant::simd::splat_f32(x);
  else v = variant::simd::splat_f64(x);
  asm volatile("" : "+x"(v));
  Vector r;
  if (strcmp(kernel, "log") == 0) r = variant::log_of(v);
  else if (strcmp(kernel, "exp") == 0) r = variant::exp_of(v);
  else if (strcmp(kernel, "tan_pi_centred") == 0) r = variant::tan_pi_centred_of(v);
  else exit(2);
  T out;
  memcpy(&out, &r, sizeof out);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  FILE *in = argc > 1 ? fopen(argv[1], "r") : stdin;
  if (in == nullptr) return 2;
  char kernel[32], type[8], argument[64];
  while (fscanf(in, "%31s %7s %63s", kernel, type, argument) == 3) {
    const double x = strtod(argument, nullptr);
    if (strcmp(type, "f32") == 0) printf("%a\n", double(apply<variant::F32>(kernel, float(x))));
    else printf("%a\n", apply<variant::F64>(kernel, x));
  }
  return 0;
}
