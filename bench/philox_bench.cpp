// SPDX-License-Identifier: Apache-2.0
// philox4x32_10's skip-ahead through the stream interface of the variant
// this executable is compiled for (its fills, beside mt19937's, are in
// stream_bench.cpp).  Built a second
// time with KESTREL_BENCH_BASELINES (and -O3 -march=native, as a user would
// build it) for Random123's scalar philox4x32 filling the same buffer,
// counter after counter.
#include <benchmark/benchmark.h>
#include <stdint.h>

#include "stream_bench.h"

#if defined(KESTREL_BENCH_BASELINES)

#include <Random123/philox.h>

namespace {

void random123_philox_words(benchmark::State &state) {
  const size_t n = size_t(state.range(0));
  uint32_t *buffer = reinterpret_cast<uint32_t *>(bench_doubles(n / 2 + 1));
  r123::Philox4x32_R<10> philox;
  const r123::Philox4x32_R<10>::key_type key = {{1, 0}};
  r123::Philox4x32_R<10>::ctr_type counter = {{0, 0, 0, 0}};
  for (auto _ : state) {
    for (size_t i = 0; i + 4 <= n; i += 4) {
      const r123::Philox4x32_R<10>::ctr_type words = philox(counter, key);
      counter.incr();
      for (int j = 0; j < 4; ++j) buffer[i + j] = words[j];
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(random123_philox_words)
    ->Name("baseline/Random123 philox4x32_R<10>, words")
    ->Arg(1000000)
    ->UseRealTime();

}  // namespace

#else

#include <kestrel_stream.h>

#include "bench_variant.h"

namespace {

// Skips of counts spread over 64 bits (and, for the u128 form, over 128),
// each followed by nothing: the cost of moving the counter.
void skip_ahead(benchmark::State &state) {
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_PHILOX4X32_10, 1, kThisVariant);
  uint64_t count = 0x9E3779B97F4A7C15u;
  for (auto _ : state) {
    count = count * 6364136223846793005u + 1442695040888963407u;
    benchmark::DoNotOptimize(kestrel_stream_skip_ahead(stream, count));
  }
  state.SetItemsProcessed(state.iterations());
  kestrel_stream_delete(stream);
}
void skip_ahead_u128(benchmark::State &state) {
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_PHILOX4X32_10, 1, kThisVariant);
  uint64_t count = 0x9E3779B97F4A7C15u;
  for (auto _ : state) {
    count = count * 6364136223846793005u + 1442695040888963407u;
    benchmark::DoNotOptimize(kestrel_stream_skip_ahead_u128(stream, count | 1, count));
  }
  state.SetItemsProcessed(state.iterations());
  kestrel_stream_delete(stream);
}
// A skip and the first value after it: the buffer is refilled there.
void skip_then_draw(benchmark::State &state) {
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_PHILOX4X32_10, 1, kThisVariant);
  uint64_t count = 0x9E3779B97F4A7C15u;
  uint32_t word;
  for (auto _ : state) {
    count = count * 6364136223846793005u + 1442695040888963407u;
    kestrel_stream_skip_ahead(stream, count);
    kestrel_stream_fill_u32(stream, 1, &word);
    benchmark::DoNotOptimize(word);
  }
  state.SetItemsProcessed(state.iterations());
  kestrel_stream_delete(stream);
}
BENCHMARK(skip_ahead)->Name(VARIANT "/philox/skip_ahead, counts below 2^64");
BENCHMARK(skip_ahead_u128)->Name(VARIANT "/philox/skip_ahead_u128, counts of 2^64 and more");
BENCHMARK(skip_then_draw)->Name(VARIANT "/philox/skip_ahead and one fill_u32 of 1");

}  // namespace

#endif
