#include "frame/allocation.h"

#include <stdlib.h>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace kestrel {
namespace platform {

#if defined(_WIN32)

// The C runtime's aligned heap: its blocks must go back through _aligned_free.
void *allocate_aligned(size_t bytes, size_t alignment) {
  return _aligned_malloc(bytes, alignment);
}

void release_aligned(void *record) { _aligned_free(record); }

#else

void *allocate_aligned(size_t bytes, size_t alignment) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  return aligned_alloc(alignment, rounded);
}

void release_aligned(void *record) { free(record); }

#endif

}  // namespace platform
}  // namespace kestrel
