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
# Debian builds libbenchmark without NDEBUG, which is all that its warning
# "Library was built as DEBUG" looks at: it speaks of the timing library
# itself (compiled with -O2), not of the code it times.
echo "note: \"Library was built as DEBUG\" below is about Debian's libbenchmark, not kestrel (built as Release)"
for variant in sse2 archavx2 archavx512; do
  if "$(dirname "$0")/../tests/run_if_supported.sh" "$variant" true > /dev/null; then
    "$build/bench/kestrel_bench_$variant" "$@"
  else
    echo "$variant: not supported by this processor, skipped"
  fi
done
