// SPDX-License-Identifier: Apache-2.0
// kestrel bench: values per second of every engine and output in every
// variant that runs here, beside the C++ standard library's engines and
// distributions measured in the same run.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <random>
#include <vector>

#include "commands.h"
#include "common.h"

namespace kcli {
namespace {

// Measures throughput for each combination of variant, engine and output, then for a few standard
// library generators, and prints a table or JSON. The command's callback only stores the work in
// an action; run_bench does it when that action is called. It divides the requested time evenly
// among the measurements, passes each one to measure as a closure that makes kValues values, and
// collects Result records from which both formats are printed.
constexpr size_t kValues = 1 << 14;  // 128 KiB of doubles: in the second-level cache

// One measured cell. The three strings are also the key by which the table finds it again, and the
// variant "std" marks the standard library. The rate is in plain values per second; the table
// scales it to millions.
struct Result {
  std::string variant, engine, output;
  double per_second;
};

// Calls fill (which makes kValues values) repeatedly for about `seconds`
// and returns values per second, of the fastest of three rounds.
template <class Fill>
double measure(Fill &&fill, double seconds) {
  using Clock = std::chrono::steady_clock;
  // The fastest round is kept, because interruptions by other work can only make a round slower.
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    uint64_t calls = 0;
    double elapsed = 0;
    do {
      // The clock is read once per 8 fills, or 131072 values, to keep its cost out of the figure.
      // The do loop runs at least one such batch, so a round can overrun a very small time share
      // but cannot end without a measurement.
      for (int i = 0; i < 8; ++i) fill();
      calls += 8;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds / 3);
    best = std::max(best, static_cast<double>(calls * kValues) / elapsed);
  }
  return best;
}

// One kind of output. A raw entry has a null fill, since its function depends on the engine's word
// size, so raw must be tested before fill is called. The void pointer lets fills of different
// element types share one signature.
struct Output {
  const char *name;
  int (*fill)(kestrel_stream, size_t, void *);
  bool raw;
};

const std::vector<Output> &outputs() {
  static const std::vector<Output> list = {
      {"raw", nullptr, true},
      {"uniform i32",
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_uniform_int(s, 0, 1000, n, static_cast<int32_t *>(out));
       },
       false},
      {"uniform f32",
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_uniform_float(s, 0, 1, n, static_cast<float *>(out));
       },
       false},
      {"uniform f64",
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_uniform_double(s, 0, 1, n, static_cast<double *>(out));
       },
       false},
      {"normal f32",
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_normal_float(s, 0, 1, n, static_cast<float *>(out));
       },
       false},
      {"normal f64",
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_normal_double(s, 0, 1, n, static_cast<double *>(out));
       },
       false},
  };
  return list;
}

// Measures a standard engine through the same loop. make returns a callable that takes the engine
// and yields one double, and it is called once, so a distribution inside the callable keeps its
// state between fills.
template <class Engine, class Make>
double measure_standard(Make make, double seconds) {
  Engine engine;
  std::vector<double> out(kValues);
  auto values = make();
  return measure(
      [&] {
        for (double &x : out) x = values(engine);
        // An empty instruction that claims to read the buffer and touch memory, so the compiler
        // cannot drop the stores of values nobody reads.
        asm volatile("" : : "r"(out.data()) : "memory");
      },
      seconds);
}

