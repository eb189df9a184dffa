#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# kestrel.h for Windows callers: every block is read where the library writes
# it, the mismatched pairings of caller and variant still fail to compile,
# and the calls go through kestrel.dll's import table unless KESTREL_STATIC.
# On Windows a 1024-bit archavx2 block is a struct of four __m256i, which
# regcall returns in YMM0-3 to AVX-512 callers too.
# usage: check_header_guards.sh "CC [FLAGS]" INCLUDE_DIR
set -u
cc=$1
include=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# compile EXPECTATION FLAGS CODE [FIRST]: EXPECTATION is "fails" or an
# extended regex that the generated assembly must match; FIRST is included
# ahead of kestrel.h.
compile() {
  expectation=$1 flags=$2 code=$3 first=${4:-stdint.h}
  printf '#include <%s>\n#include <kestrel.h>\nvoid sink(const void *);\n%s\n' \
    "$first" "$code" > "$work/caller.c"
  # shellcheck disable=SC2086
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

call1='void f(kestrel_engine e) { kestrel_sse2_uint32 b = kestrel_sse2_generate32_uint(e); sink(&b); }'
call2='void f(kestrel_engine e) { kestrel_archavx2_uint32 b = kestrel_archavx2_generate32_uint(e); sink(&b); }'
call2_16='void f(kestrel_engine e) { kestrel_archavx2_uint16 b = kestrel_archavx2_generate16_uint(e); sink(&b); }'
call2_d16='void f(kestrel_engine e, kestrel_distribution d) { kestrel_archavx2_double16 b = kestrel_archavx2_generate16_double(e, d); sink(&b); }'
call2_8='void f(kestrel_engine e) { kestrel_archavx2_uint8 b = kestrel_archavx2_generate8_uint(e); sink(&b); }'
call5='void f(kestrel_engine e) { kestrel_archavx512_uint32 b = kestrel_archavx512_generate32_uint(e); sink(&b); }'
call5_16='void f(kestrel_engine e) { kestrel_archavx512_uint16 b = kestrel_archavx512_generate16_uint(e); sink(&b); }'
call5_d8='void f(kestrel_engine e, kestrel_distribution d) { kestrel_archavx512_double8 b = kestrel_archavx512_generate8_double(e, d); sink(&b); }'
call5_8='void f(kestrel_engine e) { kestrel_archavx512_uint8 b = kestrel_archavx512_generate8_uint(e); sink(&b); }'

# A caller without AVX would read every 256-bit and wider block from XMM
# registers; clang says nothing on Windows, the header does, per function.
compile fails "-mssse3" "$call2"
compile fails "-mssse3" "$call2_16"
compile fails "-mssse3" "$call2_8"
compile fails "-mssse3" "$call5_8"
# archavx512 blocks of 512 bits and more need an AVX-512 caller.
compile fails "-mavx2" "$call5"
compile fails "-mavx2" "$call5_16"
compile fails "-mavx2" "$call5_d8"
compile fails "-mssse3" "$call5"
compile fails "-mavx2" "__attribute__((target(\"avx2,no-avx512f\"))) $call5_16"
# The pairings that compile read where the variant writes, AVX-512 callers of
# the 1024-bit archavx2 blocks included.
compile 'ymm3' "-mavx2 -mfma" "$call2"
compile 'ymm3' "-mavx512f" "$call2"
compile 'ymm3' "-mavx512f -mavx512dq -mavx512vl" "$call2_d16"
compile 'ymm3' "-mavx512f" "__attribute__((target(\"avx2,no-avx512f\"))) $call2"
compile 'zmm1' "-mavx512f -mavx512dq -mavx512vl" "$call5"
compile 'zmm0' "-mavx512f -mavx512dq -mavx512vl" "$call5_d8"
compile 'ymm1' "-mavx512f" "$call2_16"
compile 'ymm0' "-mavx2" "$call2_8"
compile 'ymm0' "-mavx2" "$call5_8"
compile 'ymm0' "-mssse3" "__attribute__((target(\"avx2\"))) $call2_8"
compile 'zmm1' "-mssse3" "__attribute__((target(\"avx512f\"))) $call5"
# Through the import table of kestrel.dll, or directly when linked in.
compile '__imp___regcall3__kestrel_sse2_generate32_uint' "-mssse3" "$call1"
compile '__imp___regcall3__kestrel_archavx2_generate32_uint' "-mavx2" "$call2"
compile 'call[a-z]*[[:space:]]+__regcall3__kestrel_archavx2_generate32_uint' "-mavx2 -DKESTREL_STATIC" "$call2"
compile '__imp_jrand48' "" 'long f(unsigned short *x) { return jrand48(x); }'
# <windows.h> has its own STATUS_NO_MEMORY: included first it gives way to
# kestrel's; KESTREL_STATUS_NO_MEMORY holds in either order.
compile '[$]-13' "-Werror" 'int f(void) { return STATUS_NO_MEMORY; }' windows.h
compile '[$]-13' "-Werror" '#include <windows.h>
int f(void) { return KESTREL_STATUS_NO_MEMORY; }'

if [ $failures -ne 0 ]; then
  echo "$failures header guard checks failed"
  exit 1
fi
echo "all header guard checks hold"
