/* SPDX-License-Identifier: Apache-2.0 */
/* pi by Monte Carlo over MPI ranks, the same double for any number of ranks
 * (monte_carlo.h says how): rank r computes parts r, r + R, ..., rank 0
 * gathers every part's sum and adds them in part order.  From the
 * repository's root:
 *   mpicc -O2 examples/mpi_monte_carlo.c -Iinclude -Lbuild -lkestrel -lm \
 *       -Wl,-rpath,$PWD/build -o mpi_monte_carlo
 *   mpirun -np 4 ./mpi_monte_carlo --kind mcg59 --partition blocks */
#include <mpi.h>

#include "monte_carlo.h"

int main(int argc, char **argv) {
  struct problem p;
  double mine[MC_BLOCKS], sums[MC_BLOCKS];
  int rank, ranks, b, ok;
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  ok = parse_problem(argc, argv, &p);
  if (!ok) {
    if (rank == 0)
      fprintf(stderr, "usage: %s [--kind rand0|rand|mcg31m1|mcg59|mt19937|philox4x32_10] "
                      "[--partition blocks|leapfrog|jump] [--values N]\n", argv[0]);
    MPI_Finalize();
    return 2;
  }
  for (b = 0; b < MC_BLOCKS; ++b) mine[b] = b % ranks == rank ? part_sum(&p, b) : 0.0;
  /* Each part's sum comes from exactly one rank, so the sum over ranks is
   * that sum exactly; the parts are then added in order on rank 0. */
  MPI_Reduce(mine, sums, MC_BLOCKS, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
  if (rank == 0) {
    const double pi = estimate_pi(&p, sums);
    if (isnan(pi)) MPI_Abort(MPI_COMM_WORLD, 1);
    printf("pi ~ %.17g (%a) from %d ranks\n", pi, pi, ranks);
  }
  MPI_Finalize();
  return 0;
}
