// SPDX-License-Identifier: Apache-2.0
// normal_tails: counts a stream's standard normal values beyond 3, 4, 5 and
// 6 sigma on each side against the exact expectation, finds its extreme
// values and the raw values they came from, counts values on the float
// kernel's edge (|x| within 0.01 of 1.2546 from a raw value whose uniform
// lies within 10^-6 of 0 or 1), and writes a histogram of all values.
//
//   normal_tails ENGINE VARIANT f32|f64 COUNT THREADS SEED HISTOGRAM.csv
//
// The stream is split into THREADS consecutive parts (skip-ahead), each
// drawn twice: raw values from a copy, normal values from the stream.
// Built with the tool: build/cli/kestrel-normal-tails.
#include <kestrel_stream.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBins = 360;  // 0.05 sigma wide, from -9 to 9
constexpr double kLow = -9, kWidth = 0.05;
constexpr int kSigmas[] = {3, 4, 5, 6};

// Each worker fills a Tally of its own, so add needs no lock; the main thread merges them after
// the joins.
struct Tally {
  // The sigma counts are cumulative: 4.5 adds to above[0] and above[1].
  uint64_t above[4] = {}, below[4] = {}, edge_low = 0, edge_high = 0;
  double min = 0, max = 0;
  uint64_t raw_of_min = 0, raw_of_max = 0;
  // An empty range is {UINT64_MAX, 0}, which std::min and std::max replace with the first raw
  // value, and which changes nothing when merged.
  uint64_t edge_raw_low[2] = {UINT64_MAX, 0}, edge_raw_high[2] = {UINT64_MAX, 0};
  std::vector<uint64_t> bins = std::vector<uint64_t>(kBins + 2);  // + below and above

  void add(double x, uint64_t raw, double u) {
    for (int k = 0; k < 4; ++k) {
      above[k] += x > kSigmas[k];
      below[k] += x < -kSigmas[k];
    }
    // The strict comparison keeps the raw value of the first occurrence when an extreme repeats.
    if (x < min) min = x, raw_of_min = raw;
    if (x > max) max = x, raw_of_max = raw;
    // floor rather than truncation sends -9.01 to -1, hence to the underflow slot, not to bin 0.
    // The range tests run on the double, before the conversion to int. For example 0.12 gives 182
    // and lands in bins[183], the row from 0.10 to 0.15.
    const double at = std::floor((x - kLow) / kWidth);
    bins[at < 0 ? 0 : at >= kBins ? kBins + 1 : static_cast<int>(at) + 1]++;
    if (std::fabs(std::fabs(x) - 1.2546) < 0.01 && (u < 1e-6 || u > 1 - 1e-6)) {
      // The side is chosen by the uniform u, not by the sign of x.
      uint64_t *range = u < 0.5 ? edge_raw_low : edge_raw_high;
      (u < 0.5 ? edge_low : edge_high)++;
      range[0] = std::min(range[0], raw);
      range[1] = std::max(range[1], raw);
    }
  }
  // Merging the parts in stream order keeps the rule of add: on equal extremes the earlier part's
  // raw value stays.
  void merge(const Tally &o) {
    for (int k = 0; k < 4; ++k) above[k] += o.above[k], below[k] += o.below[k];
    edge_low += o.edge_low, edge_high += o.edge_high;
    if (o.min < min) min = o.min, raw_of_min = o.raw_of_min;
    if (o.max > max) max = o.max, raw_of_max = o.raw_of_max;
    for (int i = 0; i < 2; ++i) {
      edge_raw_low[0] = std::min(edge_raw_low[0], o.edge_raw_low[0]);
      edge_raw_low[1] = std::max(edge_raw_low[1], o.edge_raw_low[1]);
      edge_raw_high[0] = std::min(edge_raw_high[0], o.edge_raw_high[0]);
      edge_raw_high[1] = std::max(edge_raw_high[1], o.edge_raw_high[1]);
    }
    for (int i = 0; i < kBins + 2; ++i) bins[i] += o.bins[i];
  }
};

