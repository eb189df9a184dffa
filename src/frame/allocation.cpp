#include "frame/allocation.h"

#include <stdlib.h>

namespace kestrel {
namespace platform {

void *allocate_aligned(size_t bytes, size_t alignment) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  return aligned_alloc(alignment, rounded);
}

void release_aligned(void *record) { free(record); }

}  // namespace platform
}  // namespace kestrel
