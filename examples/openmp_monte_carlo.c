/* SPDX-License-Identifier: Apache-2.0 */
/* pi by Monte Carlo on all cores with OpenMP, the same double for any
 * number of threads (monte_carlo.h says how).  From the repository's root:
 *   clang -fopenmp -O2 examples/openmp_monte_carlo.c -Iinclude -Lbuild -lkestrel -lm \
 *       -Wl,-rpath,$PWD/build -o openmp_monte_carlo
 *   OMP_NUM_THREADS=4 ./openmp_monte_carlo --kind mcg59 --partition leapfrog */
#include <omp.h>

#include "monte_carlo.h"

int main(int argc, char **argv) {
  struct problem p;
  double sums[MC_BLOCKS], pi;
  int b;
  if (!parse_problem(argc, argv, &p)) {
    fprintf(stderr, "usage: %s [--kind rand0|rand|mcg31m1|mcg59|mt19937|philox4x32_10] "
                    "[--partition blocks|leapfrog|jump] [--values N]\n", argv[0]);
    return 2;
  }
#pragma omp parallel for schedule(dynamic)
  for (b = 0; b < MC_BLOCKS; ++b) sums[b] = part_sum(&p, b);
  pi = estimate_pi(&p, sums);
  if (isnan(pi)) return 1;
  printf("pi ~ %.17g (%a) from %d threads\n", pi, pi, omp_get_max_threads());
  return 0;
}
