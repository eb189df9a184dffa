#!/bin/sh
# Installs what building and testing kestrel needs on Debian 12 (as root, or
# through sudo when run as another user).  Pass --bench to add the benchmark's libraries, --ci for
# the processor emulators the continuous integration uses.
set -eu
packages="clang cmake ninja-build libgtest-dev python3 python3-mpmath binutils"
for option in "$@"; do
  case $option in
    --bench) packages="$packages libbenchmark-dev libboost-random-dev libgsl-dev libdsfmt-dev" ;;
    --ci) packages="$packages qemu-user" ;;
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
