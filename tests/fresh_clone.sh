#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# A new user's first steps, from a fresh clone of the committed tree: the
# configure step without CLI11, pybind11, gfortran and MPI (hidden by
# KESTREL_HIDE, as on a machine with only the quick start's packages) names
# each part it leaves out in one line; then the README's quick start, its
# test command and its prefix-install recipe, run as the README writes them,
# with a pkg-config consumer of the prefix that runs.
# usage: tests/fresh_clone.sh REPOSITORY
set -eu
repository=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$repository" "$work/kestrel"
cd "$work/kestrel"

# readme_line TEXT: TEXT, which must be a line of the README as it is.
readme_line() {
  grep -Fxq -- "$1" README.md || { echo "FAILED: the README no longer has the line: $1"; exit 1; }
  echo "$1"
}

hidden="CLI11;pybind11;gfortran;MPI"
cmake --preset default -DKESTREL_HIDE="$hidden" > configure.log 2>&1 ||
  { cat configure.log; echo "FAILED: configuring without $hidden"; exit 1; }
grep "kestrel: skipping" configure.log > skipped.log || true
status=0
for part in "command-line tool:CLI11" "MPI example:MPI" "Python package's tests:pybind11" \
            "reference's Python page:Python package" "Fortran example:gfortran"; do
  what=${part%%:*} dependency=${part#*:}
  [ "$(grep -c "$what.*$dependency" skipped.log)" -eq 1 ] ||
    { echo "FAILED: no one line for the $what without $dependency"; status=1; }
done
[ "$(wc -l < skipped.log)" -eq 5 ] || { echo "FAILED: other parts skipped too"; status=1; }
cat skipped.log
[ $status -eq 0 ] || { cat configure.log; exit 1; }

# With every optional dependency hidden, as with only the quick start's
# packages, configuring still succeeds and names each part it leaves out.
everything="CLI11;pybind11;gfortran;MPI;OpenMP;gcc;make;pkg-config;doxygen;python"
cmake -S . -B build-minimal -DKESTREL_HIDE="$everything" > minimal.log 2>&1 ||
  { cat minimal.log; echo "FAILED: configuring without $everything"; exit 1; }
for what in "command-line tool" "gcc and g++" "OpenMP example" "MPI example" "facts" \
            "erfinv tables" "Python package" "Fortran example" "prefix install" "API reference"; do
  [ "$(grep -c "kestrel: skipping.*$what" minimal.log)" -eq 1 ] ||
    { cat minimal.log; echo "FAILED: no one line for the $what without $everything"; exit 1; }
done
echo "without $everything: $(grep -c "kestrel: skipping" minimal.log) parts left out, one line each"

# The quick start and the tests, in the build directory configured above.
sh -c "$(readme_line 'tools/install-dependencies.sh && cmake --workflow --preset example')" \
  > example.log 2>&1 || { cat example.log; echo "FAILED: the quick start"; exit 1; }
grep -E "^(variant|kestrel)|values/s" example.log | head -3 || true
sh -c "$(readme_line 'cmake --workflow --preset tests')" > tests.log 2>&1 ||
  { cat tests.log; echo "FAILED: the README's test command"; exit 1; }
grep -E "tests passed" tests.log

# The prefix install, and a program built against it with pkg-config.
export HOME="$work/home"
mkdir -p "$HOME"
sh -c "$(readme_line 'cmake --preset default && cmake --build build && cmake --install build --prefix "$HOME/.local"')" \
  > install.log 2>&1 || { cat install.log; echo "FAILED: the prefix install"; exit 1; }
cp examples/stream_wrapper.cpp app.cpp
consumer="$(readme_line 'export PKG_CONFIG_PATH="$HOME/.local/lib/pkgconfig"')
$(readme_line 'g++ app.cpp $(pkg-config --cflags --libs kestrel) -Wl,-rpath,"$(pkg-config --variable=libdir kestrel)" -o app && ./app')"
sh -c "$consumer" || { echo "FAILED: the consumer of the prefix install"; exit 1; }
echo "a fresh clone: configured without $hidden, the quick start, the tests and a prefix install's consumer ran"
