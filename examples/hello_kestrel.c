/* SPDX-License-Identifier: Apache-2.0 */
#include <stdio.h>
#include <string.h>
#include <kestrel.h>

/* Draws one block of eight values from a seeded sse2 engine and prints them, then makes a failing
   call to show the status word. */
int main(void) {
  kestrel_engine engine = kestrel_sse2_new_rand_engine(2026);
  if (engine == NULL) return 1;

  kestrel_sse2_uint8 block = kestrel_sse2_generate8_uint(engine);
  uint32_t values[8];
  /* The block is two 16-byte vectors, 32 bytes in all, which exactly fills the eight uint32_t with
     value 0 first. */
  memcpy(values, &block, sizeof values);
  for (int i = 0; i < 8; ++i) printf("%u\n", values[i]);

  kestrel_sse2_skipahead_engine(engine, -1);  /* fails: negative count */
  printf("status %d\n", kestrel_sse2_set_status(STATUS_OK));

  kestrel_sse2_delete_engine(engine);
  return 0;
}
