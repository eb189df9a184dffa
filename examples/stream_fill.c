/* SPDX-License-Identifier: Apache-2.0 */
/* A million normal values from any C compiler: the stream interface picks
 * the widest variant this processor runs.  The stream is seeded from
 * entropy words, as numpy seeds (here numpy's MT19937(42)); NULL, 0 asks the
 * operating system for entropy, which kestrel_stream_seed_words reads back.
 *   gcc -std=c99 examples/stream_fill.c -Iinclude -Lbuild -lkestrel -lm \
 *       -Wl,-rpath,$PWD/build */
#include <kestrel_stream.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  const size_t n = 1000000;
  const uint32_t seed = 42;
  double *x = malloc(n * sizeof *x);
  kestrel_stream s = kestrel_stream_new_seeded(KESTREL_ENGINE_MT19937, &seed, 1, KESTREL_VARIANT_AUTO);
  double sum = 0, squares = 0;
  size_t i;
  int status;
  if (x == NULL || s == NULL) {
    fprintf(stderr, "kestrel: %s\n", kestrel_status_message(kestrel_stream_get_status()));
    return 1;
  }
  status = kestrel_stream_fill_normal_double(s, 0.0, 1.0, n, x);
  if (status != STATUS_OK) {
    fprintf(stderr, "kestrel: %s\n", kestrel_status_message(status));
    return 1;
  }
  for (i = 0; i < n; ++i) {
    sum += x[i];
    squares += x[i] * x[i];
  }
  printf("variant %s: mean %.5f, variance %.5f of %zu normal values\n",
         kestrel_variant_name(kestrel_stream_variant(s)), sum / n, squares / n - (sum / n) * (sum / n),
         n);
  /* A refused call writes nothing and says why. */
  status = kestrel_stream_fill_normal_double(s, 0.0, -1.0, n, x);
  printf("sigma -1: %s\n", kestrel_status_message(status));
  kestrel_stream_delete(s);
  free(x);
  return fabs(sum / n) < 0.01 ? 0 : 1;
}
