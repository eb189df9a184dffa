/* SPDX-License-Identifier: Apache-2.0 */
// Aligned allocation and release of engine and distribution records: the only
// allocation services of the library.  Compiled once, without vector flags.
#ifndef KESTREL_FRAME_ALLOCATION_H
#define KESTREL_FRAME_ALLOCATION_H

#include <stddef.h>

namespace kestrel {
namespace platform {

// `bytes` of uninitialised memory aligned to `alignment` (16, 32 or 64), or
// null when the memory cannot be had.
void *allocate_aligned(size_t bytes, size_t alignment);

// Releases what allocate_aligned returned; null is ignored.
void release_aligned(void *record);

}  // namespace platform
}  // namespace kestrel

#endif  // KESTREL_FRAME_ALLOCATION_H
