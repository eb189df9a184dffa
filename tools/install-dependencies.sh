#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs what building kestrel needs on Debian 12 (as root, or through sudo
# when run as another user).  With no option: what the library, its example
# and its tests need (clang, cmake, ninja, googletest).  Each option adds a
# part, which configuring then builds (and leaves out, with one line, while
# its packages are missing):
#   --cli       the command-line tool (CLI11)
#   --gcc       the stream interface's tests and consumers built by gcc and g++
#   --checks    the checks written in Python (mpmath, numpy)
#   --python    the Python package and its tests (pybind11, numpy, pytest, pip)
#   --fortran   the Fortran module's example (gfortran)
#   --parallel  the OpenMP and MPI examples (libomp, Open MPI)
#   --figures   the figures' check (matplotlib)
#   --docs      the API reference (Doxygen)
#   --packaging the Debian package and the prefix-install consumer (file, make, pkg-config)
#   --quality   what tools/quality builds the test batteries with (gcc, g++, make)
#   --bench     the benchmark's libraries
#   --emulator  what tools/run-avx512 boots
#   --windows   the cross toolchain of kestrel.dll; --wine what its tests run with
#   --ci        everything above, with the processor emulators, sanitizer runtimes and
#               compiler cache of CI
#   --all       the same as --ci
# When another apt-get holds the package manager's locks, it waits for them.
set -eu
packages="clang cmake ninja-build libgtest-dev"
emulator="bochs bochs-sdl bochsbios vgabios isolinux syslinux-common xorriso cpio busybox-static libc6-dev"
parts="--cli --gcc --checks --python --fortran --parallel --figures --docs --packaging --quality"
parts="$parts --bench"
parts="$parts --emulator --windows --wine"
add() {
  case $1 in
    --cli) packages="$packages libcli11-dev" ;;
    --gcc) packages="$packages gcc g++" ;;
    --checks) packages="$packages python3 python3-mpmath python3-numpy python3-scipy binutils" ;;
    --python) packages="$packages python3-dev python3-numpy python3-pytest python3-pip"
      packages="$packages python3-setuptools python3-wheel python3-venv python3-cffi pybind11-dev" ;;
    --fortran) packages="$packages gfortran" ;;
    --docs) packages="$packages doxygen python3" ;;
    --parallel) packages="$packages libomp-14-dev openmpi-bin libopenmpi-dev" ;;
    --figures) packages="$packages python3-matplotlib python3-numpy" ;;
    --packaging) packages="$packages file dpkg-dev make pkgconf" ;;
    --quality) packages="$packages gcc g++ make" ;;
    --bench) packages="$packages libbenchmark-dev libboost-random-dev libgsl-dev libdsfmt-dev" ;;
    --emulator) packages="$packages $emulator" ;;
    --windows) packages="$packages lld llvm mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix" ;;
    --wine) packages="$packages googletest wine64" ;;
    --ci | --all)
      for part in $parts; do add "$part"; done
      packages="$packages qemu-user libclang-rt-14-dev ccache" ;;
    *) echo "unknown option $1 (options: $parts --ci --all)" >&2; exit 2 ;;
  esac
}
for option in "$@"; do add "$option"; done
missing=
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
# apt_get ARGUMENTS...: apt-get as root.  dpkg's lock is waited for by apt
# itself (DPkg::Lock::Timeout); a lock it does not wait for (the package
# lists') is retried every 10 s for up to 10 minutes.
apt_get() {
  errors=$(mktemp)
  tries=0
  while ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
      "$@" 2> "$errors"; do
    cat "$errors" >&2
    if ! grep -q -E "Could not get lock|Unable to lock|Unable to acquire" "$errors" ||
        [ "$tries" -ge 60 ]; then
      rm -f "$errors"
      return 1
    fi
    tries=$((tries + 1))
    echo "another package manager holds the lock: waiting" >&2
    sleep 10
  done
  cat "$errors" >&2
  rm -f "$errors"
}
if [ -n "$missing" ]; then
  as_root=
  [ "$(id -u)" -eq 0 ] || as_root="sudo"
  apt_get update -q
  apt_get install -y -q --no-install-recommends $missing
fi
