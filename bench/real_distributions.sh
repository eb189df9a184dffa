#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Speed of the real-valued distributions' fills against <random> and Boost
# (bench/real_distributions.cpp, g++ -O3) and numpy's Generator
# (bench/real_distributions_numpy.py), pinned to one core.
# usage: bench/real_distributions.sh BUILD_DIR [CORE]   (BUILD_DIR holds libkestrel.so)
set -eu
build=$(cd "$1" && pwd)
core=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
program=$(mktemp)
g++ -O3 -march=native -std=c++17 -I"$here/../include" "$here/real_distributions.cpp" -o "$program" \
  "$build/libkestrel.so" -Wl,-rpath,"$build"
uptime
taskset -c "$core" "$program"
rm -f "$program"
taskset -c "$core" /usr/bin/python3 "$here/real_distributions_numpy.py" "$build/libkestrel.so"
