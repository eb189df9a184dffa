/* SPDX-License-Identifier: Apache-2.0 */
// The calling thread's status word of this variant.
#ifndef KESTREL_FRAME_STATUS_H
#define KESTREL_FRAME_STATUS_H

#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Zero when a thread starts; written only by failures and set_status.
extern __thread int32_t thread_status;

// Records a failure.  Out of line and regcall: reaching the thread-local word
// calls the C library, which may clobber every vector register, and a regcall
// callee saves the ones its caller keeps, so the callers' success paths spill
// nothing.
__attribute__((noinline, cold)) KESTREL_REGCALL void report(int32_t code);

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_FRAME_STATUS_H
