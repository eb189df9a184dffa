/* SPDX-License-Identifier: Apache-2.0 */
// Calls a regcall function the way a caller that knows nothing of its C type
// would, and records the registers where results can come back.
//
//   void kestrel_probe_<width>(const void *function, uint64_t rax,
//                              uint64_t rcx, uint64_t rdx, ProbeResult *out);
//   struct ProbeResult { uint8_t vector[8][64]; uint64_t rax; };
//
// RAX, RCX and RDX carry the first three integer arguments of regcall (a
// hidden result address comes first).  Vector registers 0-7 are filled with
// all-ones before the call, so lanes the callee did not write stand out;
// after it each is stored at its own width into vector[i].

        .text

.macro PROBE name, poison, store, finish
        .globl  \name
        .type   \name, @function
\name:
        pushq   %rbp
        movq    %rsp, %rbp
        pushq   %rbx
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        pushq   %r8                     // out; the stack is 16-byte aligned here
        movq    %rdi, %r11              // function
        movq    %rsi, %rax
        movq    %rdx, %r10
        movq    %rcx, %rdx
        movq    %r10, %rcx
        \poison
        callq   *%r11
        movq    (%rsp), %r8
        STORE_RESULTS \store, \finish
        popq    %r8
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rbx
        popq    %rbp
        ret
        .size   \name, .-\name
.endm

#include "support/probe_registers.inc"


PROBE kestrel_probe_xmm, POISON_XMM, STORE_XMM, NOTHING
PROBE kestrel_probe_ymm, POISON_YMM, STORE_YMM, vzeroupper
PROBE kestrel_probe_zmm, POISON_ZMM, STORE_ZMM, vzeroupper

        .section .note.GNU-stack,"",@progbits
