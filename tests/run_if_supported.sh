#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs a variant's test executable when this processor has the variant's
# instruction sets; otherwise says so and exits 77 (skipped), without
# starting the executable, whose start-up code may already use them.
# usage: run_if_supported.sh VARIANT EXECUTABLE [ARGS...]
set -eu
variant=$1
shift
case $variant in
  sse2) needed="ssse3" ;;
  archavx2) needed="avx2 fma bmi2" ;;
  archavx512) needed="avx512f avx512dq avx512vl bmi2" ;;
  *) echo "unknown variant $variant"; exit 2 ;;
esac
flags=$(grep -m1 '^flags' /proc/cpuinfo)
for flag in $needed; do
  case " $flags " in
    *" $flag "*) ;;
    *) echo "SKIPPED: this processor lacks $flag, so the $variant tests cannot run here"
       exit 77 ;;
  esac
done
exec "$@"
