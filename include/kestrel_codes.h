/* SPDX-License-Identifier: Apache-2.0 */
/*
 * kestrel_codes.h: the constants that kestrel.h (the vector interface) and
 * kestrel_stream.h (the standard-ABI interface) share: status codes, engine
 * kinds and variants.  Plain C89, needs no particular compiler.
 */
#ifndef KESTREL_CODES_H
#define KESTREL_CODES_H

/* Status codes.  Every failing call of either interface leaves one of them
 * in a per-thread status word; the stream functions also return it.  The
 * KESTREL_STATUS_* names are always defined.  The short STATUS_* names of
 * the vector interface are defined as well, unless KESTREL_NO_SHORT_STATUS_NAMES
 * is defined before kestrel_stream.h is included (kestrel.h, whose calls are
 * described with them, always defines them). */
enum {
  KESTREL_STATUS_OK = 0,
  KESTREL_STATUS_BAD_COUNT = -1,
  KESTREL_STATUS_BAD_ARGUMENT = -2,
  KESTREL_STATUS_BAD_STRIDE = -3,
  KESTREL_STATUS_BAD_PARAMETERS = -10,
  KESTREL_STATUS_NULL_ENGINE = -11,
  KESTREL_STATUS_NULL_DISTRIBUTION = -12,
  KESTREL_STATUS_NO_MEMORY = -13,
  KESTREL_STATUS_UNSUPPORTED = -14
};

/* Engine kinds, listed once:
 *   X(NAME, name, number, raw bits, seed bits)
 * raw bits: the width of the raw values (fill_u32 or fill_u64; philox4x32_10
 * also fills u64, each value two consecutive words);
 * seed bits: the width of one seed (for philox4x32_10 the key). */
#define KESTREL_ENGINE_KINDS(X)   \
  X(RAND0, rand0, 0, 32, 32)      \
  X(RAND, rand, 1, 32, 32)        \
  X(MCG31M1, mcg31m1, 2, 32, 32)  \
  X(MCG59, mcg59, 3, 64, 64)      \
  X(MT19937, mt19937, 4, 32, 32)  \
  X(PHILOX4X32_10, philox4x32_10, 5, 32, 64)

#define KESTREL_ENGINE_KIND_CONSTANT_(NAME, name, number, raw_bits, seed_bits) \
  KESTREL_ENGINE_##NAME = number,
#define KESTREL_ENGINE_KIND_INDEX_(NAME, name, number, raw_bits, seed_bits) \
  KESTREL_ENGINE_INDEX_##NAME,
/* Stored first in every engine record. */
enum { KESTREL_ENGINE_KINDS(KESTREL_ENGINE_KIND_CONSTANT_) KESTREL_ENGINE_KIND_END_ = -1 };
/* KESTREL_ENGINE_KIND_COUNT: how many kinds the list has. */
enum { KESTREL_ENGINE_KINDS(KESTREL_ENGINE_KIND_INDEX_) KESTREL_ENGINE_KIND_COUNT };
#undef KESTREL_ENGINE_KIND_CONSTANT_
#undef KESTREL_ENGINE_KIND_INDEX_

/* Variants, listed once:
 *   X(NAME, name, number, vector bytes)
 * KESTREL_VARIANT_AUTO (0) asks the stream interface for the widest variant
 * that this processor and operating system run. */
#define KESTREL_VARIANTS(X)               \
  X(SSE2, sse2, 1, 16)                    \
  X(ARCHAVX2, archavx2, 2, 32)            \
  X(ARCHAVX512, archavx512, 3, 64)

#define KESTREL_VARIANT_CONSTANT_(NAME, name, number, bytes) \
  KESTREL_VARIANT_##NAME = number,
enum { KESTREL_VARIANT_AUTO = 0, KESTREL_VARIANTS(KESTREL_VARIANT_CONSTANT_)
       KESTREL_VARIANT_END_ = -1 };
#undef KESTREL_VARIANT_CONSTANT_

#endif /* KESTREL_CODES_H */

/* The short names, outside the guard: kestrel.h included after a
 * kestrel_stream.h that went without them still defines them. */
#if (!defined(KESTREL_NO_SHORT_STATUS_NAMES) || defined(KESTREL_H)) && \
    !defined(KESTREL_SHORT_STATUS_NAMES_)
#define KESTREL_SHORT_STATUS_NAMES_
#if defined(_WIN32)
/* <windows.h> defines STATUS_NO_MEMORY as the NTSTATUS 0xC0000017, and
 * including it after this header silently takes the name back: include
 * kestrel's headers after <windows.h>, which they undo, or compare with
 * KESTREL_STATUS_NO_MEMORY, a name no Windows header uses. */
#undef STATUS_NO_MEMORY
#endif
enum {
  STATUS_OK = KESTREL_STATUS_OK,
  STATUS_BAD_COUNT = KESTREL_STATUS_BAD_COUNT,
  STATUS_BAD_ARGUMENT = KESTREL_STATUS_BAD_ARGUMENT,
  STATUS_BAD_STRIDE = KESTREL_STATUS_BAD_STRIDE,
  STATUS_BAD_PARAMETERS = KESTREL_STATUS_BAD_PARAMETERS,
  STATUS_NULL_ENGINE = KESTREL_STATUS_NULL_ENGINE,
  STATUS_NULL_DISTRIBUTION = KESTREL_STATUS_NULL_DISTRIBUTION,
  STATUS_NO_MEMORY = KESTREL_STATUS_NO_MEMORY,
  STATUS_UNSUPPORTED = KESTREL_STATUS_UNSUPPORTED
};
#endif
