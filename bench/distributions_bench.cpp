// SPDX-License-Identifier: Apache-2.0
// Values per second of the distributions' blocks of 32 for the variant this
// executable is compiled for, from mt19937 and rand0, beside the baselines of
// distribution_baselines.cpp.
#include <benchmark/benchmark.h>
#include <new>

#include "bench_buffer.h"
#include "bench_variant.h"

// Each block is made in the buffer itself, as a caller keeps them (a block
// the convention returns in memory is then written there directly, like the
// baselines' values).
template <class T, class Generate>
static void fill_with_blocks(benchmark::State &state, kestrel_engine engine,
                             kestrel_distribution distribution, Generate generate) {
  if (engine == nullptr || distribution == nullptr) {
    state.SkipWithError("not in this build");
    return;
  }
  BenchBuffer<T> buffers;
  for (auto _ : state) {
    T *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; i += 32) {
      using Block = decltype(generate(engine, distribution));
      static_assert(sizeof(Block) == 32 * sizeof(T), "a block of 32 fills 32 values");
      ::new (static_cast<void *>(buffer + i)) Block(generate(engine, distribution));
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
  V(delete_engine)(engine);
  V(delete_distribution)(distribution);
}

#define KESTREL_DISTRIBUTION_BENCH(name, engine, T, family)                             \
  static void name(benchmark::State &state) {                                         \
    fill_with_blocks<T>(state, V(new_##engine##_engine)(1),                           \
                        V(new_##family##_distribution_##T)(0, 1),                     \
                        [](kestrel_engine e, kestrel_distribution d) {                \
                          return V(generate32_##T)(e, d);                             \
                        });                                                           \
  }                                                                                   \
  BENCHMARK(name)->Name(VARIANT "/" #engine "/" #family "/generate32_" #T);

KESTREL_DISTRIBUTION_BENCH(mt_normal_double, mt19937, double, normal)
KESTREL_DISTRIBUTION_BENCH(mt_normal_float, mt19937, float, normal)
KESTREL_DISTRIBUTION_BENCH(mt_uniform_double, mt19937, double, uniform)
KESTREL_DISTRIBUTION_BENCH(mt_uniform_float, mt19937, float, uniform)
KESTREL_DISTRIBUTION_BENCH(rand0_normal_double, rand0, double, normal)
KESTREL_DISTRIBUTION_BENCH(rand0_normal_float, rand0, float, normal)
KESTREL_DISTRIBUTION_BENCH(rand0_uniform_double, rand0, double, uniform)