int run_bench(double seconds, bool json) {
  const std::vector<std::string> variants = supported_variants();
  // The 4 stands for the standard library measurements at the end and must change with their
  // number. With 2 variants, 3 engines and the 6 outputs there are 40 cells, so 10 seconds give
  // 0.25 s to each and about 0.083 s to each of its three rounds.
  const size_t cells =
      variants.size() * engine_kinds().size() * outputs().size() + 4;  // + the peers
  const double each = seconds / static_cast<double>(cells);
  std::vector<Result> results;
  // Elements of 8 bytes make room for the widest output; the 32-bit outputs use the first half of
  // the buffer.
  std::vector<uint64_t> buffer(kValues);
  for (const std::string &variant_name : variants) {
    int variant = KESTREL_VARIANT_AUTO;
    for (const VariantName &v : variant_names())
      if (variant_name == v.name) variant = v.variant;
    for (const EngineKind &kind : engine_kinds()) {
      // One stream serves all outputs of an engine, so each measurement starts from the state that
      // the previous one left.
      Stream stream(kind.kind, 1, variant);
      for (const Output &output : outputs()) {
        const auto fill = [&] {
          int status;
          if (output.raw && kind.raw_bits == 64)
            status = kestrel_stream_fill_u64(stream.get(), kValues, buffer.data());
          else if (output.raw)
            status = kestrel_stream_fill_u32(stream.get(), kValues,
                                             reinterpret_cast<uint32_t *>(buffer.data()));
          else
            status = output.fill(stream.get(), kValues, buffer.data());
          // The exception leaves through measure and run_bench, so one failing fill ends the whole
          // run before any result is printed.
          if (status != STATUS_OK) throw std::runtime_error(kestrel_status_message(status));
        };
        results.push_back({variant_name, kind.name,
                           output.raw ? (kind.raw_bits == 64 ? "raw u64" : "raw u32")
                                      : output.name,
                           measure(fill, each)});
      }
    }
  }
  // Peers: the standard library's engines and distributions, through the same loop.
  results.push_back({"std", "mt19937", "raw u32",
                     measure_standard<std::mt19937>(
                         [] { return [](std::mt19937 &e) { return static_cast<double>(e()); }; },
                         each)});
  results.push_back({"std", "minstd_rand0", "raw u32",
                     measure_standard<std::minstd_rand0>(
                         [] {
                           return [](std::minstd_rand0 &e) { return static_cast<double>(e()); };
                         },
                         each)});
  results.push_back({"std", "mt19937", "uniform f64",
                     measure_standard<std::mt19937>(
                         [] {
                           // The distribution lives in the lambda's own capture, and mutable is
                           // needed because drawing from it is not a const operation.
                           return [d = std::uniform_real_distribution<double>()](
                                      std::mt19937 &e) mutable { return d(e); };
                         },
                         each)});
  results.push_back({"std", "mt19937", "normal f64",
                     measure_standard<std::mt19937>(
                         [] {
                           return [d = std::normal_distribution<double>()](
                                      std::mt19937 &e) mutable { return d(e); };
                         },
                         each)});

  // Other work on the machine lowers every figure: the load says how much.
  double load = -1;
  // If the load cannot be obtained, the variable keeps its -1, which is then printed as the load
  // average.
  getloadavg(&load, 1);
  if (json) {
    std::printf("{\n  \"version\": \"%s\",\n  \"auto\": \"%s\",\n  \"values_per_call\": %zu,\n"
                "  \"load_average\": %.2f,\n  \"threads\": %u,\n  \"results\": [\n",
                kestrel_version(), kestrel_variant_name(kestrel_variant_auto()), kValues, load,
                std::thread::hardware_concurrency());
    for (size_t i = 0; i < results.size(); ++i)
      std::printf("    {\"variant\": \"%s\", \"engine\": \"%s\", \"output\": \"%s\", "
                  "\"values_per_second\": %.4g}%s\n",
                  results[i].variant.c_str(), results[i].engine.c_str(),
                  results[i].output.c_str(), results[i].per_second,
                  i + 1 < results.size() ? "," : "");
    std::printf("  ]\n}\n");
    return 0;
  }
  std::printf("values per second (millions), fills of %zu values; std: the C++ standard "
              "library, one value a call; load average %.2f on %u threads\n",
              kValues, load, std::thread::hardware_concurrency());
  std::printf("%-13s %-12s", "engine", "output");
  std::vector<std::string> columns = variants;
  columns.push_back("std");
  for (const std::string &column : columns) std::printf(" %10s", column.c_str());
  std::printf("\n");
  std::vector<std::pair<std::string, std::string>> rows;
  // Collects the distinct pairs of engine and output in order of first appearance, which a sorted
  // set would lose. A standard library result joins a variant's row when both texts match exactly,
  // and otherwise gets a row of its own.
  for (const Result &result : results) {
    const auto row = std::make_pair(result.engine, result.output);
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  }
  for (const auto &row : rows) {
    std::printf("%-13s %-12s", row.first.c_str(), row.second.c_str());
    for (const std::string &column : columns) {
      const Result *found = nullptr;
      for (const Result &result : results)
        if (result.variant == column && result.engine == row.first && result.output == row.second)
          found = &result;
      // A combination that was not measured prints as ten blanks, so the columns after it stay
      // aligned.
      if (found) std::printf(" %10.0f", found->per_second / 1e6);
      else std::printf(" %10s", "");
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

// Registers the subcommand. The settings are held by a shared pointer because parsing fills them
// in after this function has returned; the callback and the stored action each keep a copy of it.
// action is captured by reference and must outlive the parsing.
void add_bench(CLI::App &app, Action &action) {
  struct Settings {
    double seconds = 10;
    bool json = false;
  };
  auto settings = std::make_shared<Settings>();
  CLI::App *command = app.add_subcommand(
      "bench",
      "Measures values per second for every engine and output in every variant that runs "
      "here, beside the C++ standard library's mt19937, minstd_rand0 and distributions.");
  // The text given to default_str is for the help output; the value used when the option is absent
  // is the initialiser in Settings, so the two must be changed together.
  command->add_option("--seconds", settings->seconds, "About how long the whole run takes")
      ->check(CLI::Range(0.1, 3600.0))
      ->default_str("10");
  command->add_flag("--json", settings->json, "Print the results as JSON");
  command->callback([settings, &action] {
    action = [settings] { return run_bench(settings->seconds, settings->json); };
  });
}

}  // namespace kcli
