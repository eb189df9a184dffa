#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The Monte Carlo examples print the same double for every number of OpenMP
# threads and MPI ranks, for each way of cutting the stream.
# usage: parallel_examples.sh OPENMP_EXAMPLE [MPI_EXAMPLE MPIRUN]
set -eu
openmp=$1
mpi=${2:-}
mpirun=${3:-}
status=0
as_root=
[ "$(id -u)" -eq 0 ] && as_root=--allow-run-as-root
for problem in "mcg59 blocks" "mcg59 leapfrog" "rand0 blocks" "rand leapfrog" "mt19937 jump" \
               "philox4x32_10 jump" "philox4x32_10 leapfrog"; do
  set -- $problem
  args="--kind $1 --partition $2 --values 2000000"
  expected=$(OMP_NUM_THREADS=1 "$openmp" $args | sed 's/ from .*//')
  for threads in 2 3 4 8; do
    got=$(OMP_NUM_THREADS=$threads "$openmp" $args | sed 's/ from .*//')
    if [ "$got" != "$expected" ]; then
      echo "FAIL: $problem with $threads threads: $got, with 1: $expected"
      status=1
    fi
  done
  if [ -n "$mpi" ]; then
    for ranks in 1 2 3 4; do
      got=$(OMP_NUM_THREADS=1 "$mpirun" $as_root --oversubscribe -np $ranks "$mpi" $args |
        sed 's/ from .*//')
      if [ "$got" != "$expected" ]; then
        echo "FAIL: $problem with $ranks ranks: $got, with 1 thread: $expected"
        status=1
      fi
    done
  fi
  echo "$problem: $expected"
done
exit $status
