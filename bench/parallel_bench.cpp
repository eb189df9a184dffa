// SPDX-License-Identifier: Apache-2.0
// Filling 2^28 doubles from T threads: kestrel's parallel_fill (normal and
// uniform on mcg59, uniform on mt19937, whose threads skip by jumps; AUTO's
// variant) beside a plain parallel store loop
// writing the same bytes (the machine's write bandwidth).  T = 1, 2, 4, 8 and
// every hardware thread.
#include <benchmark/benchmark.h>

#include <kestrel.hpp>
#include <thread>
#include <vector>

#include "stream_bench.h"

namespace {

// 2^28 doubles take 2^31 bytes, 2 GiB, for each iteration.
constexpr size_t kValues = size_t(1) << 28;

// Times one whole fill per iteration, with the thread count taken from the benchmark's argument.
// The fill must not return before its threads have finished writing, or their work would fall
// outside the measured time.
template <class Fill>
void over_threads(benchmark::State &state, Fill fill) {
  double *buffer = bench_doubles(kValues);
  const unsigned threads = unsigned(state.range(0));
  for (auto _ : state) {
    fill(buffer, threads);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kValues));
  state.SetBytesProcessed(state.iterations() * int64_t(kValues * sizeof(double)));
}

void normal(benchmark::State &state) {
  kestrel::engine eng(kestrel::mcg59, 1);
  kestrel::normal_distribution<double> dist;
  over_threads(state, [&](double *out, unsigned t) { dist.parallel_fill(eng, out, kValues, t); });
}
void uniform(benchmark::State &state) {
  kestrel::engine eng(kestrel::mcg59, 1);
  kestrel::uniform_real_distribution<double> dist;
  over_threads(state, [&](double *out, unsigned t) { dist.parallel_fill(eng, out, kValues, t); });
}
// Differs from uniform only in the engine, so the two can be compared directly.
void uniform_mt19937(benchmark::State &state) {
  kestrel::engine eng(kestrel::mt19937, 1);
  kestrel::uniform_real_distribution<double> dist;
  over_threads(state, [&](double *out, unsigned t) { dist.parallel_fill(eng, out, kValues, t); });
}
// Starts and joins its threads anew in every iteration, so their creation is part of the measured
// time.
void store_loop(benchmark::State &state) {
  over_threads(state, [](double *out, unsigned t) {
    std::vector<std::thread> workers;
    const size_t part = kValues / t;
    for (unsigned w = 0; w < t; ++w) {
      // Captures by value because w changes while earlier workers are still running.
      workers.emplace_back([=] {
        double *first = out + w * part;
        // The last worker also takes the remainder: with t = 6 a part is 44739242 values and the
        // last one writes 44739246.
        const size_t count = w + 1 == t ? kValues - w * part : part;
        for (size_t i = 0; i < count; ++i) first[i] = double(i);
      });
    }
    for (std::thread &worker : workers) worker.join();
  });
}

void thread_counts(benchmark::internal::Benchmark *b) {
  const int all = int(std::thread::hardware_concurrency());
  // Only counts below the hardware's are added here, so the full count is not registered twice: 4
  // hardware threads give 1, 2, 4 and 6 give 1, 2, 4, 6.
  for (int t : {1, 2, 4, 8}) if (t < all) b->Arg(t);
  b->Arg(all);
  // Rates have to come from wall-clock time, since the main thread's CPU time leaves out what the
  // workers do.
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(normal)->Name("parallel_fill normal double (mcg59)")->Apply(thread_counts);
BENCHMARK(uniform)->Name("parallel_fill uniform double (mcg59)")->Apply(thread_counts);
BENCHMARK(uniform_mt19937)->Name("parallel_fill uniform double (mt19937)")->Apply(thread_counts);
BENCHMARK(store_loop)->Name("baseline/parallel store loop, double(i)")->Apply(thread_counts);

}  // namespace

BENCHMARK_MAIN();
