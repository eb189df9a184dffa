/* SPDX-License-Identifier: Apache-2.0 */
// The platform's aligned heap, behind the library's allocation services and
// the test build's replacement of them.  Compiled without vector flags.
#ifndef KESTREL_FRAME_ALIGNED_HEAP_H
#define KESTREL_FRAME_ALIGNED_HEAP_H

#include <stddef.h>
#include <stdlib.h>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace kestrel {
namespace platform {

#if defined(_WIN32)
// The C runtime's aligned heap: its blocks must go back through _aligned_free.
static inline void *heap_allocate(size_t bytes, size_t alignment) {
  return _aligned_malloc(bytes, alignment);
}
static inline void heap_release(void *block) { _aligned_free(block); }
#else
static inline void *heap_allocate(size_t bytes, size_t alignment) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  return aligned_alloc(alignment, rounded);
}
static inline void heap_release(void *block) { free(block); }
#endif

}  // namespace platform
}  // namespace kestrel

#endif
