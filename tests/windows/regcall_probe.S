/* SPDX-License-Identifier: Apache-2.0 */
// The Windows x64 form of tests/support/regcall_probe.S, with the same C
// interface:
//
//   void kestrel_probe_<width>(const void *function, uint64_t rax,
//                              uint64_t rcx, uint64_t rdx, ProbeResult *out);
//   struct ProbeResult { uint8_t vector[8][64]; uint64_t rax; };
//
// The probe itself is called with the Windows x64 convention (RCX, RDX, R8,
// R9, the fifth argument on the stack) and keeps what that convention
// preserves: RBX, RBP, RDI, RSI, R12-R15 and XMM6-15.  It calls the regcall
// function with RAX, RCX and RDX loaded, vector registers 0-7 all-ones, and
// stores each of them at its own width into vector[i] afterwards.

        .text

.macro PROBE name, poison, store, finish
        .globl  \name
        .def    \name
        .scl    2
        .type   32
        .endef
\name:
        pushq   %rbp
        movq    %rsp, %rbp
        pushq   %rbx
        pushq   %rdi
        pushq   %rsi
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        // 32 bytes of home space, then XMM6-15; the stack stays 16-byte
        // aligned at the call.
        subq    $200, %rsp
        movdqu  %xmm6, 32(%rsp)
        movdqu  %xmm7, 48(%rsp)
        movdqu  %xmm8, 64(%rsp)
        movdqu  %xmm9, 80(%rsp)
        movdqu  %xmm10, 96(%rsp)
        movdqu  %xmm11, 112(%rsp)
        movdqu  %xmm12, 128(%rsp)
        movdqu  %xmm13, 144(%rsp)
        movdqu  %xmm14, 160(%rsp)
        movdqu  %xmm15, 176(%rsp)
        movq    %rcx, %r10              // function
        movq    %rdx, %rax
        movq    %r8, %rcx
        movq    %r9, %rdx
        \poison
        callq   *%r10
        movq    48(%rbp), %r8           // out, the fifth argument
        STORE_RESULTS \store, \finish
        movdqu  32(%rsp), %xmm6
        movdqu  48(%rsp), %xmm7
        movdqu  64(%rsp), %xmm8
        movdqu  80(%rsp), %xmm9
        movdqu  96(%rsp), %xmm10
        movdqu  112(%rsp), %xmm11
        movdqu  128(%rsp), %xmm12
        movdqu  144(%rsp), %xmm13
        movdqu  160(%rsp), %xmm14
        movdqu  176(%rsp), %xmm15
        addq    $200, %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rsi
        popq    %rdi
        popq    %rbx
        popq    %rbp
        ret
.endm

#include "support/probe_registers.inc"


PROBE kestrel_probe_xmm, POISON_XMM, STORE_XMM, NOTHING
PROBE kestrel_probe_ymm, POISON_YMM, STORE_YMM, vzeroupper
PROBE kestrel_probe_zmm, POISON_ZMM, STORE_ZMM, vzeroupper
