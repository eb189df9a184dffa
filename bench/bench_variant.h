/* SPDX-License-Identifier: Apache-2.0 */
// The variant a benchmark executable is compiled for: V(op) names its export.
#ifndef KESTREL_BENCH_VARIANT_H
#define KESTREL_BENCH_VARIANT_H

#include "kestrel.h"

#if defined(KESTREL_BENCH_sse2)
#define V(op) kestrel_sse2_##op
#define VARIANT "sse2"
constexpr int kThisVariant = KESTREL_VARIANT_SSE2;
#elif defined(KESTREL_BENCH_archavx2)
#define V(op) kestrel_archavx2_##op
#define VARIANT "archavx2"
constexpr int kThisVariant = KESTREL_VARIANT_ARCHAVX2;
#else
#define V(op) kestrel_archavx512_##op
#define VARIANT "archavx512"
constexpr int kThisVariant = KESTREL_VARIANT_ARCHAVX512;
#endif

#endif
