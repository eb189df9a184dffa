/* SPDX-License-Identifier: Apache-2.0 */
/* Prints the variant that KESTREL_VARIANT_AUTO picks here.  With --check it
 * also checks the pick: the widest variant the processor runs, and the one
 * that a stream made with AUTO reports.  With --expect NAME it fails unless
 * the pick is NAME (for emulated processors). */
#include <kestrel_stream.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  int picked = kestrel_variant_auto();
  int widest = 0, variant;
  kestrel_stream stream;
  for (variant = KESTREL_VARIANT_SSE2; variant <= KESTREL_VARIANT_ARCHAVX512; ++variant)
    if (kestrel_variant_supported(variant)) widest = variant;
  if (picked < 0) {
    printf("AUTO fails: %s\n", kestrel_status_message(picked));
    return 1;
  }
  printf("%s\n", kestrel_variant_name(picked));
  if (argc >= 2 && strcmp(argv[1], "--check") == 0) {
    stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, KESTREL_VARIANT_AUTO);
    if (stream == NULL || kestrel_stream_variant(stream) != picked || picked != widest) {
      printf("AUTO picked %d, a stream reports %d, the widest is %d\n", picked,
             stream == NULL ? -1 : kestrel_stream_variant(stream), widest);
      return 1;
    }
    kestrel_stream_delete(stream);
  }
  if (argc >= 3 && strcmp(argv[1], "--expect") == 0 &&
      strcmp(argv[2], kestrel_variant_name(picked)) != 0) {
    printf("expected %s\n", argv[2]);
    return 1;
  }
  return 0;
}
