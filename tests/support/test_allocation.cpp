// Replaces src/frame/allocation.cpp in the test executables.
#include "support/test_allocation.h"

#include <stdint.h>
#include <stdlib.h>

#include <atomic>

#include "frame/allocation.h"

namespace {
std::atomic<int> failures_pending{0};
std::atomic<long> live{0};
}  // namespace

namespace kestrel {
namespace testing {
void fail_next_allocations(int count) { failures_pending = count; }
long live_records() { return live; }
}  // namespace testing

namespace platform {

void *allocate_aligned(size_t bytes, size_t alignment) {
  int pending = failures_pending.load();
  while (pending > 0) {
    if (failures_pending.compare_exchange_weak(pending, pending - 1)) return nullptr;
  }
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  void *memory = aligned_alloc(alignment, rounded);
  if (memory != nullptr) ++live;
  return memory;
}

void release_aligned(void *record) {
  if (record == nullptr) return;
  --live;
  free(record);
}

}  // namespace platform
}  // namespace kestrel
