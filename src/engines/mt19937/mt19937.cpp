// The mt19937 engine (32-bit Mersenne Twister).  Not built yet: its
// constructors report STATUS_UNSUPPORTED.
#include "frame/methods.h"

using namespace kestrel::KESTREL_VARIANT;

extern "C" {

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mt19937_engine)(uint32_t) {
  return unsupported<kestrel_engine>();
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mt19937_engine_ex)(
    int32_t, const uint32_t *) {
  return unsupported<kestrel_engine>();
}

}  // extern "C"
