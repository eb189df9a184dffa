// SPDX-License-Identifier: Apache-2.0
#include "frame/allocation.h"

#include "frame/aligned_heap.h"

namespace kestrel {
namespace platform {

// Forwards aligned allocation and release to the heap layer unchanged; a null result is reported
// by the caller.
void *allocate_aligned(size_t bytes, size_t alignment) {
  return heap_allocate(bytes, alignment);
}

void release_aligned(void *record) { heap_release(record); }

}  // namespace platform
}  // namespace kestrel
