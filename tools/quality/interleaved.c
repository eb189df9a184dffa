/* SPDX-License-Identifier: Apache-2.0 */
/*
 * interleaved: the raw words of COUNT philox4x32_10 streams of one key and
 * the consecutive stream ids 0 ... COUNT - 1, interleaved word by word
 * (word k of stream 0, word k of stream 1, ...), on standard output without
 * end: how parallel workers that each take a stream id would share a run.
 *
 *   interleaved KEY COUNT
 *
 * Ends with status 0 when the reader closes.
 */
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "kestrel_stream.h"

enum { kWords = 1024, kMaxStreams = 4096 };

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: interleaved KEY COUNT\n");
    return 2;
  }
  const uint64_t key = strtoull(argv[1], NULL, 0);
  const long count = strtol(argv[2], NULL, 0);
  if (count < 1 || count > kMaxStreams) {
    fprintf(stderr, "interleaved: COUNT from 1 to %d\n", kMaxStreams);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  kestrel_stream *streams = malloc(sizeof *streams * (size_t)count);
  uint32_t *words = malloc(sizeof *words * kWords * (size_t)count);
  uint32_t *out = malloc(sizeof *out * kWords * (size_t)count);
  if (streams == NULL || words == NULL || out == NULL) return 1;
  for (long s = 0; s < count; ++s) {
    streams[s] = kestrel_stream_new_philox(key, (uint64_t)s, KESTREL_VARIANT_AUTO);
    if (streams[s] == NULL) {
      fprintf(stderr, "interleaved: %s\n", kestrel_status_message(kestrel_stream_get_status()));
      return 1;
    }
  }
  for (;;) {
    for (long s = 0; s < count; ++s) kestrel_stream_fill_u32(streams[s], kWords, words + s * kWords);
    for (long k = 0; k < kWords; ++k)
      for (long s = 0; s < count; ++s) out[k * count + s] = words[s * kWords + k];
    const size_t total = (size_t)kWords * (size_t)count;
    if (fwrite(out, sizeof *out, total, stdout) != total) return errno == EPIPE ? 0 : 1;
  }
}
