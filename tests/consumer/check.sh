#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds and runs the consumer project as another project would use kestrel.
# usage: check.sh MODE KESTREL_BUILD_DIR KESTREL_SOURCE_DIR
#   install       cmake --install into a temporary prefix, then the consumer
#                 by CMake (find_package) and by make (pkg-config), with g++;
#                 the installed tool runs, also once the prefix has moved
#   build-tree    the consumer by CMake against the build tree's package
#   subdirectory  the consumer by CMake with kestrel as a subdirectory (clang)
#   system        the consumer by CMake and by make against what is installed
#                 in the system's own places (the Debian package)
set -eu
mode=$1 build=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

consumer_by_cmake() {  # consumer_by_cmake BUILD_DIR CMAKE_ARGS...
  dir=$1
  shift
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" > "$dir.log" 2>&1 ||
    { cat "$dir.log"; exit 1; }
  # Only what the consumer links: a project that adds kestrel as a
  # subdirectory builds its own targets, not the tool, bindings or examples.
  cmake --build "$dir" -j "$jobs" --target consumer > "$dir.log" 2>&1 ||
    { cat "$dir.log"; exit 1; }
  "$dir/consumer"
}

consumer_by_make() {  # consumer_by_make  (PKG_CONFIG_PATH from the caller)
  mkdir "$work/make"
  cp "$here/consumer.cpp" "$here/Makefile" "$work/make"
  make -s -C "$work/make"
  "$work/make/consumer"
}

case $mode in
  install)
    cmake --install "$build" --prefix "$work/prefix" > /dev/null
    consumer_by_cmake "$work/cmake" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_PREFIX_PATH="$work/prefix"
    pc=$(find "$work/prefix" -name kestrel.pc)
    PKG_CONFIG_PATH=$(dirname "$pc") consumer_by_make
    # The tool finds the library through its run path, relative to itself.
    if [ -e "$work/prefix/bin/kestrel" ]; then
      expected="kestrel $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --modversion kestrel)"
      mv "$work/prefix" "$work/moved"
      version=$(env -u LD_LIBRARY_PATH "$work/moved/bin/kestrel" --version)
      [ "$version" = "$expected" ] ||
        { echo "the installed tool, moved, says \"$version\", not \"$expected\""; exit 1; }
      echo "the installed tool runs from a moved prefix: $version"
    fi
    ;;
  build-tree)
    consumer_by_cmake "$work/cmake" -DCMAKE_CXX_COMPILER=g++ -Dkestrel_DIR="$build"
    ;;
  subdirectory)
    consumer_by_cmake "$work/cmake" -G Ninja -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DKESTREL_SOURCE_DIR="$source"
    ;;
  system)
    consumer_by_cmake "$work/cmake" -DCMAKE_CXX_COMPILER=g++
    consumer_by_make
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
