#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the statistical test batteries from their source archives into a
# cache folder, and the small programs that feed them:
#
#   tools/quality/build.sh --testu01 TestU01-2009.tar.gz --practrand PractRand-0.94.tar.gz \
#                          --cache DIR
#
# DIR/testu01/<archive digest>/ holds the TestU01 installation,
# DIR/practrand/<archive digest>/RNG_test the PractRand tester, and DIR/bin/
# the feeders of this folder (rebuilt when their sources change).  A battery
# already built from the same archive is not built again; without
# --practrand only TestU01 is built.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
testu01= practrand= cache=
while [ $# -gt 0 ]; do
  case $1 in
    --testu01) testu01=$(realpath "$2"); shift 2 ;;
    --practrand) practrand=$(realpath "$2"); shift 2 ;;
    --cache) mkdir -p "$2"; cache=$(realpath "$2"); shift 2 ;;
    *) echo "build.sh: unknown argument $1 (--testu01 ARCHIVE, --practrand ARCHIVE, --cache DIR)" >&2; exit 2 ;;
  esac
done
if [ -z "$testu01" ] || [ -z "$cache" ]; then
  echo "build.sh: needs --testu01 ARCHIVE [--practrand ARCHIVE] --cache DIR" >&2
  exit 2
fi
jobs=$(nproc)
mkdir -p "$cache/bin"
digest() { sha256sum "$1" | cut -c1-12; }

testu01_prefix=$cache/testu01/$(digest "$testu01")
if [ ! -f "$testu01_prefix/lib/libtestu01.a" ]; then
  work=$(mktemp -d "$cache/testu01-build.XXXXXX")
  tar xzf "$testu01" -C "$work" --strip-components=1
  echo "building TestU01 into $testu01_prefix"
  (cd "$work" && ./configure --prefix="$testu01_prefix" --disable-shared > configure.log 2>&1 &&
     make -j"$jobs" > make.log 2>&1 && make install > install.log 2>&1) ||
    { echo "build.sh: TestU01 failed to build, see $work/*.log" >&2; exit 1; }
  rm -rf "$work"
fi

practrand_dir=
[ -z "$practrand" ] || practrand_dir=$cache/practrand/$(digest "$practrand")
if [ -n "$practrand_dir" ] && [ ! -x "$practrand_dir/RNG_test" ]; then
  mkdir -p "$practrand_dir"
  work=$(mktemp -d "$cache/practrand-build.XXXXXX")
  tar xzf "$practrand" -C "$work" --strip-components=1
  echo "building PractRand into $practrand_dir"
  (cd "$work" && g++ -O3 -std=gnu++11 -w -Iinclude src/*.cpp src/RNGs/*.cpp src/RNGs/other/*.cpp \
     tools/RNG_test.cpp -o "$practrand_dir/RNG_test" -pthread) ||
    { echo "build.sh: PractRand failed to build" >&2; exit 1; }
  rm -rf "$work"
fi
[ -z "$practrand_dir" ] || ln -sfn "$practrand_dir/RNG_test" "$cache/bin/RNG_test"

build_if_stale() {  # OUTPUT SOURCE COMMAND...
  local output=$1 source=$2
  shift 2
  if [ ! -x "$output" ] || [ "$source" -nt "$output" ]; then "$@"; fi
}
build_if_stale "$cache/bin/words" "$here/words.c" \
  gcc -O2 -std=c11 -Wall -Wextra "$here/words.c" -o "$cache/bin/words" -lm
build_if_stale "$cache/bin/twin" "$here/twin.cpp" \
  g++ -O2 -std=c++17 -Wall -Wextra "$here/twin.cpp" -o "$cache/bin/twin"
# Against the library of the build next to this folder (build/).
build_if_stale "$cache/bin/interleaved" "$here/interleaved.c" \
  gcc -O2 -std=c11 -Wall -Wextra "$here/interleaved.c" -I"$here/../../include" \
    -L"$here/../../build" -Wl,-rpath,"$(realpath "$here/../../build")" -lkestrel \
    -o "$cache/bin/interleaved"
build_if_stale "$cache/bin/testu01_stdin" "$here/testu01_stdin.c" \
  gcc -O2 -std=c11 -Wall -Wextra "$here/testu01_stdin.c" -I"$testu01_prefix/include" \
    -L"$testu01_prefix/lib" -ltestu01 -lprobdist -lmylib -lm -o "$cache/bin/testu01_stdin"
