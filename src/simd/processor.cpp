// SPDX-License-Identifier: Apache-2.0
#include "simd/processor.h"

#include <cpuid.h>

namespace kestrel {
namespace platform {
namespace {

// XCR0 bits: 1 SSE, 2 AVX; 5 opmask, 6 upper halves of ZMM0-15, 7 ZMM16-31.
constexpr uint64_t kXcr0Ymm = 0x6;
constexpr uint64_t kXcr0Zmm = 0xE6;

uint64_t read_xcr0() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t(high) << 32) | low;
}

uint32_t register_of(char reg, uint32_t b, uint32_t c, uint32_t d) {
  return reg == 'b' ? b : reg == 'c' ? c : d;
}

uint32_t detect() {
  uint32_t features = 0;
  uint32_t max_leaf = __get_cpuid_max(0, nullptr);
  uint32_t a, b, c, d;
#define KESTREL_DETECT(name, leaf, subleaf, reg, bit_index)                                   \
  if (uint32_t(leaf) <= max_leaf && __get_cpuid_count(leaf, subleaf, &a, &b, &c, &d) &&       \
      (register_of(reg, b, c, d) >> (bit_index) & 1))                                          \
    features |= bit(Feature::name);
  KESTREL_PROCESSOR_FEATURES(KESTREL_DETECT)
#undef KESTREL_DETECT
  // OSXSAVE (leaf 1, ECX bit 27) says XGETBV may be executed.
  if (__get_cpuid_count(1, 0, &a, &b, &c, &d) && (c >> 27 & 1)) {
    const uint64_t xcr0 = read_xcr0();
    if ((xcr0 & kXcr0Ymm) == kXcr0Ymm) features |= bit(Feature::os_ymm);
    if ((xcr0 & kXcr0Zmm) == kXcr0Zmm) features |= bit(Feature::os_zmm);
  }
  return features;
}

}  // namespace

// Detected once; threads that race to it store the same value.  (No guarded
// static: the Windows DLL links no thread library.)
uint32_t processor_features() {
  constexpr uint32_t kKnown = uint32_t(1) << 31;
  static uint32_t cached = 0;
  uint32_t features = __atomic_load_n(&cached, __ATOMIC_RELAXED);
  if (features == 0) {
    features = detect() | kKnown;
    __atomic_store_n(&cached, features, __ATOMIC_RELAXED);
  }
  return features & ~kKnown;
}

namespace {

// The largest cache that leaf `leaf` (4 or 0x8000001D, one cache per
// subleaf until type 0) describes: ways x partitions x line size x sets.
size_t largest_cache(uint32_t leaf) {
  size_t largest = 0;
  for (uint32_t subleaf = 0; subleaf < 16; ++subleaf) {
    uint32_t a, b, c, d;
    if (!__get_cpuid_count(leaf, subleaf, &a, &b, &c, &d) || (a & 0x1F) == 0) break;
    const size_t bytes = size_t((b >> 22) + 1) * (((b >> 12) & 0x3FF) + 1) * ((b & 0xFFF) + 1) *
                         (size_t(c) + 1);
    if (bytes > largest) largest = bytes;
  }
  return largest;
}

size_t detect_last_level_cache() {
  size_t bytes = __get_cpuid_max(0, nullptr) >= 4 ? largest_cache(4) : 0;
  if (bytes == 0 && uint32_t(__get_cpuid_max(0x80000000u, nullptr)) >= 0x8000001Du)
    bytes = largest_cache(0x8000001Du);
  return bytes;
}

constexpr size_t kUnknown = ~size_t(0);
size_t streaming_bytes_set = 0;  // 0: the cache's size

}  // namespace

size_t last_level_cache_bytes() {
  static size_t cached = kUnknown;
  size_t bytes = __atomic_load_n(&cached, __ATOMIC_RELAXED);
  if (bytes == kUnknown) {
    bytes = detect_last_level_cache();
    __atomic_store_n(&cached, bytes, __ATOMIC_RELAXED);
  }
  return bytes;
}

size_t streaming_store_bytes() {
  const size_t set = __atomic_load_n(&streaming_bytes_set, __ATOMIC_RELAXED);
  if (set != 0) return set;
  const size_t cache = last_level_cache_bytes();
  return cache != 0 ? cache : kUnknown;
}

void set_streaming_store_bytes(size_t bytes) {
  __atomic_store_n(&streaming_bytes_set, bytes, __ATOMIC_RELAXED);
}

const char *feature_name(Feature f) {
  switch (f) {
#define KESTREL_FEATURE_NAME(name, leaf, subleaf, reg, bit_index) \
  case Feature::name:                                              \
    return #name;
    KESTREL_PROCESSOR_FEATURES(KESTREL_FEATURE_NAME)
#undef KESTREL_FEATURE_NAME
    case Feature::os_ymm:
      return "os_ymm";
    case Feature::os_zmm:
      return "os_zmm";
    case Feature::count:
      break;
  }
  return "";
}

}  // namespace platform
}  // namespace kestrel
