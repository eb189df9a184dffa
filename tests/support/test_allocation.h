/* SPDX-License-Identifier: Apache-2.0 */
// The test build's allocator: the library's aligned allocation with a switch
// that makes the next allocations fail, and a count of live records.
#ifndef KESTREL_TESTS_TEST_ALLOCATION_H
#define KESTREL_TESTS_TEST_ALLOCATION_H

namespace kestrel {
namespace testing {

// The next `count` aligned allocations fail.
void fail_next_allocations(int count);
// Records allocated and not yet released.
long live_records();

}  // namespace testing
}  // namespace kestrel

#endif
