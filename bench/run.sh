#!/bin/sh
# Runs the benchmark of every variant this processor has.
# usage: bench/run.sh [BUILD_DIR] [benchmark options...]
set -eu
build=${1:-build-bench}
[ $# -gt 0 ] && shift
for variant in sse2 archavx2 archavx512; do
  if "$(dirname "$0")/../tests/run_if_supported.sh" "$variant" true > /dev/null; then
    "$build/bench/kestrel_bench_$variant" "$@"
  else
    echo "$variant: not supported by this processor, skipped"
  fi
done
