// SPDX-License-Identifier: Apache-2.0
// mcg59: values per second of the ulong blocks of every size and of
// generate_ulong, and the time of a skip-ahead, for the variant this
// executable is compiled for.  Built a second time with
// KESTREL_BENCH_BASELINES (and -O3 -march=native, as a user would build it)
// for the standard library's engine of the same parameters filling the same
// buffer, and its discard, in the same run.
#include <benchmark/benchmark.h>
#include <string.h>

#include <new>

#include "bench_buffer.h"

#if defined(KESTREL_BENCH_BASELINES)

#include <random>

using StdMcg59 = std::linear_congruential_engine<uint64_t, 302875106592253, 0, 1ull << 59>;

static void std_mcg59_fill(benchmark::State &state) {
  StdMcg59 engine(1);
  BenchBuffer<uint64_t> buffers;
  for (auto _ : state) {
    uint64_t *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; ++i) buffer[i] = engine();
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}
BENCHMARK(std_mcg59_fill)->Name("baseline/std::linear_congruential_engine mcg59");

// discard is a loop over the count: 2^62 is out of reach, so a million.
static void std_mcg59_discard(benchmark::State &state) {
  StdMcg59 engine(1);
  for (auto _ : state) {
    engine.discard(state.range(0));
    benchmark::DoNotOptimize(engine);
  }
}
BENCHMARK(std_mcg59_discard)
    ->Name("baseline/std::linear_congruential_engine mcg59 discard")
    ->Arg(1000000);

#else

#include "bench_variant.h"

// Blocks as wide as their type are built in the buffer itself (a block the
// convention returns in memory then writes there directly); narrower ones,
// whose register is wider than the block, are copied.
template <int N, class Generate>
static void fill_with_blocks(benchmark::State &state, Generate generate) {
  kestrel_engine engine = V(new_mcg59_engine)(1);
  BenchBuffer<uint64_t> buffers;
  using Block = decltype(generate(engine));
  for (auto _ : state) {
    uint64_t *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; i += N) {
      if constexpr (sizeof(Block) == N * sizeof(uint64_t)) {
        ::new (static_cast<void *>(buffer + i)) Block(generate(engine));
      } else {
        const Block block = generate(engine);
        memcpy(buffer + i, &block, N * sizeof(uint64_t));
      }
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
  V(delete_engine)(engine);
}

#define KESTREL_ULONG_BENCH(n)                                                         \
  static void mcg59_ulong_block_##n(benchmark::State &state) {                         \
    fill_with_blocks<n>(state, [](kestrel_engine e) { return V(generate##n##_ulong)(e); }); \
  }                                                                                    \
  BENCHMARK(mcg59_ulong_block_##n)->Name(VARIANT "/mcg59/generate" #n "_ulong");
KESTREL_ULONG_BENCH(1)
KESTREL_ULONG_BENCH(2)
KESTREL_ULONG_BENCH(4)
KESTREL_ULONG_BENCH(8)
KESTREL_ULONG_BENCH(16)
KESTREL_ULONG_BENCH(32)

static void mcg59_single_ulong(benchmark::State &state) {
  fill_with_blocks<1>(state, [](kestrel_engine e) { return V(generate_ulong)(e); });
}
BENCHMARK(mcg59_single_ulong)->Name(VARIANT "/mcg59/generate_ulong");

// One skip-ahead per iteration; the count's bits set the cost.
template <kestrel_engine (*make)(uint32_t)>
static void skip_ahead(benchmark::State &state) {
  kestrel_engine engine = make(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(V(skipahead_engine)(engine, state.range(0)));
  }
  V(delete_engine)(engine);
}
static kestrel_engine new_mcg59(uint32_t seed) { return V(new_mcg59_engine)(seed); }
static kestrel_engine new_rand0(uint32_t seed) { return V(new_rand0_engine)(seed); }
BENCHMARK(skip_ahead<new_mcg59>)
    ->Name(VARIANT "/mcg59/skipahead_engine")
    ->Arg(1000000)
    ->Arg(1ll << 62)
    ->Arg(INT64_MAX);
BENCHMARK(skip_ahead<new_rand0>)->Name(VARIANT "/rand0/skipahead_engine")->Arg(1ll << 62);

#endif
