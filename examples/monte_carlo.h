/* SPDX-License-Identifier: Apache-2.0 */
/* The Monte Carlo shared by the OpenMP and MPI examples: the mean of
 * sqrt(1 - u^2) over N uniform values u (which tends to pi / 4), computed
 * so that its bits never depend on how many workers share the work.
 *
 * The logical stream is cut into BLOCKS parts fixed by the problem alone,
 * never by the number of workers:
 *   blocks:   part b is values b*L ... (b+1)*L - 1 of one stream (skip-ahead);
 *   leapfrog: part b is values b, b + BLOCKS, b + 2 BLOCKS, ... (leapfrog);
 *   jump:     part b is the stream jumped b times: 2^128 values each for
 *             mt19937, one stream id each for philox4x32_10.
 * Each part's sum is computed alone, in its own order, and the parts' sums
 * are added in part order at the end, so any assignment of parts to workers
 * gives the same double, bit for bit. */
#ifndef KESTREL_EXAMPLES_MONTE_CARLO_H
#define KESTREL_EXAMPLES_MONTE_CARLO_H

#include <kestrel_stream.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MC_BLOCKS = 64, MC_CHUNK = 4096 };
enum partition { PARTITION_BLOCKS, PARTITION_LEAPFROG, PARTITION_JUMP };

struct problem {
  int kind;
  enum partition partition;
  uint64_t seed;
  uint64_t values_per_block;
};

/* Reads [--kind NAME] [--partition blocks|leapfrog|jump] [--values N]. */
static int parse_problem(int argc, char **argv, struct problem *p) {
  int i;
  p->kind = KESTREL_ENGINE_MCG59;
  p->partition = PARTITION_BLOCKS;
  p->seed = 20261224;
  p->values_per_block = 1 << 16;
  for (i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--kind") == 0) {
#define MC_KIND_NAME(NAME, name, number, raw_bits, seed_bits) #name,
      const char *names[] = {KESTREL_ENGINE_KINDS(MC_KIND_NAME)};
#undef MC_KIND_NAME
      int k;
      p->kind = -1;
      for (k = 0; k < KESTREL_ENGINE_KIND_COUNT; ++k)
        if (strcmp(argv[i + 1], names[k]) == 0) p->kind = k;
      if (p->kind < 0) return 0;
    } else if (strcmp(argv[i], "--partition") == 0) {
      if (strcmp(argv[i + 1], "blocks") == 0) p->partition = PARTITION_BLOCKS;
      else if (strcmp(argv[i + 1], "leapfrog") == 0) p->partition = PARTITION_LEAPFROG;
      else if (strcmp(argv[i + 1], "jump") == 0) p->partition = PARTITION_JUMP;
      else return 0;
    } else if (strcmp(argv[i], "--values") == 0) {
      p->values_per_block = strtoull(argv[i + 1], NULL, 10) / MC_BLOCKS;
    } else {
      return 0;
    }
  }
  return i == argc;
}

/* The stream of part `block`, or null with the reason printed. */
static kestrel_stream part_stream(const struct problem *p, int block) {
  kestrel_stream s = kestrel_stream_new(p->kind, p->seed, KESTREL_VARIANT_AUTO);
  int status = s == NULL ? kestrel_stream_get_status() : STATUS_OK;
  if (status == STATUS_OK && p->partition == PARTITION_BLOCKS)
    status = kestrel_stream_skip_ahead(s, (uint64_t)block * p->values_per_block);
  if (status == STATUS_OK && p->partition == PARTITION_LEAPFROG)
    status = kestrel_stream_leapfrog(s, block, MC_BLOCKS);
  if (status == STATUS_OK && p->partition == PARTITION_JUMP)
    status = kestrel_stream_jump(s, (uint64_t)block);
  if (status != STATUS_OK) {
    fprintf(stderr, "part %d: %s\n", block, kestrel_status_message(status));
    kestrel_stream_delete(s);
    return NULL;
  }
  return s;
}

/* The sum of sqrt(1 - u^2) over part `block`'s values; NAN on failure. */
static double part_sum(const struct problem *p, int block) {
  double u[MC_CHUNK], sum = 0;
  uint64_t done;
  kestrel_stream s = part_stream(p, block);
  if (s == NULL) return NAN;
  for (done = 0; done < p->values_per_block; done += MC_CHUNK) {
    size_t n = p->values_per_block - done < MC_CHUNK ? (size_t)(p->values_per_block - done)
                                                     : MC_CHUNK;
    size_t i;
    kestrel_stream_fill_uniform_double(s, 0.0, 1.0, n, u);
    for (i = 0; i < n; ++i) sum += sqrt(1.0 - u[i] * u[i]);
  }
  kestrel_stream_delete(s);
  return sum;
}

/* The parts' sums added in part order, as the estimate of pi. */
static double estimate_pi(const struct problem *p, const double *sums) {
  double total = 0;
  int b;
  for (b = 0; b < MC_BLOCKS; ++b) total += sums[b];
  return 4.0 * total / ((double)p->values_per_block * MC_BLOCKS);
}

#endif
