#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs the benchmark of every variant this processor has.
# usage: bench/run.sh [BUILD_DIR] [benchmark options...]
# Without options: medians of 5 repetitions, run in random order so that a
# drift of the machine's speed spreads over the library and the baselines
# alike.  Pin it to one free core (taskset -c N bench/run.sh).
set -eu
build=${1:-build-bench}
[ $# -gt 0 ] && shift
if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
fi
for variant in sse2 archavx2 archavx512; do
  if "$(dirname "$0")/../tests/run_if_supported.sh" "$variant" true > /dev/null; then
    "$build/bench/kestrel_bench_$variant" "$@"
  else
    echo "$variant: not supported by this processor, skipped"
  fi
done
