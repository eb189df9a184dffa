/* SPDX-License-Identifier: Apache-2.0 */
/* pi by Monte Carlo on all cores with OpenMP, the same double for any
 * number of threads (monte_carlo.h says how).  From the repository's root:
 *   clang -fopenmp -O2 examples/openmp_monte_carlo.c -Iinclude -Lbuild -lkestrel -lm \
 *       -Wl,-rpath,$PWD/build -o openmp_monte_carlo
 *   OMP_NUM_THREADS=4 ./openmp_monte_carlo --kind mcg59 --partition leapfrog */
#include <omp.h>
#include <unistd.h>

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
  /* clang's OpenMP runtime registers itself in a file of /dev/shm when it
   * starts, and aborts with "Can't open SHM2" where it cannot. */
  if (access("/dev/shm", W_OK) != 0) {
    fprintf(stderr, "%s: /dev/shm is not writable, and the OpenMP runtime (libomp) needs it "
                    "to start: mount a tmpfs there (for a container: --shm-size or --tmpfs "
                    "/dev/shm)\n", argv[0]);
    return 1;
  }
#pragma omp parallel for schedule(dynamic)
  for (b = 0; b < MC_BLOCKS; ++b) sums[b] = part_sum(&p, b);
  pi = estimate_pi(&p, sums);
  if (isnan(pi)) return 1;
  printf("pi ~ %.17g (%a) from %d threads\n", pi, pi, omp_get_max_threads());
  return 0;
}
