// SPDX-License-Identifier: Apache-2.0
// mt19937: words per second of the uint blocks of every size and of
// generate_uint, for the variant this executable is compiled for, and the
// cost of one regeneration of the state.  Built a second time with
// KESTREL_BENCH_BASELINES (and -O3 -march=native, as a user would build them)
// for the other implementations filling the same buffer in the same run:
// std::mt19937, boost::random::mt19937 and GSL's gsl_rng_mt19937.
#include <benchmark/benchmark.h>
#include <string.h>

#include "bench_buffer.h"

#if defined(KESTREL_BENCH_BASELINES)

#include <gsl/gsl_rng.h>

#include <algorithm>
#include <boost/random/mersenne_twister.hpp>
#include <iterator>
#include <random>

template <class Engine>
static void fill_from(benchmark::State &state, Engine &engine) {
  BenchBuffer<uint32_t> buffers;
  auto next = [&engine] { return static_cast<uint32_t>(engine()); };
  for (auto _ : state) {
    uint32_t *buffer = buffers.next();
    std::generate(buffer, buffer + kBenchValues, next);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}

static void std_mt19937(benchmark::State &state) {
  std::mt19937 engine(5489);
  fill_from(state, engine);
}
BENCHMARK(std_mt19937)->Name("baseline/std::mt19937");

// The same engine behind a call per word, as a caller across a library
// boundary has it (the fill loop above inlines it whole).
__attribute__((noinline)) static uint32_t next_word(std::mt19937 &engine) {
  return static_cast<uint32_t>(engine());
}
static void std_mt19937_called(benchmark::State &state) {
  std::mt19937 engine(5489);
  auto next = [&engine] { return next_word(engine); };
  fill_from(state, next);
}
BENCHMARK(std_mt19937_called)->Name("baseline/std::mt19937, a call per word");

static void boost_mt19937(benchmark::State &state) {
  boost::random::mt19937 engine(5489u);
  fill_from(state, engine);
}
BENCHMARK(boost_mt19937)->Name("baseline/boost::random::mt19937");

static void gsl_mt19937(benchmark::State &state) {
  gsl_rng *rng = gsl_rng_alloc(gsl_rng_mt19937);
  gsl_rng_set(rng, 5489);
  auto next = [rng] { return gsl_rng_get(rng); };
  fill_from(state, next);
  gsl_rng_free(rng);
}
BENCHMARK(gsl_mt19937)->Name("baseline/gsl_rng_mt19937");

#else

#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_variant.h"

namespace {

// Fills the buffer with blocks of N from `generate`, as a caller keeps them.
template <int N, auto generate>
void fill_buffer(benchmark::State &state) {
  kestrel_engine engine = V(new_mt19937_engine)(5489);
  BenchBuffer<uint32_t> buffers;
  for (auto _ : state) {
    uint32_t *buffer = buffers.next();
    for (uint32_t *at = buffer; at != buffer + kBenchValues; at += N) {
      const auto block = generate(engine);
      memcpy(at, &block, sizeof(uint32_t) * N);
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
  V(delete_engine)(engine);
}


template <class T>
T median(std::vector<T> &samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

// Time-stamp counter ticks per nanosecond, measured against the steady clock.
double ticks_per_ns() {
  const auto begin = std::chrono::steady_clock::now();
  const uint64_t first = __rdtsc();
  while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(20)) {
  }
  const uint64_t ticks = __rdtsc() - first;
  return ticks / std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin)
                     .count();
}

// The regeneration alone: blocks of 16 from a fresh engine regenerate on
// every 39th call (624 = 39 * 16), so the median regenerating call less the
// median other call is the regeneration.
void regeneration(benchmark::State &state) {
  kestrel_engine engine = V(new_mt19937_engine)(5489);
  std::vector<uint64_t> regenerating, other;
  alignas(64) uint32_t sink[16];
  for (auto _ : state) {
    for (int call = 0; call < 39; ++call) {
      _mm_lfence();
      const uint64_t begin = __rdtsc();
      _mm_lfence();
      const auto block = V(generate16_uint)(engine);
      memcpy(sink, &block, sizeof sink);
      _mm_lfence();
      const uint64_t ticks = __rdtsc() - begin;
      (call == 0 ? regenerating : other).push_back(ticks);
    }
    benchmark::DoNotOptimize(sink);
  }
  const double per_regeneration =
      static_cast<double>(median(regenerating)) - static_cast<double>(median(other));
  state.counters["ticks_per_word"] = per_regeneration / 624;
  state.counters["ns_per_word"] = per_regeneration / ticks_per_ns() / 624;
  state.SetItemsProcessed(state.iterations() * 624);
  V(delete_engine)(engine);
}

}  // namespace

static const int registered = [] {
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate1_uint", fill_buffer<1, V(generate1_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate2_uint", fill_buffer<2, V(generate2_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate4_uint", fill_buffer<4, V(generate4_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate8_uint", fill_buffer<8, V(generate8_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate16_uint", fill_buffer<16, V(generate16_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate32_uint", fill_buffer<32, V(generate32_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/generate_uint", fill_buffer<1, V(generate_uint)>);
  benchmark::RegisterBenchmark(VARIANT "/mt19937/regenerate_state", regeneration);
  return 0;
}();

#endif
