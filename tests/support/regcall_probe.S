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

.macro PROBE name, poison, store, width, finish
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
        movq    %rax, 512(%r8)
        \store  0, \width
        \store  1, \width
        \store  2, \width
        \store  3, \width
        \store  4, \width
        \store  5, \width
        \store  6, \width
        \store  7, \width
        \finish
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

.macro POISON_XMM
        pcmpeqd %xmm0, %xmm0
        movdqa  %xmm0, %xmm1
        movdqa  %xmm0, %xmm2
        movdqa  %xmm0, %xmm3
        movdqa  %xmm0, %xmm4
        movdqa  %xmm0, %xmm5
        movdqa  %xmm0, %xmm6
        movdqa  %xmm0, %xmm7
.endm
.macro POISON_YMM
        vpcmpeqd %ymm0, %ymm0, %ymm0
        vmovdqa %ymm0, %ymm1
        vmovdqa %ymm0, %ymm2
        vmovdqa %ymm0, %ymm3
        vmovdqa %ymm0, %ymm4
        vmovdqa %ymm0, %ymm5
        vmovdqa %ymm0, %ymm6
        vmovdqa %ymm0, %ymm7
.endm
.macro POISON_ZMM
        vpternlogd $0xff, %zmm0, %zmm0, %zmm0
        vmovdqa64 %zmm0, %zmm1
        vmovdqa64 %zmm0, %zmm2
        vmovdqa64 %zmm0, %zmm3
        vmovdqa64 %zmm0, %zmm4
        vmovdqa64 %zmm0, %zmm5
        vmovdqa64 %zmm0, %zmm6
        vmovdqa64 %zmm0, %zmm7
.endm
.macro STORE_XMM index, width
        movdqu  %xmm\index, (\index * 64)(%r8)
.endm
.macro STORE_YMM index, width
        vmovdqu %ymm\index, (\index * 64)(%r8)
.endm
.macro STORE_ZMM index, width
        vmovdqu64 %zmm\index, (\index * 64)(%r8)
.endm

.macro NOTHING
.endm

PROBE kestrel_probe_xmm, POISON_XMM, STORE_XMM, 16, NOTHING
PROBE kestrel_probe_ymm, POISON_YMM, STORE_YMM, 32, vzeroupper
PROBE kestrel_probe_zmm, POISON_ZMM, STORE_ZMM, 64, vzeroupper

        .section .note.GNU-stack,"",@progbits
