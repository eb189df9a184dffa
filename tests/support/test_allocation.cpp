// SPDX-License-Identifier: Apache-2.0
// Replaces src/frame/allocation.cpp in the test executables.
#include "support/test_allocation.h"

#include <atomic>

#include "frame/aligned_heap.h"
#include "frame/allocation.h"

namespace {
std::atomic<int> failures_pending{0};
std::atomic<long> live{0};
}  // namespace

namespace kestrel {
namespace testing {
// Replaces whatever count is still pending rather than adding to it; 0 cancels the failures left.
void fail_next_allocations(int count) { failures_pending = count; }
long live_records() { return live; }
}  // namespace testing

namespace platform {

void *allocate_aligned(size_t bytes, size_t alignment) {
  int pending = failures_pending.load();
  while (pending > 0) {
    // A failed exchange reloads pending, so threads racing for the last failure cannot both take
    // it or push the count below zero.
    if (failures_pending.compare_exchange_weak(pending, pending - 1)) return nullptr;
  }
  void *memory = heap_allocate(bytes, alignment);
  if (memory != nullptr) ++live;
  return memory;
}

void release_aligned(void *record) {
  // Null was never counted in live, so it must return before the decrement.
  if (record == nullptr) return;
  --live;
  heap_release(record);
}

}  // namespace platform
}  // namespace kestrel
