// Distribution records.  Not built yet: the constructors and updates report
// STATUS_UNSUPPORTED, so no distribution record exists.
#include "frame/methods.h"

using namespace kestrel::KESTREL_VARIANT;

#define KESTREL_NOT_YET(name, parameters)                  \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(name) parameters { \
    return unsupported<kestrel_distribution>();            \
  }

extern "C" {

KESTREL_NOT_YET(new_uniform_distribution_int, (int32_t, int32_t))
KESTREL_NOT_YET(new_uniform_distribution_float, (float, float))
KESTREL_NOT_YET(new_uniform_distribution_double, (double, double))
KESTREL_NOT_YET(update_uniform_distribution_int, (kestrel_distribution, int32_t, int32_t))
KESTREL_NOT_YET(update_uniform_distribution_float, (kestrel_distribution, float, float))
KESTREL_NOT_YET(update_uniform_distribution_double,
                (kestrel_distribution, double, double))
KESTREL_NOT_YET(new_normal_distribution_float, (float, float))
KESTREL_NOT_YET(new_normal_distribution_double, (double, double))
KESTREL_NOT_YET(update_normal_distribution_float, (kestrel_distribution, float, float))
KESTREL_NOT_YET(update_normal_distribution_double,
                (kestrel_distribution, double, double))

}  // extern "C"
