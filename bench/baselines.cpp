// Baselines in the same run: the C++ standard library's engines filling the
// same buffer as the library's blocks.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_buffer.h"

static void minstd_rand0_fill(benchmark::State &state) {
  std::minstd_rand0 engine(1);
  uint32_t buffer[kBenchValues];
  for (auto _ : state) {
    for (uint32_t &value : buffer) value = static_cast<uint32_t>(engine());
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}
BENCHMARK(minstd_rand0_fill)->Name("baseline/std::minstd_rand0");
