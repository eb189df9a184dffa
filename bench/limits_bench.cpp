// SPDX-License-Identifier: Apache-2.0
// Every stream fill beside the limits of the machine, in one run: for n =
// 10^3, 10^6 and 2^27 values, each kind's fills on every variant this
// processor runs, and loops that only write the same bytes: ordinary stores,
// non-temporal stores and glibc's memset.  Fills of 2^27 values store past
// the caches (they exceed the last-level cache); "in cache-sized parts" is
// the same fill made by calls below that size, which store ordinarily, so
// the two show what the streaming stores gain.
//
//   build-bench/bench/kestrel_bench_limits --benchmark_format=json > limits.json
//   tools/figures.py limits limits.json docs/figures/limits.png
#include <benchmark/benchmark.h>
#include <kestrel_stream.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kSizes[] = {1000, 1000000, size_t(1) << 27};
// The parts of the "in cache-sized parts" fills: 4 MiB.
constexpr size_t kPartBytes = size_t(4) << 20;

// One buffer for the whole run, its pages touched before any benchmark.
unsigned char *buffer(size_t bytes) {
  static unsigned char *memory = nullptr;
  static size_t size = 0;
  if (bytes > size) {
    free(memory);
    size = (bytes + 4095) / 4096 * 4096;
    memory = static_cast<unsigned char *>(aligned_alloc(4096, size));
    memset(memory, 0, size);
  }
  return memory;
}

struct FillKind {
  const char *name;
  size_t bytes;  // per value
  int (*fill)(kestrel_stream, size_t, void *);
};
const FillKind kFills[] = {
    {"raw u32", 4,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_u32(s, n, static_cast<uint32_t *>(out));
     }},
    {"raw u64", 8,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_u64(s, n, static_cast<uint64_t *>(out));
     }},
    {"uniform int", 4,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_uniform_int(s, 0, 1000, n, static_cast<int32_t *>(out));
     }},
    {"uniform float", 4,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_uniform_float(s, 0.0f, 1.0f, n, static_cast<float *>(out));
     }},
    {"uniform double", 8,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_uniform_double(s, 0.0, 1.0, n, static_cast<double *>(out));
     }},
    {"normal float", 4,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_normal_float(s, 0.0f, 1.0f, n, static_cast<float *>(out));
     }},
    {"normal double", 8,
     [](kestrel_stream s, size_t n, void *out) {
       return kestrel_stream_fill_normal_double(s, 0.0, 1.0, n, static_cast<double *>(out));
     }},
};

#define KESTREL_KIND_NAME_(NAME, name, number, raw_bits, seed_bits) #name,
const char *const kKindNames[] = {KESTREL_ENGINE_KINDS(KESTREL_KIND_NAME_)};
#undef KESTREL_KIND_NAME_
static_assert(sizeof kKindNames / sizeof kKindNames[0] == KESTREL_ENGINE_KIND_COUNT, "every kind");

void counters(benchmark::State &state, size_t n, size_t bytes) {
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  state.SetBytesProcessed(state.iterations() * int64_t(n * bytes));
}

