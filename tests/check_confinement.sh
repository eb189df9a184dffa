#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Code compiled with one variant's instruction sets must never be merged by
# the linker into another variant: every external definition of a variant's
# objects (ELF, or COFF for kestrel.dll) is in its namespace kestrel::<variant>
# or one of its own exports.  The only others allowed are mingw's
# .refptr.<name> cells, which hold nothing but the address of <name>.
# usage: check_confinement.sh NM "SSE2_OBJECTS" "ARCHAVX2_OBJECTS" "ARCHAVX512_OBJECTS"
set -eu
nm=$1
shift
status=0
check() {
  variant=$1
  objects=$(printf '%s' "$2" | tr ';' ' ')
  nested="^_Z[A-Z]*N[rVK]*7kestrel${#variant}${variant}"
  # shellcheck disable=SC2086
  strays=$("$nm" --defined-only --extern-only $objects | awk 'NF >= 3 {print $3}' |
    grep -v -E "$nested|^__regcall3__kestrel_${variant}_|^\.refptr\." || true)
  if [ -n "$strays" ]; then
    echo "symbols of the $variant objects outside kestrel::$variant:"
    printf '%s\n' "$strays"
    status=1
  fi
}
check sse2 "$1"
check archavx2 "$2"
check archavx512 "$3"
[ $status -eq 0 ] && echo "every variant's symbols stay in its namespace"
exit $status
