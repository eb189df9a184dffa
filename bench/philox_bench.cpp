// SPDX-License-Identifier: Apache-2.0
// philox4x32_10 through the stream interface of the variant this executable
// is compiled for, beside mt19937 on the same variant: raw u32 and normal
// double fills of n = 10^6, and skip-ahead of large counts.  Built a second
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

#if defined(KESTREL_BENCH_sse2)
constexpr int kThisVariant = KESTREL_VARIANT_SSE2;
#elif defined(KESTREL_BENCH_archavx2)
constexpr int kThisVariant = KESTREL_VARIANT_ARCHAVX2;
#else
constexpr int kThisVariant = KESTREL_VARIANT_ARCHAVX512;
#endif

template <class T, class Fill>
void fill_of(benchmark::State &state, int kind, Fill fill) {
  const size_t n = size_t(state.range(0));
  T *buffer = reinterpret_cast<T *>(bench_doubles(n));
  kestrel_stream stream = kestrel_stream_new(kind, 1, kThisVariant);
  for (auto _ : state) {
    if (fill(stream, n, buffer) != STATUS_OK) state.SkipWithError("fill failed");
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  kestrel_stream_delete(stream);
}

void fill_u32(benchmark::State &state, int kind) {
  fill_of<uint32_t>(state, kind, kestrel_stream_fill_u32);
}
void fill_normal(benchmark::State &state, int kind) {
  fill_of<double>(state, kind, [](kestrel_stream s, size_t n, double *out) {
    return kestrel_stream_fill_normal_double(s, 0.0, 1.0, n, out);
  });
}
BENCHMARK_CAPTURE(fill_u32, philox, KESTREL_ENGINE_PHILOX4X32_10)
    ->Name(VARIANT "/philox/fill_u32 philox4x32_10")->Arg(1000000)->UseRealTime();
BENCHMARK_CAPTURE(fill_u32, mt19937, KESTREL_ENGINE_MT19937)
    ->Name(VARIANT "/philox/fill_u32 mt19937")->Arg(1000000)->UseRealTime();
BENCHMARK_CAPTURE(fill_normal, philox, KESTREL_ENGINE_PHILOX4X32_10)
    ->Name(VARIANT "/philox/fill_normal_double philox4x32_10")->Arg(1000000)->UseRealTime();
BENCHMARK_CAPTURE(fill_normal, mt19937, KESTREL_ENGINE_MT19937)
    ->Name(VARIANT "/philox/fill_normal_double mt19937")->Arg(1000000)->UseRealTime();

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
