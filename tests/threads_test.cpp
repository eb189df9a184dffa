// SPDX-License-Identifier: Apache-2.0
// Eight threads on every variant this processor has, for ThreadSanitizer:
// each with its own engines, one copied from a shared source, all reading
// the same distribution records, each with its own status words.  The values
// must be those of one thread alone.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "kestrel.h"
#include "support/processor.h"

namespace {

constexpr int kThreads = 8;
constexpr int kBlocks = 200;

struct Shared {
  kestrel_engine source;              // copied by every thread, never advanced
  kestrel_distribution uniform;       // read by every thread
  kestrel_distribution normal;
};

// What one thread does in one variant: values from a copy of the shared
// source and from an engine of its own, its status word set, failed and
// read back.  Returns the values drawn.
#define KT_THREAD_WORK(variant, target_attribute)                                          \
  target_attribute std::vector<double> work_##variant(const Shared &shared, int id,       \
                                                       int32_t &status_seen) {            \
    std::vector<double> out;                                                              \
    kestrel_engine copy = kestrel_##variant##_copy_engine(shared.source);                 \
    kestrel_engine own = kestrel_##variant##_new_mcg59_engine(1000 + id);                 \
    for (int i = 0; i < kBlocks; ++i) {                                                   \
      auto floats = kestrel_##variant##_generate8_float(copy, shared.uniform);            \
      float f[8];                                                                         \
      memcpy(f, &floats, sizeof f);                                                       \
      out.insert(out.end(), f, f + 8);                                                    \
      out.push_back(kestrel_##variant##_generate_double(own, shared.normal));             \
    }                                                                                     \
    kestrel_##variant##_set_status(id);                                                   \
    kestrel_##variant##_copy_engine(nullptr); /* fails: -11 in this thread only */        \
    status_seen = kestrel_##variant##_set_status(id); /* the failure's code, id again */  \
    kestrel_##variant##_delete_engine(copy);                                              \
    kestrel_##variant##_delete_engine(own);                                               \
    return out;                                                                           \
  }                                                                                       \
  target_attribute Shared make_##variant() {                                              \
    return {kestrel_##variant##_new_mt19937_engine(5489),                                 \
            kestrel_##variant##_new_uniform_distribution_float(-3.0f, 0.2f),              \
            kestrel_##variant##_new_normal_distribution_double(1.0, 2.0)};                \
  }                                                                                       \
  target_attribute void release_##variant(const Shared &shared) {                         \
    kestrel_##variant##_delete_engine(shared.source);                                     \
    kestrel_##variant##_delete_distribution(shared.uniform);                              \
    kestrel_##variant##_delete_distribution(shared.normal);                               \
  }                                                                                       \
  target_attribute int32_t status_of_##variant() { return kestrel_##variant##_get_status(); }

KT_THREAD_WORK(sse2, __attribute__((target("ssse3"))))
KT_THREAD_WORK(archavx2, __attribute__((target("avx2,fma,bmi2"))))
KT_THREAD_WORK(archavx512, __attribute__((target("avx512f,avx512dq,avx512vl,bmi2"))))
#undef KT_THREAD_WORK

struct Variant {
  const char *name;
  bool (*runs)();
  Shared (*make)();
  std::vector<double> (*work)(const Shared &, int, int32_t &);
  void (*release)(const Shared &);
  int32_t (*status)();
};
const Variant kVariants[] = {
    {"sse2", processor_runs_sse2, make_sse2, work_sse2, release_sse2, status_of_sse2},
    {"archavx2", processor_runs_archavx2, make_archavx2, work_archavx2, release_archavx2,
     status_of_archavx2},
    {"archavx512", processor_runs_archavx512, make_archavx512, work_archavx512,
     release_archavx512, status_of_archavx512},
};

}  // namespace

TEST(Threads, EightThreadsInEveryVariantMatchOneThreadAlone) {
  std::vector<const Variant *> variants;
  for (const Variant &v : kVariants) {
    if (v.runs()) variants.push_back(&v);
  }
  ASSERT_FALSE(variants.empty());
  std::vector<Shared> shared;
  for (const Variant *v : variants) shared.push_back(v->make());

  std::vector<std::vector<std::vector<double>>> seen(
      variants.size(), std::vector<std::vector<double>>(kThreads));
  std::vector<std::vector<int32_t>> statuses(variants.size(), std::vector<int32_t>(kThreads));
  std::vector<std::vector<int32_t>> final_words(variants.size(), std::vector<int32_t>(kThreads));
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) {
    threads.emplace_back([&, id] {
      // Every variant in turn, twice, so that the threads' variants overlap.
      for (int round = 0; round < 2; ++round) {
        for (size_t k = 0; k < variants.size(); ++k) {
          size_t v = (k + id) % variants.size();
          seen[v][id] = variants[v]->work(shared[v], 100 * (id + 1) + int(v), statuses[v][id]);
        }
      }
      for (size_t v = 0; v < variants.size(); ++v) final_words[v][id] = variants[v]->status();
    });
  }
  for (std::thread &t : threads) t.join();

  for (size_t v = 0; v < variants.size(); ++v) {
    for (int id = 0; id < kThreads; ++id) {
      // The own engine's seed differs from the single-threaded run's only by
      // its id: compare the copies' values, and the own engines' with a run
      // of that seed.
      int32_t ignored;
      const std::vector<double> expected =
          variants[v]->work(shared[v], 100 * (id + 1) + int(v), ignored);
      EXPECT_EQ(seen[v][id], expected) << variants[v]->name << " thread " << id;
      EXPECT_EQ(statuses[v][id], STATUS_NULL_ENGINE) << variants[v]->name << " thread " << id;
      EXPECT_EQ(final_words[v][id], 100 * (id + 1) + int(v))
          << variants[v]->name << " thread " << id;
    }
    variants[v]->release(shared[v]);
  }
}
