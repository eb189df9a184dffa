#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The header never lets a caller read a block from the wrong registers: each
# mismatched pairing of caller and variant fails to compile, and the pairings
# that compile read the registers the variant writes.
# usage: check_header_guards.sh CC INCLUDE_DIR
set -u
cc=$1
include=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# compile EXPECTATION FLAGS CODE: EXPECTATION is "fails" or an extended regex
# that the generated assembly must match.
compile() {
  expectation=$1 flags=$2 code=$3
  printf '#include <kestrel.h>\nvoid sink(const void *);\n%s\n' "$code" > "$work/caller.c"
  if $cc -O1 -S -I"$include" $flags "$work/caller.c" -o "$work/caller.s" 2> "$work/errors"; then
    if [ "$expectation" = fails ]; then
      echo "FAIL: compiled, but must not: $flags: $code"
      failures=$((failures + 1))
    elif ! grep -q -E "$expectation" "$work/caller.s"; then
      echo "FAIL: assembly does not match /$expectation/: $flags: $code"
      failures=$((failures + 1))
    fi
  elif [ "$expectation" != fails ]; then
    echo "FAIL: does not compile: $flags: $code"
    cat "$work/errors"
    failures=$((failures + 1))
  fi
}

call2='void f(kestrel_engine e) { kestrel_archavx2_uint32 b = kestrel_archavx2_generate32_uint(e); sink(&b); }'
call2_16='void f(kestrel_engine e) { kestrel_archavx2_uint16 b = kestrel_archavx2_generate16_uint(e); sink(&b); }'
call5='void f(kestrel_engine e) { kestrel_archavx512_uint32 b = kestrel_archavx512_generate32_uint(e); sink(&b); }'
call5_16='void f(kestrel_engine e) { kestrel_archavx512_uint16 b = kestrel_archavx512_generate16_uint(e); sink(&b); }'

# An AVX-512 caller would read a 1024-bit archavx2 block from ZMM0-1.
compile fails "-mavx512f" "$call2"
# A caller without AVX would read 512- and 1024-bit archavx2 blocks from XMM.
compile fails "-mssse3" "$call2"
compile fails "-mssse3" "$call2_16"
# archavx512 blocks need an AVX-512 caller.
compile fails "-mavx2" "$call5"
compile fails "-mavx2" "$call5_16"
compile fails "-mssse3" "$call5"
# The pairings that compile read where the variant writes.
compile 'ymm3' "-mavx2 -mfma" "$call2"
compile 'ymm3' "-mavx512f" "__attribute__((target(\"avx2,no-avx512f\"))) $call2"
compile 'zmm1' "-mavx512f -mavx512dq -mavx512vl" "$call5"
compile 'zmm1' "-mssse3" "__attribute__((target(\"avx512f\"))) $call5"
compile 'ymm1' "-mavx512f" "$call2_16"

if [ $failures -ne 0 ]; then
  echo "$failures header guard checks failed"
  exit 1
fi
echo "all header guard checks hold"
