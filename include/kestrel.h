/* SPDX-License-Identifier: Apache-2.0 */
/*
 * kestrel: pseudo-random numbers in blocks sized to the vector registers.
 *
 * The interface exists three times, once per variant:
 *   sse2        128-bit vectors, needs SSE2 ... SSSE3
 *   archavx2    256-bit vectors, needs AVX2, FMA and BMI2
 *   archavx512  512-bit vectors, needs AVX-512 F, DQ, VL and BMI2
 * Every function is kestrel_<variant>_<operation>, uses the regcall calling
 * convention (its symbol is __regcall3__kestrel_<variant>_<operation>) and
 * reports failures through a per-thread, per-variant status word.
 * Beside it, kestrel_drand48.h declares the POSIX drand48 family.
 *
 * Block results travel by value exactly as the regcall convention places the
 * types below.  Two placements depend on the caller's instruction set, and
 * the declarations guard both:
 *  - a 1024-bit archavx2 block comes back in YMM0-3; a caller compiled with
 *    AVX-512 would read ZMM0-1.  The archavx2 declarations carry
 *    target("...,no-avx512f"), so such a call is a compile-time error
 *    (clang: "AVX vector return ... changes the ABI"); make the call from a
 *    function marked __attribute__((target("avx2,no-avx512f"))).
 *    On Windows this block is a struct of four __m256i, which comes back in
 *    YMM0-3 to AVX-512 callers too, so there the call needs no such mark.
 *  - a caller without AVX would read the 512- and 1024-bit archavx2 blocks
 *    from XMM registers, so in a unit compiled without AVX they are
 *    unavailable: compile that unit with -mavx2.
 *  - 1024- and 2048-bit archavx512 blocks come back in ZMM0-1 / ZMM0-3; a
 *    call from code without AVX-512 is a compile-time error.
 * clang also warns (-Wpsabi) at every archavx2 1024-bit call: the register
 * placement of such a type depends on AVX-512, which the declaration pins.
 */
#ifndef KESTREL_H
#define KESTREL_H

#if !defined(__clang__) || !defined(__has_attribute)
#error "kestrel.h needs clang: its functions use the regcall calling convention"
#elif !__has_attribute(regcall)
#error "kestrel.h needs a compiler with the regcall calling convention"
#endif

#include <immintrin.h>
#include <stdint.h>

#include "kestrel_codes.h"
#include "kestrel_drand48.h"
#include "kestrel_operations.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Handles.  The records behind them belong to the library. */
typedef struct kestrel_engine_record *kestrel_engine;
typedef struct kestrel_distribution_record *kestrel_distribution;

/* Generic vectors: the only types that regcall returns split over several
 * 256- or 512-bit registers. */
typedef uint32_t kestrel_u32x32 __attribute__((vector_size(128)));
typedef int32_t kestrel_i32x32 __attribute__((vector_size(128)));
typedef float kestrel_f32x32 __attribute__((vector_size(128)));
typedef uint64_t kestrel_u64x16 __attribute__((vector_size(128)));
typedef double kestrel_f64x16 __attribute__((vector_size(128)));
typedef uint64_t kestrel_u64x32 __attribute__((vector_size(256)));
typedef double kestrel_f64x32 __attribute__((vector_size(256)));

/*
 * Block types, kestrel_<variant>_<element><count>.  Value 0 is in the lowest
 * lane; in a block narrower than its register only the block's lanes mean
 * anything.  Where the comment says "memory", the caller passes the address
 * of the result (16-byte aligned in sse2) and regcall hands it back.
 */
