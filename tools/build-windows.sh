#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds kestrel.dll for 64-bit Windows on Debian 12, from the same sources as
# the Linux library: clang and lld with mingw-w64, the toolchain file
# cmake/windows-x86_64.cmake.  Installs what is missing first (as root, or
# through sudo).
#
#   tools/build-windows.sh            kestrel.dll, kestrel.lib, test programs
#   tools/build-windows.sh --test     the same, then every test under Wine
#   tools/build-windows.sh --no-tests only kestrel.dll and kestrel.lib
#
# The build tree is build-windows/ (or $KESTREL_WINDOWS_BUILD); the DLL is
# build-windows/kestrel.dll beside its import library kestrel.lib.
set -eu
cd "$(dirname "$0")/.."
build=${KESTREL_WINDOWS_BUILD:-build-windows}
run_tests=no
build_tests=ON
for option in "$@"; do
  case $option in
    --test) run_tests=yes ;;
    --no-tests) build_tests=OFF ;;
    *) echo "unknown option $option"; exit 2 ;;
  esac
done

if [ $build_tests = ON ]; then
  tools/install-dependencies.sh --windows --wine
else
  tools/install-dependencies.sh --windows
fi

cmake -G Ninja -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=$build_tests
cmake --build "$build"
echo "built $build/kestrel.dll and its import library $build/kestrel.lib"

if [ $run_tests = yes ]; then
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
