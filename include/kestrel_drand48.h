/* SPDX-License-Identifier: Apache-2.0 */
/*
 * kestrel_drand48.h: the drand48 family of 48-bit linear congruential
 * generators, plain C functions sharing one process-wide state (no locks).
 *
 *   srand48(seed)            state from the low 32 bits of seed
 *   seed48(v)                state from v; returns the previous state
 *   lcong48(p)               state, multiplier and addend from p, in force
 *                            until the next srand48 or seed48
 *   drand48()   erand48(x)   double in [0, 1)
 *   lrand48()   nrand48(x)   long in [0, 2^31)
 *   mrand48()   jrand48(x)   long in [-2^31, 2^31)
 * The e/n/j forms step the caller's x instead of the shared state, with the
 * shared multiplier and addend.
 * A 48-bit value travels as three unsigned shorts, least significant first.
 *
 * glibc has the same names, so a program linked with libkestrel ahead of libc
 * gets kestrel's.  The library itself binds to its own.
 */
#ifndef KESTREL_DRAND48_H
#define KESTREL_DRAND48_H

/* glibc declares these in <stdlib.h> with __THROW (noexcept in C++); a
 * redeclaration must say noexcept (throw()) as they do. */
#if defined(__has_include)
#if __has_include(<features.h>)
#include <features.h>
#endif
#endif
#ifdef __THROW
#define KESTREL_DRAND48_NOTHROW __THROW
#else
#define KESTREL_DRAND48_NOTHROW
#endif

/* kestrel.dll exports them; KESTREL_STATIC: the objects are linked in. */
#if defined(_WIN32) && defined(KESTREL_BUILDING_LIBRARY)
#define KESTREL_DRAND48_API __attribute__((dllexport))
#elif defined(_WIN32) && !defined(KESTREL_STATIC)
#define KESTREL_DRAND48_API __attribute__((dllimport))
#else
#define KESTREL_DRAND48_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The POSIX functions, as POSIX describes them, on the state above. */
KESTREL_DRAND48_API void srand48(long seedval) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API unsigned short *seed48(unsigned short seed16v[3]) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API void lcong48(unsigned short param[7]) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API double drand48(void) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API double erand48(unsigned short xsubi[3]) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API long lrand48(void) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API long nrand48(unsigned short xsubi[3]) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API long mrand48(void) KESTREL_DRAND48_NOTHROW;
KESTREL_DRAND48_API long jrand48(unsigned short xsubi[3]) KESTREL_DRAND48_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif /* KESTREL_DRAND48_H */
