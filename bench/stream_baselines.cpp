// SPDX-License-Identifier: Apache-2.0
// Baselines of the stream benchmarks, built as a user would build them for
// speed (-O3 -march=native): Boost's ziggurat normal on Boost's mt19937 and
// dSFMT's bulk fill over the same buffers of n values, a plain store loop
// writing the same bytes (the memory's limit), and std::mt19937 one word at
// a time, inlined.
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <random>

#define DSFMT_MEXP 19937
#define HAVE_SSE2 1  // as Debian builds the library
extern "C" {
#include <dSFMT.h>
}

#include "stream_bench.h"

namespace {

template <class Fill>
void over_buffer(benchmark::State &state, Fill fill) {
  const size_t n = size_t(state.range(0));
  double *buffer = bench_doubles(n);
  for (auto _ : state) {
    fill(buffer, n);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  state.SetBytesProcessed(state.iterations() * int64_t(n * sizeof(double)));
}

void boost_ziggurat(benchmark::State &state) {
  boost::random::mt19937 engine(1);
  boost::random::normal_distribution<double> normal;
  over_buffer(state, [&](double *out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = normal(engine);
  });
}
void dsfmt(benchmark::State &state) {
  static dsfmt_t generator;
  dsfmt_init_gen_rand(&generator, 1);
  over_buffer(state, [](double *out, size_t n) {
    dsfmt_fill_array_close_open(&generator, out, int(n));
  });
}
void store_loop(benchmark::State &state) {
  over_buffer(state, [](double *out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = double(i);
  });
}
#define KESTREL_BASELINE_SIZES ->Arg(1000000)->Arg(1 << 28)->UseRealTime()
BENCHMARK(boost_ziggurat)->Name("baseline/boost::normal_distribution<double>(boost mt19937)")
    KESTREL_BASELINE_SIZES;
BENCHMARK(dsfmt)->Name("baseline/dSFMT fill_array_close_open") KESTREL_BASELINE_SIZES;
BENCHMARK(store_loop)->Name("baseline/store loop, double(i)") KESTREL_BASELINE_SIZES;

void std_mt19937_words(benchmark::State &state) {
  std::mt19937 engine(5489);
  fill_words(state, [&engine] { return engine(); });
}
BENCHMARK(std_mt19937_words)->Name("baseline/std::mt19937()");

void std_normal_fed_by_std(benchmark::State &state) {
  std::mt19937 engine(5489);
  std::normal_distribution<double> normal;
  fill_normals(state, [&] { return normal(engine); });
}
BENCHMARK(std_normal_fed_by_std)->Name("baseline/std::normal_distribution<double>(std::mt19937)");

void std_dice(benchmark::State &state) {
  std::mt19937 engine(5489);
  std::uniform_int_distribution<int> die(1, 6);
  fill_words(state, [&] { return die(engine); });
}
BENCHMARK(std_dice)->Name("baseline/std::uniform_int_distribution<int>(1, 6)(std::mt19937)");

}  // namespace
