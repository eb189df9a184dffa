// SPDX-License-Identifier: Apache-2.0
#include "frame/records.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Duplicates and frees engine records; a congruential record holds no pointers, so its bytes make
// an independent copy.
KESTREL_REGCALL kestrel_engine copy_congruential(kestrel_engine source) {
  CongruentialEngine *copy = allocate_record<CongruentialEngine>();
  // allocate_record has already set STATUS_NO_MEMORY; the source stays untouched.
  if (copy == nullptr) return nullptr;
  __builtin_memcpy(copy, as_record<CongruentialEngine>(source), sizeof *copy);
  return as_engine(copy);
}

KESTREL_REGCALL kestrel_engine delete_engine_record(kestrel_engine engine) {
  platform::release_aligned(engine);
  // Null replaces the caller's now dangling handle.
  return nullptr;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
