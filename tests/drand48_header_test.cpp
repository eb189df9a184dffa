// SPDX-License-Identifier: Apache-2.0
// Compile-only: kestrel_drand48.h and glibc's <stdlib.h> declare the same
// functions, and must agree (exception specifications included) in either
// include order.  Built once with KESTREL_HEADER_FIRST and once without.
#ifdef KESTREL_HEADER_FIRST
#include "kestrel_drand48.h"
#include <stdlib.h>
#else
#include <stdlib.h>
#include "kestrel_drand48.h"
#endif

double kestrel_drand48_header_check();

double kestrel_drand48_header_check() {
  unsigned short x[3] = {1, 2, 3};
  unsigned short p[7] = {1, 2, 3, 4, 5, 6, 7};
  srand48(1);
  lcong48(p);
  return drand48() + erand48(x) + double(lrand48() + nrand48(x) + mrand48() + jrand48(x)) +
         double(seed48(x)[0]);
}
