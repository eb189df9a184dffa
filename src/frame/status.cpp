// SPDX-License-Identifier: Apache-2.0
#include "frame/status.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Keeps one status word per thread: a later failure overwrites an earlier one, and reading does
// not clear it.
__thread int32_t thread_status = 0;

KESTREL_REGCALL void report(int32_t code) { thread_status = code; }

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

using namespace kestrel::KESTREL_VARIANT;

extern "C" {

// Returns the status it replaces, so set_status(0) fetches and clears in one call.
KESTREL_ENTRY int32_t KESTREL_EXPORT(set_status)(int32_t status) {
  const int32_t previous = thread_status;
  thread_status = status;
  return previous;
}

KESTREL_ENTRY int32_t KESTREL_EXPORT(get_status)(void) { return thread_status; }

}  // extern "C"
