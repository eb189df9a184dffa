/* SPDX-License-Identifier: Apache-2.0 */
/*
 * interleave: the raw values of K streams split from one seed, taken in
 * turn (value 0 of every stream, then value 1 of every stream, ...), on
 * standard output in the form `kestrel generate --format raw` writes them.
 * It is how the test batteries see the parallel streams a program makes.
 *
 *   interleave ENGINE SEED K METHOD [VARIANT]
 *
 *   spawn     kestrel_stream_spawn(parent, K, 0, ...): the parent's
 *             children, the longest equal parts (congruential kinds) or
 *             one 2^128 jump apart (mt19937); the parent itself is left out
 *   seeds     stream i seeded SEED + 2 i: the odd seeds a rank-based
 *             recipe such as 2 * rank + 1 gives (SEED odd)
 *   leapfrog  stream i = kestrel_stream_leapfrog(copy, i, K) (congruential
 *             kinds): interleaved again they are the parent's stream
 *   spawnkey  stream i = kestrel_stream_new_seeded_key(kind, {SEED}, 1,
 *             {i}, 1): numpy's SeedSequence(SEED, spawn_key=(i,)) starts
 *
 * VARIANT: auto (default), sse2, archavx2, archavx512.  Runs until standard
 * output closes, then ends with status 0.
 */
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrel_stream.h"

enum { kBlock = 4096 };

static int usage(void) {
  fprintf(stderr, "usage: interleave ENGINE SEED K spawn|seeds|leapfrog|spawnkey [VARIANT]\n");
  return 2;
}

static int fail(const char *what, int status) {
  fprintf(stderr, "interleave: %s: %s\n", what, kestrel_status_message(status));
  return 1;
}

static int kind_by_name(const char *name) {
#define INTERLEAVE_KIND(NAME, name_, number, raw_bits, seed_bits) \
  if (strcmp(name, #name_) == 0) return KESTREL_ENGINE_##NAME;
  KESTREL_ENGINE_KINDS(INTERLEAVE_KIND)
#undef INTERLEAVE_KIND
  return -1;
}

static size_t raw_bytes_of(int kind) {
#define INTERLEAVE_RAW_BYTES(NAME, name_, number, raw_bits, seed_bits) \
  if (kind == KESTREL_ENGINE_##NAME) return raw_bits / 8;
  KESTREL_ENGINE_KINDS(INTERLEAVE_RAW_BYTES)
#undef INTERLEAVE_RAW_BYTES
  return 4;
}

static int variant_by_name(const char *name) {
  for (int variant = KESTREL_VARIANT_AUTO; kestrel_variant_name(variant) != NULL; ++variant)
    if (strcmp(name, kestrel_variant_name(variant)) == 0) return variant;
  return -1;
}

/* Writes kBlock values of every stream, stream after stream within each
 * position; 0 when the reader has gone, -1 on a failure. */
static int write_round(kestrel_stream *streams, long k, size_t bytes, unsigned char *values,
                       unsigned char *turns) {
  for (long i = 0; i < k; ++i) {
    unsigned char *mine = values + (size_t)i * kBlock * bytes;
    const int status = bytes == 8 ? kestrel_stream_fill_u64(streams[i], kBlock, (uint64_t *)mine)
                                  : kestrel_stream_fill_u32(streams[i], kBlock, (uint32_t *)mine);
    if (status != STATUS_OK) return fail("fill", status), -1;
  }
  for (size_t j = 0; j < kBlock; ++j)
    for (long i = 0; i < k; ++i)
      memcpy(turns + (j * (size_t)k + (size_t)i) * bytes, values + ((size_t)i * kBlock + j) * bytes,
             bytes);
  const size_t total = (size_t)k * kBlock;
  if (fwrite(turns, bytes, total, stdout) != total) return errno == EPIPE ? 0 : -1;
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 5 && argc != 6) return usage();
  const int kind = kind_by_name(argv[1]);
  char *end;
  const uint64_t seed = strtoull(argv[2], &end, 10);
  if (*end != '\0') return usage();
  const long k = strtol(argv[3], &end, 10);
  if (*end != '\0' || k < 1 || k > 4096 || kind < 0) return usage();
  const char *method = argv[4];
  const int variant = argc == 6 ? variant_by_name(argv[5]) : KESTREL_VARIANT_AUTO;
  if (variant < 0) return usage();

  kestrel_stream *streams = calloc((size_t)k, sizeof *streams);
  kestrel_stream parent = kestrel_stream_new(kind, seed, variant);
  if (streams == NULL || parent == NULL) return fail("new", kestrel_stream_get_status());
  int status = STATUS_OK;
  if (strcmp(method, "spawn") == 0) {
    status = kestrel_stream_spawn(parent, (size_t)k, 0, streams);
  } else if (strcmp(method, "seeds") == 0) {
    for (long i = 0; i < k && status == STATUS_OK; ++i) {
      streams[i] = kestrel_stream_new(kind, seed + 2 * (uint64_t)i, variant);
      if (streams[i] == NULL) status = kestrel_stream_get_status();
    }
  } else if (strcmp(method, "spawnkey") == 0) {
    const uint32_t words[1] = {(uint32_t)seed};
    for (long i = 0; i < k && status == STATUS_OK; ++i) {
      const uint32_t key[1] = {(uint32_t)i};
      streams[i] = kestrel_stream_new_seeded_key(kind, words, 1, key, 1, variant);
      if (streams[i] == NULL) status = kestrel_stream_get_status();
    }
  } else if (strcmp(method, "leapfrog") == 0) {
    for (long i = 0; i < k && status == STATUS_OK; ++i) {
      streams[i] = kestrel_stream_copy(parent);
      status = streams[i] == NULL ? kestrel_stream_get_status()
                                  : kestrel_stream_leapfrog(streams[i], (int32_t)i, (int32_t)k);
    }
  } else {
    return usage();
  }
  if (status != STATUS_OK) return fail(method, status);

  signal(SIGPIPE, SIG_IGN);
  const size_t bytes = raw_bytes_of(kind);
  unsigned char *values = malloc((size_t)k * kBlock * bytes);
  unsigned char *turns = malloc((size_t)k * kBlock * bytes);
  if (values == NULL || turns == NULL) return fail("buffers", STATUS_NO_MEMORY);
  int written;
  while ((written = write_round(streams, k, bytes, values, turns)) > 0) {
  }
  return written < 0 ? 1 : 0;
}
