/* SPDX-License-Identifier: Apache-2.0 */
// What this processor and its operating system run: CPUID for the
// instruction sets, XGETBV for the register state the system saves (a
// processor with AVX-512 under a system that does not save ZMM state cannot
// run the archavx512 variant).  Compiled once, for the baseline processor.
#ifndef KESTREL_SIMD_PROCESSOR_H
#define KESTREL_SIMD_PROCESSOR_H

#include <stddef.h>
#include <stdint.h>

namespace kestrel {
namespace platform {

// Features listed once: X(name, CPUID leaf, subleaf, register, bit).
// register: 'c' ECX, 'd' EDX, 'b' EBX.  os_ymm and os_zmm are not CPUID bits
// but the state the system enables in XCR0, reported the same way.
#define KESTREL_PROCESSOR_FEATURES(X) \
  X(sse2, 1, 0, 'd', 26)              \
  X(sse3, 1, 0, 'c', 0)               \
  X(ssse3, 1, 0, 'c', 9)              \
  X(fma, 1, 0, 'c', 12)               \
  X(avx, 1, 0, 'c', 28)               \
  X(avx2, 7, 0, 'b', 5)               \
  X(bmi2, 7, 0, 'b', 8)               \
  X(avx512f, 7, 0, 'b', 16)           \
  X(avx512dq, 7, 0, 'b', 17)          \
  X(avx512vl, 7, 0, 'b', 31)

enum class Feature : uint32_t {
#define KESTREL_FEATURE_ENUM(name, leaf, subleaf, reg, bit) name,
  KESTREL_PROCESSOR_FEATURES(KESTREL_FEATURE_ENUM)
#undef KESTREL_FEATURE_ENUM
  os_ymm,  // XCR0 saves XMM and YMM state
  os_zmm,  // XCR0 also saves the opmask and ZMM state
  count
};

constexpr uint32_t bit(Feature f) { return uint32_t(1) << uint32_t(f); }
static_assert(uint32_t(Feature::count) < 31, "a mask of 31 bits holds every feature");

// The detected features, a mask of bit(Feature).
uint32_t processor_features();

// The name of each feature ("sse2", ..., "os_ymm", "os_zmm").
const char *feature_name(Feature f);

// The size in bytes of the processor's largest cache, from CPUID's
// deterministic cache parameters (leaf 4, or AMD's 0x8000001D); 0 where
// the processor does not report them.
size_t last_level_cache_bytes();

// Fills of at least this many bytes store their values past the caches
// (non-temporal stores): the last-level cache's size (none where it is
// unknown) unless set_streaming_store_bytes chose another (the tests, to
// reach the path with small arrays; 0 restores the cache's size).
size_t streaming_store_bytes();
void set_streaming_store_bytes(size_t bytes);

}  // namespace platform
}  // namespace kestrel

#endif  // KESTREL_SIMD_PROCESSOR_H
