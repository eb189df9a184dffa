/* SPDX-License-Identifier: Apache-2.0 */
// Shared by the stream benchmarks and their baselines.
#ifndef KESTREL_BENCH_STREAM_BENCH_H
#define KESTREL_BENCH_STREAM_BENCH_H

#include <benchmark/benchmark.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "bench_buffer.h"

// One buffer of at least n doubles for the whole run, its pages touched
// before any benchmark meets them.
inline double *bench_doubles(size_t n) {
  static double *buffer = nullptr;
  static size_t size = 0;
  if (n > size) {
    free(buffer);
    buffer = static_cast<double *>(aligned_alloc(4096, (n * sizeof(double) + 4095) / 4096 * 4096));
    memset(buffer, 0, n * sizeof(double));
    size = n;
  }
  return buffer;
}

template <class Next>
void fill_words(benchmark::State &state, Next next) {
  BenchBuffer<uint32_t> buffers;
  for (auto _ : state) {
    uint32_t *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; ++i) buffer[i] = uint32_t(next());
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}

template <class Next>
void fill_normals(benchmark::State &state, Next next) {
  BenchBuffer<double> buffers;
  for (auto _ : state) {
    double *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; ++i) buffer[i] = next();
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}

#endif