/* sse2: up to 128 bits in XMM0, 256 in XMM0-1, 512 in XMM0-3, wider: memory */
typedef __m128i kestrel_sse2_uint1, kestrel_sse2_uint2, kestrel_sse2_uint4;
typedef struct { __m128i v[2]; } kestrel_sse2_uint8;
typedef struct { __m128i v[4]; } kestrel_sse2_uint16;
typedef struct { __m128i v[8]; } kestrel_sse2_uint32; /* memory */
typedef __m128i kestrel_sse2_ulong1, kestrel_sse2_ulong2;
typedef struct { __m128i v[2]; } kestrel_sse2_ulong4;
typedef struct { __m128i v[4]; } kestrel_sse2_ulong8;
typedef struct { __m128i v[8]; } kestrel_sse2_ulong16;  /* memory */
typedef struct { __m128i v[16]; } kestrel_sse2_ulong32; /* memory */
typedef __m128i kestrel_sse2_int1, kestrel_sse2_int2, kestrel_sse2_int4;
typedef struct { __m128i v[2]; } kestrel_sse2_int8;
typedef struct { __m128i v[4]; } kestrel_sse2_int16;
typedef struct { __m128i v[8]; } kestrel_sse2_int32; /* memory */
typedef __m128 kestrel_sse2_float1, kestrel_sse2_float2, kestrel_sse2_float4;
typedef struct { __m128 v[2]; } kestrel_sse2_float8;
typedef struct { __m128 v[4]; } kestrel_sse2_float16;
typedef struct { __m128 v[8]; } kestrel_sse2_float32; /* memory */
typedef __m128d kestrel_sse2_double1, kestrel_sse2_double2;
typedef struct { __m128d v[2]; } kestrel_sse2_double4;
typedef struct { __m128d v[4]; } kestrel_sse2_double8;
typedef struct { __m128d v[8]; } kestrel_sse2_double16;  /* memory */
typedef struct { __m128d v[16]; } kestrel_sse2_double32; /* memory */

/* The archavx2 1024-bit blocks: on Windows a struct of four 256-bit vectors, which
 * regcall returns in YMM0-3 to every caller, with or without AVX-512; on
 * Linux a struct over 512 bits travels in memory, so a generic vector. */
#if defined(_WIN32)
#define KESTREL_ARCHAVX2_1024(generic, vector) struct { vector v[4]; }
#else
#define KESTREL_ARCHAVX2_1024(generic, vector) generic
#endif
/* archavx2: 256 bits in YMM0, 512 in YMM0-1, 1024 in YMM0-3, 2048: memory */
typedef __m128i kestrel_archavx2_uint1, kestrel_archavx2_uint2,
    kestrel_archavx2_uint4;
typedef __m256i kestrel_archavx2_uint8;
typedef struct { __m256i v[2]; } kestrel_archavx2_uint16;
typedef KESTREL_ARCHAVX2_1024(kestrel_u32x32, __m256i) kestrel_archavx2_uint32;
typedef __m128i kestrel_archavx2_ulong1, kestrel_archavx2_ulong2;
typedef __m256i kestrel_archavx2_ulong4;
typedef struct { __m256i v[2]; } kestrel_archavx2_ulong8;
typedef KESTREL_ARCHAVX2_1024(kestrel_u64x16, __m256i) kestrel_archavx2_ulong16;
typedef struct { __m256i v[8]; } kestrel_archavx2_ulong32; /* memory */
typedef __m128i kestrel_archavx2_int1, kestrel_archavx2_int2,
    kestrel_archavx2_int4;
typedef __m256i kestrel_archavx2_int8;
typedef struct { __m256i v[2]; } kestrel_archavx2_int16;
typedef KESTREL_ARCHAVX2_1024(kestrel_i32x32, __m256i) kestrel_archavx2_int32;
typedef __m128 kestrel_archavx2_float1, kestrel_archavx2_float2,
    kestrel_archavx2_float4;
typedef __m256 kestrel_archavx2_float8;
typedef struct { __m256 v[2]; } kestrel_archavx2_float16;
typedef KESTREL_ARCHAVX2_1024(kestrel_f32x32, __m256) kestrel_archavx2_float32;
typedef __m128d kestrel_archavx2_double1, kestrel_archavx2_double2;
typedef __m256d kestrel_archavx2_double4;
typedef struct { __m256d v[2]; } kestrel_archavx2_double8;
typedef KESTREL_ARCHAVX2_1024(kestrel_f64x16, __m256d) kestrel_archavx2_double16;
typedef struct { __m256d v[8]; } kestrel_archavx2_double32; /* memory */
#undef KESTREL_ARCHAVX2_1024