// The macro expands to one comparison per engine kind; an unknown name gives -1, which main
// rejects.
int kind_of(const char *name) {
#define NT_KIND_(NAME, n, number, raw_bits, seed_bits) \
  if (std::strcmp(name, #n) == 0) return KESTREL_ENGINE_##NAME;
  KESTREL_ENGINE_KINDS(NT_KIND_)
#undef NT_KIND_
  return -1;
}

int variant_of(const char *name) {
  for (int v = KESTREL_VARIANT_AUTO; v <= KESTREL_VARIANT_ARCHAVX512; ++v)
    if (kestrel_variant_name(v) && std::strcmp(name, kestrel_variant_name(v)) == 0) return v;
  return -1;
}

// Workers call this too: a failure there ends the whole process with status 1, so threads pass no
// error back.
void check(int status, const char *what) {
  if (status != STATUS_OK) {
    std::fprintf(stderr, "normal_tails: %s: %s\n", what, kestrel_status_message(status));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: normal_tails ENGINE VARIANT f32|f64 COUNT THREADS SEED HISTOGRAM.csv\n");
    return 2;
  }
  const int kind = kind_of(argv[1]), variant = variant_of(argv[2]);
  const bool single = std::strcmp(argv[3], "f32") == 0;
  const uint64_t count = std::strtoull(argv[4], nullptr, 10);
  const int threads = std::atoi(argv[5]);
  const uint64_t seed = std::strtoull(argv[6], nullptr, 10);
  if (kind < 0 || variant < 0 || threads < 1) {
    std::fprintf(stderr, "normal_tails: unknown engine or variant, or no threads\n");
    return 2;
  }
  // This engine's raw values are read through the 64-bit fill, the others through the 32-bit one.
  const bool wide = kind == KESTREL_ENGINE_MCG59;
  // The engine's uniform scale, to tell which end a raw value lies at.
  const double scale = wide ? 0x1p-59 : kind == KESTREL_ENGINE_MT19937 ? 0x1p-32 : 0x1.00000002p-31;
  // Sized before any thread starts, so the elements do not move while workers hold references to
  // the vector.
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop goes on changing it while the worker runs.
    workers.emplace_back([&, t] {
      // The first count % threads parts take one value more. For 10 values and 3 threads the parts
      // are 4, 3 and 3 and begin at 0, 4 and 7.
      const uint64_t begin = count / threads * t + std::min<uint64_t>(t, count % threads);
      const uint64_t part = count / threads + (static_cast<uint64_t>(t) < count % threads);
      kestrel_stream normals = kestrel_stream_new(kind, seed, variant);
      if (normals == nullptr) check(kestrel_stream_get_status(), "stream");
      check(kestrel_stream_skip_ahead(normals, begin), "skip");
      // The copy must follow the skip, so that both streams stand at the start of this part.
      // Pairing raw[i] with x[i] rests on a normal value using up exactly one raw value.
      kestrel_stream raws = kestrel_stream_copy(normals);
      constexpr size_t kChunk = 1 << 16;
      std::vector<uint64_t> raw(kChunk);
      std::vector<uint32_t> raw32(kChunk);
      std::vector<double> x(kChunk);
      std::vector<float> xf(kChunk);
      for (uint64_t done = 0; done < part;) {
        // Work goes in chunks to bound memory, the last one shorter: a part of 100000 takes 65536,
        // then 34464.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, part - done));
        if (wide) check(kestrel_stream_fill_u64(raws, n, raw.data()), "raw");
        else {
          check(kestrel_stream_fill_u32(raws, n, raw32.data()), "raw");
          std::copy(raw32.begin(), raw32.begin() + n, raw.begin());
        }
        if (single) {
          // Widening float to double is exact, so one Tally serves both precisions.
          check(kestrel_stream_fill_normal_float(normals, 0, 1, n, xf.data()), "normal");
          std::copy(xf.begin(), xf.begin() + n, x.begin());
        } else {
          check(kestrel_stream_fill_normal_double(normals, 0, 1, n, x.data()), "normal");
        }
        // The scale maps a raw value to the unit interval; with 2^-59, a raw 2^58 becomes 0.5.
        for (size_t i = 0; i < n; ++i) tallies[t].add(x[i], raw[i], static_cast<double>(raw[i]) * scale);
        done += n;
      }
      kestrel_stream_delete(raws);
      kestrel_stream_delete(normals);
    });
  }
  // The tallies may be read only once every worker has finished.
  for (std::thread &worker : workers) worker.join();
  Tally all = tallies[0];
  for (int t = 1; t < threads; ++t) all.merge(tallies[t]);

  std::printf("%s %s %s, seed %llu, %llu values\n", argv[1], argv[2], argv[3],
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(count));
  std::printf("| beyond | above +k | below -k | expected per side | sd |\n|---|---|---|---|---|\n");
  for (int k = 0; k < 4; ++k) {
    // The one-sided tail probability is erfc(k / sqrt 2) / 2. At 3 sigma it is about 0.00135, so a
    // million values give 1349.9 expected per side with a binomial deviation of 36.7.
    const double p = 0.5 * std::erfc(kSigmas[k] / std::sqrt(2.0));
    const double n = static_cast<double>(count);
    std::printf("| %d sigma | %llu | %llu | %.1f | %.1f |\n", kSigmas[k],
                static_cast<unsigned long long>(all.above[k]),
                static_cast<unsigned long long>(all.below[k]), n * p, std::sqrt(n * p * (1 - p)));
  }
  // Seventeen significant digits are enough to read the same double back.
  std::printf("min %.17g (raw %llu), max %.17g (raw %llu)\n", all.min,
              static_cast<unsigned long long>(all.raw_of_min), all.max,
              static_cast<unsigned long long>(all.raw_of_max));
  // With no edge values the lower bound still holds UINT64_MAX, so 0 is printed in its place.
  std::printf("edge values: %llu low (raw %llu..%llu), %llu high (raw %llu..%llu)\n",
              static_cast<unsigned long long>(all.edge_low),
              static_cast<unsigned long long>(all.edge_low ? all.edge_raw_low[0] : 0),
              static_cast<unsigned long long>(all.edge_raw_low[1]),
              static_cast<unsigned long long>(all.edge_high),
              static_cast<unsigned long long>(all.edge_high ? all.edge_raw_high[0] : 0),
              static_cast<unsigned long long>(all.edge_raw_high[1]));
  // The tables are already on standard output, so a path that cannot be opened loses the histogram
  // alone.
  std::FILE *histogram = std::fopen(argv[7], "w");
  if (histogram == nullptr) {
    std::perror(argv[7]);
    return 1;
  }
  std::fprintf(histogram, "# %s %s %s seed %llu count %llu\nlow,high,count\n", argv[1], argv[2],
               argv[3], static_cast<unsigned long long>(seed), static_cast<unsigned long long>(count));
  std::fprintf(histogram, "-inf,%g,%llu\n", kLow, static_cast<unsigned long long>(all.bins[0]));
  // Bin i is stored at i + 1, after the underflow slot.
  for (int i = 0; i < kBins; ++i)
    std::fprintf(histogram, "%g,%g,%llu\n", kLow + i * kWidth, kLow + (i + 1) * kWidth,
                 static_cast<unsigned long long>(all.bins[i + 1]));
  // The last row starts at -9 + 360 * 0.05 = 9 and includes 9 itself.
  std::fprintf(histogram, "%g,inf,%llu\n", kLow + kBins * kWidth,
               static_cast<unsigned long long>(all.bins[kBins + 1]));
  std::fclose(histogram);
  return 0;
}
