#!/bin/sh
# Code compiled with one variant's instruction sets must never be merged by
# the linker into another variant: every symbol that a variant's objects
# define is either in its own namespace kestrel::<variant>, one of its own
# exports, or local to its object.
# usage: check_confinement.sh "SSE2_OBJECTS" "ARCHAVX2_OBJECTS" "ARCHAVX512_OBJECTS"
set -eu
status=0
check() {
  variant=$1
  objects=$(printf '%s' "$2" | tr ';' ' ')
  # Global and weak definitions, by mangled name: anything nested in
  # kestrel::<variant> mangles as _Z...N7kestrel<length><variant>.
  nested="^_Z[A-Z]*N7kestrel${#variant}${variant}"
  strays=$(nm --defined-only --extern-only $objects | awk 'NF >= 3 {print $3}' |
    grep -v -E "$nested|^__regcall3__kestrel_${variant}_" || true)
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
