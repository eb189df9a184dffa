// SPDX-License-Identifier: Apache-2.0
// Canonical and bounded fills beside the raw fills they stand on, at
// n = 10^6 values (the caches): "raw, k words" fills the raw values that n
// canonical or bounded values read (k per value, without rejections).
#include <benchmark/benchmark.h>

#include <kestrel_stream.h>

#include <string>

#include "bench_variant.h"
#include "stream_bench.h"

namespace {

// Each row is a Google Benchmark that refills one shared buffer from a single stream, and the rows
// differ in engine, fill function and count. The small wrappers give the library calls one
// signature, so that add can take the element type from the function pointer and hand everything
// to ranges_fill. Registration happens while the file's constants are initialised, so the rows
// exist before main runs.
constexpr size_t kValues = 1000000;

template <class T, class Fill>
void ranges_fill(benchmark::State &state, int kind, size_t raw_per_value, Fill fill) {
  // The buffer holds 2 * 10^6 doubles, or 16 MB, which is just what the largest row writes: two
  // uint64_t for each of 10^6 values. A row with more raw values per value, or a wider T, needs a
  // larger buffer.
  T *buffer = reinterpret_cast<T *>(bench_doubles(2 * kValues));
  const uint32_t seed = 1;
  kestrel_stream stream = kestrel_stream_new_seeded(kind, &seed, 1, kThisVariant);
  for (auto _ : state) {
    if (fill(stream, kValues * raw_per_value, buffer) != STATUS_OK)
      state.SkipWithError("fill failed");
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  // Items are values, not raw words, so a row of 2 words per value still counts 10^6 per iteration
  // and its time compares directly with a canonical or bounded row.
  state.SetItemsProcessed(state.iterations() * int64_t(kValues));
  kestrel_stream_delete(stream);
}

int raw32(kestrel_stream s, size_t n, uint32_t *out) { return kestrel_stream_fill_u32(s, n, out); }
int raw64(kestrel_stream s, size_t n, uint64_t *out) { return kestrel_stream_fill_u64(s, n, out); }
int canonical_double(kestrel_stream s, size_t n, double *out) {
  return kestrel_stream_fill_canonical_double(s, n, out);
}
int canonical_float(kestrel_stream s, size_t n, float *out) {
  return kestrel_stream_fill_canonical_float(s, n, out);
}
int dice(kestrel_stream s, size_t n, int64_t *out) {
  return kestrel_stream_fill_bounded_int64(s, 0, 999, n, out);
}
int dice32(kestrel_stream s, size_t n, int32_t *out) {
  return kestrel_stream_fill_bounded_int32(s, 1, 6, n, out);
}
// The upper bound 2^40 does not fit in 32 bits, unlike the bound of 999 in dice, though both use
// the int64 fill.
int wide(kestrel_stream s, size_t n, int64_t *out) {
  return kestrel_stream_fill_bounded_int64(s, 0, int64_t(1) << 40, n, out);
}

template <class T>
void add(const char *name, int kind, size_t raw_per_value,
         int (*fill)(kestrel_stream, size_t, T *)) {
  benchmark::RegisterBenchmark((std::string(VARIANT "/ranges/") + name).c_str(),
                               [=](benchmark::State &state) {
                                 // The captures are copies, because this lambda runs long after
                                 // add has returned.
                                 ranges_fill<T>(state, kind, raw_per_value, fill);
                               })
      ->UseRealTime();
}

const bool registered = [] {
  add("mt19937 raw, 1 word", KESTREL_ENGINE_MT19937, 1, raw32);
  add("mt19937 raw, 2 words", KESTREL_ENGINE_MT19937, 2, raw32);
  add("mt19937 canonical double", KESTREL_ENGINE_MT19937, 1, canonical_double);
  add("mt19937 canonical float", KESTREL_ENGINE_MT19937, 1, canonical_float);
  add("mt19937 bounded int64 [0, 999]", KESTREL_ENGINE_MT19937, 1, dice);
  add("mt19937 bounded int32 [1, 6]", KESTREL_ENGINE_MT19937, 1, dice32);
  add("mt19937 bounded int64 [0, 2^40]", KESTREL_ENGINE_MT19937, 1, wide);
  add("mcg59 raw, 1 value", KESTREL_ENGINE_MCG59, 1, raw64);
  add("mcg59 raw, 2 values", KESTREL_ENGINE_MCG59, 2, raw64);
  add("mcg59 canonical double", KESTREL_ENGINE_MCG59, 1, canonical_double);
  add("mcg59 bounded int64 [0, 999]", KESTREL_ENGINE_MCG59, 1, dice);
  add("mcg31m1 raw, 1 value", KESTREL_ENGINE_MCG31M1, 1, raw32);
  add("mcg31m1 raw, 2 values", KESTREL_ENGINE_MCG31M1, 2, raw32);
  add("mcg31m1 canonical double", KESTREL_ENGINE_MCG31M1, 1, canonical_double);
  add("mcg31m1 canonical float", KESTREL_ENGINE_MCG31M1, 1, canonical_float);
  add("mcg31m1 bounded int64 [0, 999]", KESTREL_ENGINE_MCG31M1, 1, dice);
  return true;
}();

}  // namespace
