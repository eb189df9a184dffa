/* SPDX-License-Identifier: Apache-2.0 */
/* kestrel.h compiles cleanly as C11 and C++17 for callers of every
 * instruction set, and what each may call it can call. */
#include <kestrel.h>
#include <string.h>

uint32_t header_test_first_values(void) {
  kestrel_engine engine = kestrel_sse2_new_rand0_engine(1);
  kestrel_sse2_uint32 block = kestrel_sse2_generate32_uint(engine);
  uint32_t values[32];
  memcpy(values, &block, sizeof values);
  kestrel_sse2_delete_engine(engine);
  return values[0] + (uint32_t)kestrel_archavx512_get_status();
}