/* archavx512: 512 bits in ZMM0, 1024 in ZMM0-1, 2048 in ZMM0-3 */
typedef __m128i kestrel_archavx512_uint1, kestrel_archavx512_uint2,
    kestrel_archavx512_uint4;
typedef __m256i kestrel_archavx512_uint8;
typedef __m512i kestrel_archavx512_uint16;
typedef kestrel_u32x32 kestrel_archavx512_uint32;
typedef __m128i kestrel_archavx512_ulong1, kestrel_archavx512_ulong2;
typedef __m256i kestrel_archavx512_ulong4;
typedef __m512i kestrel_archavx512_ulong8;
typedef kestrel_u64x16 kestrel_archavx512_ulong16;
typedef kestrel_u64x32 kestrel_archavx512_ulong32;
typedef __m128i kestrel_archavx512_int1, kestrel_archavx512_int2,
    kestrel_archavx512_int4;
typedef __m256i kestrel_archavx512_int8;
typedef __m512i kestrel_archavx512_int16;
typedef kestrel_i32x32 kestrel_archavx512_int32;
typedef __m128 kestrel_archavx512_float1, kestrel_archavx512_float2,
    kestrel_archavx512_float4;
typedef __m256 kestrel_archavx512_float8;
typedef __m512 kestrel_archavx512_float16;
typedef kestrel_f32x32 kestrel_archavx512_float32;
typedef __m128d kestrel_archavx512_double1, kestrel_archavx512_double2;
typedef __m256d kestrel_archavx512_double4;
typedef __m512d kestrel_archavx512_double8;
typedef kestrel_f64x16 kestrel_archavx512_double16;
typedef kestrel_f64x32 kestrel_archavx512_double32;

/* Attributes of each variant's declarations.  Windows callers import the
 * functions from kestrel.dll; define KESTREL_STATIC where the library's
 * objects are linked in directly. */
#if defined(_WIN32) && defined(KESTREL_BUILDING_LIBRARY)
#define KESTREL_VISIBLE __attribute__((dllexport))
#elif defined(_WIN32) && !defined(KESTREL_STATIC)
#define KESTREL_VISIBLE __attribute__((dllimport))
#elif defined(_WIN32)
#define KESTREL_VISIBLE
#elif defined(KESTREL_BUILDING_LIBRARY)
#define KESTREL_VISIBLE __attribute__((visibility("default")))
#else
#define KESTREL_VISIBLE
#endif
#define KESTREL_DECL_sse2 __attribute__((regcall)) KESTREL_VISIBLE
#define KESTREL_DECL_archavx2                                                  \
  __attribute__((regcall, target("avx2,fma,bmi2,no-avx512f"))) KESTREL_VISIBLE
#define KESTREL_DECL_archavx512                                                \
  __attribute__((regcall, target("avx512f,avx512dq,avx512vl,bmi2")))           \
  KESTREL_VISIBLE

/* The declarations, expanded from the operation list once per variant. */
#define KESTREL_DECLARE_OP(variant, result, name, parameters)                  \
  KESTREL_DECL_##variant result kestrel_##variant##_##name parameters;
#define KESTREL_DECLARE_ENGINE_BLOCK(variant, element, count, name)            \
  KESTREL_DECL_##variant kestrel_##variant##_##element##count                 \
      kestrel_##variant##_##name(kestrel_engine engine);
#define KESTREL_DECLARE_DISTRIBUTION_BLOCK(variant, element, count, name)      \
  KESTREL_DECL_##variant kestrel_##variant##_##element##count                 \
      kestrel_##variant##_##name(kestrel_engine engine,                        \
                                 kestrel_distribution distribution);
