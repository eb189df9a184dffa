// SPDX-License-Identifier: Apache-2.0
// Baselines for the distributions, filling the same buffer in the same run:
// the standard library's, Boost's (normal is a ziggurat), GSL's ziggurat and
// dSFMT's bulk fill of uniform doubles.
#include <benchmark/benchmark.h>
#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/uniform_01.hpp>
#include <random>

// Both macros have to stand before the include: dSFMT.h reads them to lay out dsfmt_t, and values
// unlike those of the library's build would make the two sides disagree on the state.
#define DSFMT_MEXP 19937
#define HAVE_SSE2 1  // as Debian builds the library
extern "C" {
#include <dSFMT.h>
}

#include "bench_buffer.h"

// Calls next once per value, 4096 times an iteration. The callers' lambdas hold references to
// their engine and distribution, so the random sequence continues from one iteration to the next
// instead of restarting.
template <class T, class Next>
static void fill(benchmark::State &state, Next next) {
  BenchBuffer<T> buffers;
  for (auto _ : state) {
    T *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; ++i) buffer[i] = next();
    // Lets the buffer's address escape, and the clobber then counts as a read of its memory;
    // without the pair the compiler could drop the stores.
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}

static void std_normal_double(benchmark::State &state) {
  std::mt19937 engine(1);
  // Kept outside the lambda so that a value the distribution saves in one call is still there for
  // the next.
  std::normal_distribution<double> normal;
  fill<double>(state, [&] { return normal(engine); });
}
BENCHMARK(std_normal_double)->Name("baseline/std::normal_distribution<double>(mt19937)");

static void boost_normal_double(benchmark::State &state) {
  boost::random::mt19937 engine(1);
  boost::random::normal_distribution<double> normal;
  fill<double>(state, [&] { return normal(engine); });
}
BENCHMARK(boost_normal_double)->Name("baseline/boost::normal_distribution<double>(mt19937)");

static void boost_normal_float(benchmark::State &state) {
  boost::random::mt19937 engine(1);
  boost::random::normal_distribution<float> normal;
  fill<float>(state, [&] { return normal(engine); });
}
BENCHMARK(boost_normal_float)->Name("baseline/boost::normal_distribution<float>(mt19937)");

static void gsl_ziggurat(benchmark::State &state) {
  // gsl_rng_alloc seeds from gsl_rng_default_seed, not with the 1 the other engines here are
  // given. The generator is heap-allocated, so it is freed only after fill has returned.
  gsl_rng *engine = gsl_rng_alloc(gsl_rng_mt19937);
  fill<double>(state, [&] { return gsl_ran_gaussian_ziggurat(engine, 1.0); });
  gsl_rng_free(engine);
}
BENCHMARK(gsl_ziggurat)->Name("baseline/gsl_ran_gaussian_ziggurat(mt19937)");

static void std_uniform_double(benchmark::State &state) {
  std::mt19937 engine(1);
  std::uniform_real_distribution<double> uniform;
  fill<double>(state, [&] { return uniform(engine); });
}
BENCHMARK(std_uniform_double)->Name("baseline/std::uniform_real_distribution<double>(mt19937)");

static void boost_uniform_01(benchmark::State &state) {
  boost::random::mt19937 engine(1);
  boost::random::uniform_01<double> uniform;
  fill<double>(state, [&] { return uniform(engine); });
}
BENCHMARK(boost_uniform_01)->Name("baseline/boost::uniform_01<double>(mt19937)");

static void dsfmt_fill(benchmark::State &state) {
  dsfmt_t dsfmt;
  dsfmt_init_gen_rand(&dsfmt, 1);
  BenchBuffer<double> buffers;
  for (auto _ : state) {
    double *buffer = buffers.next();
    // One call fills the whole buffer, which is why this does not go through fill. dSFMT wants an
    // even count of at least 382 for this exponent and, with SSE2, a 16-byte aligned array; 4096
    // values at multiples of 256 bytes in a page-aligned arena meet all three.
    dsfmt_fill_array_close_open(&dsfmt, buffer, kBenchValues);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
}
BENCHMARK(dsfmt_fill)->Name("baseline/dSFMT fill_array_close_open");
