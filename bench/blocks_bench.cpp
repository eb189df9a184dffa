// SPDX-License-Identifier: Apache-2.0
// Values per second of the uint blocks of every size, for the variant this
// executable is compiled for, beside the baselines of baselines.cpp.
#include <benchmark/benchmark.h>
#include <string.h>

#include "bench_buffer.h"
#include "bench_variant.h"

// The engine, seeded with 1, is made once outside the timed loop, and its state runs on across
// iterations. Each iteration takes kBenchValues / N blocks, 128 of them for N = 32; N has to
// divide 4096, or the last copy would go past the buffer's values.
template <int N, class Generate>
static void fill_with_blocks(benchmark::State &state, kestrel_engine (*make)(uint32_t),
                             Generate generate) {
  kestrel_engine engine = make(1);
  BenchBuffer<uint32_t> buffers;
  for (auto _ : state) {
    uint32_t *buffer = buffers.next();
    for (int i = 0; i < kBenchValues; i += N) {
      const auto block = generate(engine);
      // Copies exactly N values, so a block type wider than that does not spill into the values
      // after it.
      memcpy(buffer + i, &block, N * sizeof(uint32_t));
    }
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBenchValues);
  V(delete_engine)(engine);
}

static kestrel_engine new_rand0(uint32_t seed) { return V(new_rand0_engine)(seed); }

// With n = 8 on sse2 this defines uint_block_8, which calls kestrel_sse2_generate8_uint and is
// reported as sse2/rand0/generate8_uint.
#define KESTREL_UINT_BENCH(n)                                                         \
  static void uint_block_##n(benchmark::State &state) {                               \
    fill_with_blocks<n>(state, new_rand0,                                             \
                        [](kestrel_engine e) { return V(generate##n##_uint)(e); });   \
  }                                                                                   \
  BENCHMARK(uint_block_##n)->Name(VARIANT "/rand0/generate" #n "_uint");
KESTREL_UINT_BENCH(1)
KESTREL_UINT_BENCH(2)
KESTREL_UINT_BENCH(4)
KESTREL_UINT_BENCH(8)
KESTREL_UINT_BENCH(16)
KESTREL_UINT_BENCH(32)

static void single_uint(benchmark::State &state) {
  // One value per call, so an iteration makes 4096 calls, as the block size of 1 does.
  fill_with_blocks<1>(state, new_rand0, [](kestrel_engine e) { return V(generate_uint)(e); });
}
BENCHMARK(single_uint)->Name(VARIANT "/rand0/generate_uint");