#define KESTREL_DECLARE_SINGLE(variant, result, element, name, parameters)     \
  KESTREL_DECL_##variant result kestrel_##variant##_##name parameters;

/* The list's macros take no variant argument, so each variant binds its own. */
#define KESTREL_EXPAND_DECLARATIONS(variant)                                   \
  KESTREL_OPERATIONS(KESTREL_DECLARE_OP_##variant,                             \
                     KESTREL_DECLARE_ENGINE_BLOCK_##variant,                   \
                     KESTREL_DECLARE_DISTRIBUTION_BLOCK_##variant,             \
                     KESTREL_DECLARE_SINGLE_##variant,                         \
                     KESTREL_DECLARE_SINGLE_##variant)

#define KESTREL_DECLARE_OP_sse2(r, n, p) KESTREL_DECLARE_OP(sse2, r, n, p)
#define KESTREL_DECLARE_OP_archavx2(r, n, p)                                   \
  KESTREL_DECLARE_OP(archavx2, r, n, p)
#define KESTREL_DECLARE_OP_archavx512(r, n, p)                                 \
  KESTREL_DECLARE_OP(archavx512, r, n, p)
#define KESTREL_DECLARE_ENGINE_BLOCK_sse2(e, c, n)                             \
  KESTREL_DECLARE_ENGINE_BLOCK(sse2, e, c, n)
#define KESTREL_DECLARE_ENGINE_BLOCK_archavx2(e, c, n)                         \
  KESTREL_DECLARE_ENGINE_BLOCK(archavx2, e, c, n)
#define KESTREL_DECLARE_ENGINE_BLOCK_archavx512(e, c, n)                       \
  KESTREL_DECLARE_ENGINE_BLOCK(archavx512, e, c, n)
#define KESTREL_DECLARE_DISTRIBUTION_BLOCK_sse2(e, c, n)                       \
  KESTREL_DECLARE_DISTRIBUTION_BLOCK(sse2, e, c, n)
#define KESTREL_DECLARE_DISTRIBUTION_BLOCK_archavx2(e, c, n)                   \
  KESTREL_DECLARE_DISTRIBUTION_BLOCK(archavx2, e, c, n)
#define KESTREL_DECLARE_DISTRIBUTION_BLOCK_archavx512(e, c, n)                 \
  KESTREL_DECLARE_DISTRIBUTION_BLOCK(archavx512, e, c, n)
#define KESTREL_DECLARE_SINGLE_sse2(r, e, n, p)                                \
  KESTREL_DECLARE_SINGLE(sse2, r, e, n, p)
#define KESTREL_DECLARE_SINGLE_archavx2(r, e, n, p)                            \
  KESTREL_DECLARE_SINGLE(archavx2, r, e, n, p)
#define KESTREL_DECLARE_SINGLE_archavx512(r, e, n, p)                          \
  KESTREL_DECLARE_SINGLE(archavx512, r, e, n, p)

KESTREL_EXPAND_DECLARATIONS(sse2)
KESTREL_EXPAND_DECLARATIONS(archavx2)
KESTREL_EXPAND_DECLARATIONS(archavx512)

/* A caller without AVX reads the 512- and 1024-bit archavx2 blocks from
 * XMM registers (clang says nothing for the structs and only warns for the
 * generic vectors), so in such a unit those blocks are unavailable. */
#if !defined(__AVX__)
#define KESTREL_NEEDS_AVX                                                      \
  __attribute__((unavailable("this archavx2 block travels in YMM registers: "  \
                             "compile the calling unit with -mavx2")))
#define KESTREL_AVX_ONLY(element, count, name, parameters)                     \
  KESTREL_DECL_archavx2 KESTREL_NEEDS_AVX kestrel_archavx2_##element##count    \
      kestrel_archavx2_##name parameters;
#define KESTREL_E (kestrel_engine engine)
#define KESTREL_ED (kestrel_engine engine, kestrel_distribution distribution)
KESTREL_AVX_ONLY(uint, 16, generate16_uint, KESTREL_E)
KESTREL_AVX_ONLY(uint, 32, generate32_uint, KESTREL_E)
KESTREL_AVX_ONLY(ulong, 8, generate8_ulong, KESTREL_E)
KESTREL_AVX_ONLY(ulong, 16, generate16_ulong, KESTREL_E)
KESTREL_AVX_ONLY(int, 16, generate16_int, KESTREL_ED)
KESTREL_AVX_ONLY(int, 32, generate32_int, KESTREL_ED)
KESTREL_AVX_ONLY(float, 16, generate16_float, KESTREL_ED)
KESTREL_AVX_ONLY(float, 32, generate32_float, KESTREL_ED)
KESTREL_AVX_ONLY(double, 8, generate8_double, KESTREL_ED)
KESTREL_AVX_ONLY(double, 16, generate16_double, KESTREL_ED)
#undef KESTREL_E
#undef KESTREL_ED
#undef KESTREL_AVX_ONLY
#undef KESTREL_NEEDS_AVX
#endif

/* On Windows clang checks none of these placements itself: a caller without
 * AVX would read every 256-bit block from XMM registers, and one without
 * AVX-512 the archavx512 blocks of 512 bits and more from YMM registers,
 * silently.  Each such call passes through an always-inline function that
 * needs the instruction set, so clang rejects it in a function compiled
 * without it ("always_inline function 'kestrel_block_needs_avx512f_caller'
 * requires target feature 'avx512f' ..."); mark the calling function with
 * __attribute__((target(...))) or compile its unit with the flags. */
#if defined(_WIN32) && !defined(KESTREL_BUILDING_LIBRARY)
static inline __attribute__((always_inline, target("avx"))) void
kestrel_block_needs_avx_caller(void) {}
static inline __attribute__((always_inline, target("avx512f"))) void
kestrel_block_needs_avx512f_caller(void) {}
#define kestrel_archavx2_generate8_uint(e) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx2_generate8_uint(e))
#define kestrel_archavx2_generate4_ulong(e) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx2_generate4_ulong(e))
#define kestrel_archavx2_generate8_int(e, d) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx2_generate8_int(e, d))
#define kestrel_archavx2_generate8_float(e, d) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx2_generate8_float(e, d))
#define kestrel_archavx2_generate4_double(e, d) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx2_generate4_double(e, d))
#define kestrel_archavx512_generate8_uint(e) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx512_generate8_uint(e))
#define kestrel_archavx512_generate4_ulong(e) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx512_generate4_ulong(e))
#define kestrel_archavx512_generate8_int(e, d) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx512_generate8_int(e, d))
#define kestrel_archavx512_generate8_float(e, d) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx512_generate8_float(e, d))
#define kestrel_archavx512_generate4_double(e, d) \
  (kestrel_block_needs_avx_caller(), kestrel_archavx512_generate4_double(e, d))
#define kestrel_archavx512_generate16_uint(e) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate16_uint(e))
#define kestrel_archavx512_generate32_uint(e) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate32_uint(e))
#define kestrel_archavx512_generate8_ulong(e) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate8_ulong(e))
#define kestrel_archavx512_generate16_ulong(e) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate16_ulong(e))
#define kestrel_archavx512_generate32_ulong(e) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate32_ulong(e))
#define kestrel_archavx512_generate16_int(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate16_int(e, d))
#define kestrel_archavx512_generate32_int(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate32_int(e, d))
#define kestrel_archavx512_generate16_float(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate16_float(e, d))
#define kestrel_archavx512_generate32_float(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate32_float(e, d))
#define kestrel_archavx512_generate8_double(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate8_double(e, d))
#define kestrel_archavx512_generate16_double(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate16_double(e, d))
#define kestrel_archavx512_generate32_double(e, d) \
  (kestrel_block_needs_avx512f_caller(), kestrel_archavx512_generate32_double(e, d))
#endif

#ifdef __cplusplus
}
#endif

#endif /* KESTREL_H */
