// The mcg59 engine (multiplicative congruential modulo 2^59).  Not built yet:
// its constructors report STATUS_UNSUPPORTED.
#include "frame/methods.h"

using namespace kestrel::KESTREL_VARIANT;

extern "C" {

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg59_engine)(uint64_t) {
  return unsupported<kestrel_engine>();
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg59_engine_ex)(int32_t,
                                                                const uint64_t *) {
  return unsupported<kestrel_engine>();
}

}  // extern "C"
