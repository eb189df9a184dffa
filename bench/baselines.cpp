// SPDX-License-Identifier: Apache-2.0
// Baselines in the same run: the C++ standard library's engines filling the
// same buffer as the library's blocks.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_buffer.h"

static void minstd_rand0_fill(benchmark::State &state) {
  std::minstd_rand0 engine(1);
  BenchBuffer<uint32_t> buffers;
  for (auto _ : state) {
    uint32_t *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; ++i) buffer[i] = static_cast<uint32_t>(engine());
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}
BENCHMARK(minstd_rand0_fill)->Name("baseline/std::minstd_rand0");