void fill(benchmark::State &state, int kind, int variant, const FillKind &what, size_t n,
          bool in_parts) {
  unsigned char *out = buffer(n * what.bytes);
  kestrel_stream s = kestrel_stream_new(kind, 1, variant);
  const size_t part = in_parts ? kPartBytes / what.bytes : n;
  for (auto _ : state) {
    for (size_t done = 0; done < n; done += part) {
      const size_t count = n - done < part ? n - done : part;
      if (what.fill(s, count, out + done * what.bytes) != STATUS_OK) state.SkipWithError("fill");
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  counters(state, n, what.bytes);
  kestrel_stream_delete(s);
}

typedef uint64_t Vector32 __attribute__((vector_size(32)));

// n values of `bytes` bytes written by ordinary or non-temporal 32-byte
// stores, or by memset.
void store_loop(benchmark::State &state, size_t n, size_t bytes, int how) {
  unsigned char *out = buffer(n * bytes);
  const size_t total = n * bytes, vectors = total / 32;
  Vector32 value = {1, 2, 3, 4};
  for (auto _ : state) {
    if (how == 0) {
      Vector32 *v = reinterpret_cast<Vector32 *>(out);
      for (size_t i = 0; i < vectors; ++i) v[i] = value + Vector32{i, i, i, i};
    } else if (how == 1) {
      Vector32 *v = reinterpret_cast<Vector32 *>(out);
      for (size_t i = 0; i < vectors; ++i) __builtin_nontemporal_store(value + Vector32{i, i, i, i}, v + i);
      __builtin_ia32_sfence();
    } else {
      memset(out, int(state.iterations() & 0x7F), total);
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  counters(state, n, bytes);
}

// mt19937's skips and jumps, which parallel fills and spawned streams wait
// on: a skip of `count` values, or a jump of `count` x 2^128.
void mt19937_move(benchmark::State &state, uint64_t count, bool jump) {
  kestrel_stream s = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, KESTREL_VARIANT_AUTO);
  for (auto _ : state) {
    const int status = jump ? kestrel_stream_jump(s, count) : kestrel_stream_skip_ahead(s, count);
    if (status != STATUS_OK) state.SkipWithError("move");
  }
  kestrel_stream_delete(s);
}

std::string size_name(size_t n) {
  return n == 1000 ? "1e3" : n == 1000000 ? "1e6" : "2^27";
}

void register_all() {
  struct Move {
    const char *name;
    uint64_t count;
    bool jump;
  };
  for (const Move &m : {Move{"skip_ahead 2^20", uint64_t(1) << 20, false},
                        Move{"skip_ahead 2^26", uint64_t(1) << 26, false},
                        Move{"skip_ahead 2^64 - 1", ~uint64_t(0), false},
                        Move{"jump 1", 1, true}, Move{"jump 2^64 - 1", ~uint64_t(0), true}}) {
    const std::string name = std::string("mt19937/") + m.name;
    benchmark::RegisterBenchmark(name.c_str(), mt19937_move, m.count, m.jump)
        ->Unit(benchmark::kMillisecond);
  }
  const int variants[] = {KESTREL_VARIANT_SSE2, KESTREL_VARIANT_ARCHAVX2, KESTREL_VARIANT_ARCHAVX512};
  for (size_t n : kSizes) {
    const bool large = n > 1000000;
    auto settings = [large](benchmark::internal::Benchmark *b) {
      b->UseRealTime();
      if (large) b->Iterations(2)->Unit(benchmark::kMillisecond);
    };
    for (size_t bytes : {size_t(4), size_t(8)}) {
      const char *hows[] = {"ordinary store loop", "non-temporal store loop", "memset"};
      for (int how = 0; how < 3; ++how) {
        const std::string name = std::string("limit/") + hows[how] + "/" + std::to_string(bytes) +
                                 "-byte values/" + size_name(n);
        settings(benchmark::RegisterBenchmark(name.c_str(), store_loop, n, bytes, how));
      }
    }
    for (int variant : variants) {
      if (!kestrel_variant_supported(variant)) continue;
      for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
        for (const FillKind &what : kFills) {
          const bool raw = what.name[0] == 'r';
          if (raw && (what.bytes == 8) != (kind == KESTREL_ENGINE_MCG59)) continue;
          for (bool in_parts : {false, true}) {
            if (in_parts && !large) continue;
            const std::string name = std::string("fill/") + kestrel_variant_name(variant) + "/" +
                                     kKindNames[kind] + "/" + what.name +
                                     (in_parts ? " in cache-sized parts/" : "/") + size_name(n);
            settings(benchmark::RegisterBenchmark(name.c_str(), fill, kind, variant, what, n,
                                                  in_parts));
          }
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
