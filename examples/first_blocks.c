/* SPDX-License-Identifier: Apache-2.0 */
/*
 * First steps with kestrel: create an engine in the widest variant this
 * processor supports, print a few blocks and measure the throughput.
 *
 *   clang -std=gnu11 examples/first_blocks.c -Iinclude -Lbuild -lkestrel -Wl,-rpath,$PWD/build
 *
 * from the repository root, after the build of the README.
 *
 * The file is compiled for the baseline processor; the functions that call
 * the wider variants carry the instruction sets those variants need, and are
 * only called after __builtin_cpu_supports said yes.
 */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <kestrel.h>

enum { kBlocksTimed = 1 << 22 };

static double seconds_now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static void print_block(const char *label, const uint32_t *values, int count) {
  printf("%-22s", label);
  for (int i = 0; i < count; ++i) printf(" %u", values[i]);
  printf("\n");
}

/* Each variant: print three blocks from rand0 seed 1, then time blocks of 16
 * (sse2, archavx512) or 8 (archavx2, which has 16 only for AVX callers). */
static double run_sse2(void) {
  kestrel_engine engine = kestrel_sse2_new_rand0_engine(1);
  uint32_t values[16];
  kestrel_sse2_uint4 four = kestrel_sse2_generate4_uint(engine);
  memcpy(values, &four, sizeof four);
  print_block("generate4_uint:", values, 4);
  printf("%-22s %u\n", "generate_uint:", kestrel_sse2_generate_uint(engine));
  kestrel_sse2_uint16 sixteen = kestrel_sse2_generate16_uint(engine);
  memcpy(values, &sixteen, sizeof sixteen);
  print_block("generate16_uint:", values, 16);

  uint32_t sum = 0;
  const double start = seconds_now();
  for (int i = 0; i < kBlocksTimed; ++i) {
    kestrel_sse2_uint16 block = kestrel_sse2_generate16_uint(engine);
    sum += (uint32_t)_mm_cvtsi128_si32(block.v[3]);
  }
  const double elapsed = seconds_now() - start;
  printf("(checksum %u)\n", sum);
  kestrel_sse2_delete_engine(engine);
  return 16.0 * kBlocksTimed / elapsed;
}

__attribute__((target("avx2,fma,bmi2,no-avx512f"))) static double run_archavx2(void) {
  kestrel_engine engine = kestrel_archavx2_new_rand0_engine(1);
  uint32_t values[8];
  kestrel_archavx2_uint4 four = kestrel_archavx2_generate4_uint(engine);
  memcpy(values, &four, sizeof four);
  print_block("generate4_uint:", values, 4);
  printf("%-22s %u\n", "generate_uint:", kestrel_archavx2_generate_uint(engine));
  kestrel_archavx2_uint8 eight = kestrel_archavx2_generate8_uint(engine);
  memcpy(values, &eight, sizeof eight);
  print_block("generate8_uint:", values, 8);

  uint32_t sum = 0;
  const double start = seconds_now();
  for (int i = 0; i < 2 * kBlocksTimed; ++i) {
    sum += (uint32_t)_mm256_extract_epi32(kestrel_archavx2_generate8_uint(engine), 7);
  }
  const double elapsed = seconds_now() - start;
  printf("(checksum %u)\n", sum);
  kestrel_archavx2_delete_engine(engine);
  return 16.0 * kBlocksTimed / elapsed;
}

__attribute__((target("avx512f,avx512dq,avx512vl,bmi2"))) static double run_archavx512(void) {
  kestrel_engine engine = kestrel_archavx512_new_rand0_engine(1);
  uint32_t values[16];
  kestrel_archavx512_uint4 four = kestrel_archavx512_generate4_uint(engine);
  memcpy(values, &four, sizeof four);
  print_block("generate4_uint:", values, 4);
  printf("%-22s %u\n", "generate_uint:", kestrel_archavx512_generate_uint(engine));
  kestrel_archavx512_uint16 sixteen = kestrel_archavx512_generate16_uint(engine);
  memcpy(values, &sixteen, sizeof sixteen);
  print_block("generate16_uint:", values, 16);

  uint32_t sum = 0;
  const double start = seconds_now();
  for (int i = 0; i < kBlocksTimed; ++i) {
    __m512i block = kestrel_archavx512_generate16_uint(engine);
    sum += (uint32_t)_mm_cvtsi128_si32(_mm512_castsi512_si128(block));
  }
  const double elapsed = seconds_now() - start;
  printf("(checksum %u)\n", sum);
  kestrel_archavx512_delete_engine(engine);
  return 16.0 * kBlocksTimed / elapsed;
}

int main(void) {
  __builtin_cpu_init();
  const char *variant;
  double per_second;
  printf("rand0 engine from seed 1 (16807, 282475249, ...)\n");
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2")) {
    variant = "archavx512";
    per_second = run_archavx512();
  } else if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
             __builtin_cpu_supports("bmi2")) {
    variant = "archavx2";
    per_second = run_archavx2();
  } else {
    variant = "sse2";
    per_second = run_sse2();
  }
  printf("variant %s: %.3g values per second\n", variant, per_second);
  if (kestrel_sse2_get_status() != STATUS_OK) return 1;
  return 0;
}
