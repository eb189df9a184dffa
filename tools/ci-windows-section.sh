# SPDX-License-Identifier: Apache-2.0
# The Windows part of continuous integration, sourced by .ci/run (it uses the
# script's `section` function and runs from the top of the tree): kestrel.dll
# cross-built with clang and mingw-w64, then every test under Wine, the
# archavx512 ones skipped as on Linux.  About two minutes on two cores.
section "kestrel.dll for 64-bit Windows, its tests under Wine"
rm -rf build-windows
mkdir -p build-windows
if ! tools/build-windows.sh > build-windows/build.log 2>&1; then
  cat build-windows/build.log
  echo "FAILED: the Windows build"
  exit 1
fi
grep -E "^built " build-windows/build.log
# A test that fails is run once more: Wine itself now and then drops a
# program at its start ("wine client error: ... Connection reset by peer"),
# and the tests are deterministic, so a real fault fails twice.
ctest --test-dir build-windows --output-on-failure -j "$(nproc)" --repeat until-pass:2
