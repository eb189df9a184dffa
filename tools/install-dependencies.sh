#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs what building and testing kestrel needs on Debian 12 (as root, or
# through sudo when run as another user).  Options add: --bench the
# benchmark's libraries, --ci the processor emulators, generators and
# sanitizer runtimes of the continuous integration, --emulator what
# tools/run-avx512 boots, --windows the cross toolchain of kestrel.dll,
# --wine what its tests run with.  When
# another apt-get holds the package manager's locks, it waits for them.
set -eu
packages="clang cmake ninja-build libgtest-dev gcc g++ python3 python3-mpmath python3-numpy binutils libomp-14-dev openmpi-bin libopenmpi-dev"
emulator="bochs bochs-sdl bochsbios vgabios isolinux syslinux-common xorriso cpio busybox-static libc6-dev"
# Building other programs against it: make, pkg-config, the Debian package,
# the Python package (Debian's numpy, pytest, pybind11) and Fortran.
packages="$packages make pkgconf dpkg-dev gfortran python3-dev python3-pytest python3-pip"
packages="$packages python3-setuptools python3-wheel python3-venv pybind11-dev"
# The command-line tool, its tests and the figures.
packages="$packages libcli11-dev python3-matplotlib"
for option in "$@"; do
  case $option in
    --bench) packages="$packages libbenchmark-dev libboost-random-dev libgsl-dev libdsfmt-dev" ;;
    --ci) packages="$packages qemu-user python3-numpy libclang-rt-14-dev $emulator" ;;
    --emulator) packages="$packages $emulator" ;;
    --windows) packages="$packages lld llvm mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix" ;;
    --wine) packages="$packages googletest wine64" ;;
    *) echo "unknown option $option"; exit 2 ;;
  esac
done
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
