#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The shared library exports exactly the names in the expected list.
# usage: check_exports.sh LIBRARY EXPECTED_LIST
set -eu
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
expected=$(sort "$2")
if [ "$actual" != "$expected" ]; then
  echo "export table of $1 differs from $2 (< expected, > exported):"
  printf '%s\n' "$expected" > "${TMPDIR:-/tmp}/kestrel-expected.$$"
  printf '%s\n' "$actual" | diff "${TMPDIR:-/tmp}/kestrel-expected.$$" - || true
  rm -f "${TMPDIR:-/tmp}/kestrel-expected.$$"
  exit 1
fi
echo "$(printf '%s\n' "$actual" | wc -l) exports, as expected"
