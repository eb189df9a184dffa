#!/bin/sh
# Installs what building and testing kestrel needs on Debian 12 (as root, or
# through sudo when run as another user).  Options add: --bench the
# benchmark's libraries, --ci the processor emulators of the continuous
# integration, --windows the cross toolchain of kestrel.dll, --wine what its
# tests run with.
set -eu
packages="clang cmake ninja-build libgtest-dev python3 python3-mpmath binutils"
# The command-line tool, its tests and the figures; gcc and make build the
# test batteries of tools/quality/.
packages="$packages libcli11-dev python3-numpy python3-matplotlib gcc g++ make"
for option in "$@"; do
  case $option in
    --bench) packages="$packages libbenchmark-dev libboost-random-dev libgsl-dev libdsfmt-dev" ;;
    --ci) packages="$packages qemu-user" ;;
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
if [ -n "$missing" ]; then
  as_root=
  [ "$(id -u)" -eq 0 ] || as_root="sudo"
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
