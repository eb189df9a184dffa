/* SPDX-License-Identifier: Apache-2.0 */
// Stores past the caches (non-temporal): whole vectors written from
// registers to addresses of their alignment, and the fence that a run of
// them ends with, after which other threads see them as ordinary stores.
// In the variant's namespace (frame/variant.h first), as all inline code
// compiled per variant.
#ifndef KESTREL_SIMD_STREAMING_H
#define KESTREL_SIMD_STREAMING_H

namespace kestrel {
namespace KESTREL_VARIANT {
namespace simd {

template <class Vector>
inline void stream_vector(void *at, Vector v) {
  __builtin_nontemporal_store(v, static_cast<Vector *>(at));
}

inline void streaming_fence() { __builtin_ia32_sfence(); }

}  // namespace simd
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_SIMD_STREAMING_H
