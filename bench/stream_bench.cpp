// SPDX-License-Identifier: Apache-2.0
// The stream interface on the variant this executable is compiled for,
// beside the same variant's loop of blocks of 32 over the same buffer, and
// kestrel::engine as a standard bit generator (baselines in
// stream_baselines.cpp).  Buffers of n values: n = 32 (the call's overhead),
// 10^6 (the caches), 2^28 (memory).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <kestrel.hpp>
#include <new>
#include <random>
#include <vector>

#include "bench_variant.h"
#include "stream_bench.h"

namespace {

// Measures bulk fills, loops of 32-value blocks and one-at-a-time generators, all on the variant
// fixed at compile time. The fill and block benchmarks are thin functions that pass a lambda to
// stream_fill or block_loop, which make the generator, time the loop and release it afterwards.
// They share the buffer from bench_doubles and take the value count from the registered argument.
// Generators and distributions are made outside the timed loop, so their set-up is not measured
// and their state runs on between iterations.
template <class Fill>
void stream_fill(benchmark::State &state, Fill fill, int kind = KESTREL_ENGINE_MT19937) {
  const size_t n = size_t(state.range(0));
  double *buffer = bench_doubles(n);
  kestrel_stream stream = kestrel_stream_new(kind, 1, kThisVariant);
  for (auto _ : state) {
    if (fill(stream, n, buffer) != STATUS_OK) state.SkipWithError("fill failed");
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  state.SetBytesProcessed(state.iterations() * int64_t(n * sizeof(double)));
  kestrel_stream_delete(stream);
}

// Fills the buffer block by block, as a caller without the stream interface would. It takes
// ownership of distribution and deletes it at the end, so callers pass a freshly made one and must
// not use it again.
template <class Generate>
void block_loop(benchmark::State &state, kestrel_distribution distribution, Generate generate) {
  const size_t n = size_t(state.range(0));
  double *buffer = bench_doubles(n);
  kestrel_engine engine = V(new_mt19937_engine)(1);
  for (auto _ : state) {
    // Each step writes a whole block, so n must be a multiple of 32 or the last block would run
    // past the end. The registered sizes are: 10^6 is 31250 blocks. Placement new builds the
    // returned block directly at its place in the buffer, and as 32 doubles take 256 bytes, every
    // block starts on a 256-byte boundary of the page-aligned buffer.
    for (size_t i = 0; i < n; i += 32) {
      using Block = decltype(generate(engine, distribution));
      ::new (static_cast<void *>(buffer + i)) Block(generate(engine, distribution));
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  state.SetBytesProcessed(state.iterations() * int64_t(n * sizeof(double)));
  V(delete_engine)(engine);
  V(delete_distribution)(distribution);
}

void fill_normal(benchmark::State &state) {
  stream_fill(state, [](kestrel_stream s, size_t n, double *out) {
    return kestrel_stream_fill_normal_double(s, 0.0, 1.0, n, out);
  });
}
void fill_uniform(benchmark::State &state) {
  stream_fill(state, [](kestrel_stream s, size_t n, double *out) {
    return kestrel_stream_fill_uniform_double(s, 0.0, 1.0, n, out);
  });
}
void fill_uniform_mcg59(benchmark::State &state) {
  stream_fill(
      state,
      [](kestrel_stream s, size_t n, double *out) {
        return kestrel_stream_fill_uniform_double(s, 0.0, 1.0, n, out);
      },
      KESTREL_ENGINE_MCG59);
}
void blocks_normal(benchmark::State &state) {
  block_loop(state, V(new_normal_distribution_double)(0.0, 1.0),
             [](kestrel_engine e, kestrel_distribution d) { return V(generate32_double)(e, d); });
}
void blocks_uniform(benchmark::State &state) {
  block_loop(state, V(new_uniform_distribution_double)(0.0, 1.0),
             [](kestrel_engine e, kestrel_distribution d) { return V(generate32_double)(e, d); });
}
// The largest size, 2^28 doubles, needs a buffer of 2 GiB. The macro holds the chained calls, so
// that fills and block loops are registered with equal sizes and can be compared row by row.
#define KESTREL_STREAM_SIZES ->Arg(32)->Arg(1000000)->Arg(1 << 28)->UseRealTime()
BENCHMARK(fill_normal)->Name(VARIANT "/stream/fill_normal_double") KESTREL_STREAM_SIZES;
BENCHMARK(blocks_normal)->Name(VARIANT "/blocks/generate32_double normal") KESTREL_STREAM_SIZES;
BENCHMARK(fill_uniform)->Name(VARIANT "/stream/fill_uniform_double") KESTREL_STREAM_SIZES;
BENCHMARK(blocks_uniform)->Name(VARIANT "/blocks/generate32_double uniform") KESTREL_STREAM_SIZES;
BENCHMARK(fill_uniform_mcg59)->Name(VARIANT "/stream/fill_uniform_double (mcg59)") KESTREL_STREAM_SIZES;

// philox4x32_10 beside mt19937: raw words and normal doubles.
void fill_u32_of(benchmark::State &state, int kind) {
  stream_fill(
      state,
      [](kestrel_stream s, size_t n, double *out) {
        // The n words are half as wide as the doubles the buffer was sized for, so they occupy its
        // first half: 4 MB of 8 MB at n = 10^6.
        return kestrel_stream_fill_u32(s, n, reinterpret_cast<uint32_t *>(out));
      },
      kind);
}
void fill_normal_of(benchmark::State &state, int kind) {
  stream_fill(
      state,
      [](kestrel_stream s, size_t n, double *out) {
        return kestrel_stream_fill_normal_double(s, 0.0, 1.0, n, out);
      },
      kind);
}
// The capture binds the engine kind as an extra argument, so one function serves several engines.
// The explicit Name replaces the generated one.
BENCHMARK_CAPTURE(fill_u32_of, philox, KESTREL_ENGINE_PHILOX4X32_10)
    ->Name(VARIANT "/stream/fill_u32 (philox4x32_10)")->Arg(1000000)->UseRealTime();
BENCHMARK_CAPTURE(fill_u32_of, mt19937, KESTREL_ENGINE_MT19937)
    ->Name(VARIANT "/stream/fill_u32 (mt19937)")->Arg(1000000)->UseRealTime();
BENCHMARK_CAPTURE(fill_normal_of, philox, KESTREL_ENGINE_PHILOX4X32_10)
    ->Name(VARIANT "/stream/fill_normal_double (philox4x32_10)")->Arg(1000000)->UseRealTime();

// One block call against a fill of its 32 values.
void one_block(benchmark::State &state) {
  kestrel_engine engine = V(new_mt19937_engine)(1);
  kestrel_distribution normal = V(new_normal_distribution_double)(0.0, 1.0);
  // The block is not stored in a buffer; DoNotOptimize only forces the result to be produced. Each
  // iteration makes 32 values, hence the factor in the item count below.
  for (auto _ : state) benchmark::DoNotOptimize(V(generate32_double)(engine, normal));
  state.SetItemsProcessed(state.iterations() * 32);
  V(delete_engine)(engine);
  V(delete_distribution)(normal);
}
BENCHMARK(one_block)->Name(VARIANT "/blocks/one generate32_double normal, in registers");

// kestrel::engine one word at a time, as the standard library's
// algorithms use a bit generator.
void engine_words(benchmark::State &state) {
  kestrel::engine eng(kestrel::mt19937, 5489, kestrel::variant(kThisVariant));
  fill_words(state, [&eng] { return eng(); });
}
BENCHMARK(engine_words)->Name(VARIANT "/kestrel::engine(mt19937)()");

void std_normal_fed_by_engine(benchmark::State &state) {
  kestrel::engine eng(kestrel::mt19937, 5489, kestrel::variant(kThisVariant));
  // Declared outside the lambda, so that a value the distribution keeps for its next call is used
  // and not thrown away.
  std::normal_distribution<double> normal;
  fill_normals(state, [&] { return normal(eng); });
}
BENCHMARK(std_normal_fed_by_engine)
    ->Name(VARIANT "/std::normal_distribution<double>(kestrel::engine(mt19937))");

// Dice one at a time: the distribution's batch of the stream's bounded fill.
void dice_from_engine(benchmark::State &state) {
  kestrel::mt19937_engine eng(5489u, kestrel::variant(kThisVariant));
  // The distribution must persist across calls too: a new one for each value would discard the
  // rest of its batch.
  kestrel::uniform_int_distribution<int> die(1, 6);
  fill_words(state, [&] { return die(eng); });
}
BENCHMARK(dice_from_engine)
    ->Name(VARIANT "/kestrel::uniform_int_distribution<int>(1, 6)(kestrel::mt19937_engine)");

}  // namespace

namespace {

// Whether non-temporal stores would help a fill larger than the caches: the
// same values made in a cache-resident buffer and streamed past the caches.
void fill_normal_streamed_past_caches(benchmark::State &state) {
  const size_t n = size_t(state.range(0));
  double *buffer = bench_doubles(n);
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, kThisVariant);
  // The scratch space is 4096 doubles, or 32 KiB, and is reused for every chunk so that it stays
  // in cache while the destination is written.
  alignas(64) static double scratch[4096];
  for (auto _ : state) {
    for (size_t done = 0; done < n; done += 4096) {
      // The last chunk may be short: 10^6 values are 244 full chunks and one of 576. At 2^28 every
      // chunk is full.
      const size_t count = n - done < 4096 ? n - done : 4096;
      kestrel_stream_fill_normal_double(stream, 0.0, 1.0, count, scratch);
      // This is a Clang builtin. It writes each value with a hint to bypass the caches, so the
      // destination's lines need not be brought in first.
      for (size_t i = 0; i < count; ++i) __builtin_nontemporal_store(scratch[i], buffer + done + i);
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  state.SetBytesProcessed(state.iterations() * int64_t(n * sizeof(double)));
  kestrel_stream_delete(stream);
}
BENCHMARK(fill_normal_streamed_past_caches)
    ->Name(VARIANT "/stream/fill_normal_double, non-temporal copy")
    ->Arg(1000000)->Arg(1 << 28)->UseRealTime();

}  // namespace
