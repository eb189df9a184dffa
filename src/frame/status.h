// The calling thread's status word of this variant.
#ifndef KESTREL_FRAME_STATUS_H
#define KESTREL_FRAME_STATUS_H

#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Zero when a thread starts; written only by failures and set_status.
extern __thread int32_t thread_status;

inline void report(int32_t code) { thread_status = code; }

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_FRAME_STATUS_H
