/* SPDX-License-Identifier: Apache-2.0 */
/* 10^9 canonical floats and doubles and bounded int64 values in [0, 5] of
 * every kind (seeded from the entropy word 2027): the largest of each and
 * how many fell outside [0, 1) or [0, 5], beside how often the same streams'
 * uniform_float(0, 1) gave 1.0.  By hand, not in CI (about half a minute
 * on one core):
 *   cmake --build build --target kestrel_range_extremes && build/tests/kestrel_range_extremes */
#include <kestrel_stream.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  const size_t chunk = (size_t)1 << 20;
  const size_t total = argc > 1 ? (size_t)strtoull(argv[1], NULL, 10) : 1000000000u;
  float *f = malloc(chunk * sizeof *f);
  float *g = malloc(chunk * sizeof *g);
  double *d = malloc(chunk * sizeof *d);
  int64_t *k = malloc(chunk * sizeof *k);
  int kind, failed = 0;
  if (f == NULL || g == NULL || d == NULL || k == NULL) return 1;
  for (kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    const uint32_t seed = 2027;
    kestrel_stream s = kestrel_stream_new_seeded(kind, &seed, 1, KESTREL_VARIANT_AUTO);
    kestrel_stream u = kestrel_stream_new_seeded(kind, &seed, 1, KESTREL_VARIANT_AUTO);
    float largest_float = 0;
    double largest_double = 0;
    int64_t largest_int = 0;
    size_t done, i, outside = 0, uniform_ones = 0;
    if (s == NULL || u == NULL) return 1;
    for (done = 0; done < total; done += chunk) {
      if (kestrel_stream_fill_canonical_float(s, chunk, f) != KESTREL_STATUS_OK ||
          kestrel_stream_fill_canonical_double(s, chunk, d) != KESTREL_STATUS_OK ||
          kestrel_stream_fill_bounded_int64(s, 0, 5, chunk, k) != KESTREL_STATUS_OK ||
          kestrel_stream_fill_uniform_float(u, 0.0f, 1.0f, chunk, g) != KESTREL_STATUS_OK)
        return 1;
      for (i = 0; i < chunk; ++i) {
        uniform_ones += g[i] == 1.0f;
        if (f[i] > largest_float) largest_float = f[i];
        if (d[i] > largest_double) largest_double = d[i];
        if (k[i] > largest_int) largest_int = k[i];
        outside += !(f[i] >= 0 && f[i] < 1) || !(d[i] >= 0 && d[i] < 1) || k[i] < 0 || k[i] > 5;
      }
    }
    printf("kind %d, %zu values of each: largest float 1 - %.3g, double 1 - %.3g, int %lld; "
           "outside %zu; uniform_float(0, 1) gave 1.0 %zu times\n",
           kind, done, 1.0 - largest_float, 1.0 - largest_double, (long long)largest_int, outside,
           uniform_ones);
    failed |= outside != 0;
    kestrel_stream_delete(s);
    kestrel_stream_delete(u);
  }
  free(f);
  free(g);
  free(d);
  free(k);
  return failed;
}
