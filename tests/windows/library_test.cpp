// kestrel.dll as a program linked with its import library sees it: loaded at
// start-up, every call through the import table, the float and double single
// values exported as the blocks of one, a status word per thread and variant.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kestrel.h"

namespace {

bool runs_archavx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi2");
}
bool runs_archavx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
}

HMODULE library() { return GetModuleHandleA("kestrel.dll"); }

void *exported(const std::string &name) {
  return reinterpret_cast<void *>(GetProcAddress(library(), name.c_str()));
}

}  // namespace

TEST(Library, IsLoadedAtStartUpAndImportsReachItsExports) {
  ASSERT_NE(library(), nullptr);
  // The address of a dllimport function is the one the import table holds.
  EXPECT_EQ(reinterpret_cast<void *>(&kestrel_sse2_get_status),
            exported("__regcall3__kestrel_sse2_get_status"));
  EXPECT_EQ(reinterpret_cast<void *>(&kestrel_archavx2_generate32_double),
            exported("__regcall3__kestrel_archavx2_generate32_double"));
  EXPECT_EQ(reinterpret_cast<void *>(&kestrel_archavx512_new_mt19937_engine_ex),
            exported("__regcall3__kestrel_archavx512_new_mt19937_engine_ex"));
  EXPECT_EQ(reinterpret_cast<void *>(&jrand48), exported("jrand48"));
}

TEST(Library, FloatAndDoubleSingleValuesAreTheBlocksOfOne) {
  for (const char *variant : {"sse2", "archavx2", "archavx512"}) {
    const std::string prefix = std::string("__regcall3__kestrel_") + variant;
    for (const char *element : {"float", "double"}) {
      void *single = exported(prefix + "_generate_" + element);
      ASSERT_NE(single, nullptr) << variant << " " << element;
      EXPECT_EQ(single, exported(prefix + "_generate1_" + element)) << variant << " " << element;
    }
    EXPECT_NE(exported(prefix + "_generate_uint"), exported(prefix + "_generate1_uint"));
  }
}

TEST(Library, EachVariantHasItsOwnStatusWord) {
  kestrel_sse2_set_status(STATUS_OK);
  if (runs_archavx2()) kestrel_archavx2_set_status(-3);
  EXPECT_EQ(kestrel_sse2_copy_engine(nullptr), nullptr);
  EXPECT_EQ(kestrel_sse2_get_status(), STATUS_NULL_ENGINE);
  if (runs_archavx2()) {
    EXPECT_EQ(kestrel_archavx2_get_status(), -3);
    kestrel_archavx2_delete_distribution(nullptr);
    EXPECT_EQ(kestrel_archavx2_get_status(), STATUS_NULL_DISTRIBUTION);
    EXPECT_EQ(kestrel_sse2_get_status(), STATUS_NULL_ENGINE);
  }
  if (runs_archavx512()) {
    EXPECT_EQ(kestrel_archavx512_get_status(), STATUS_OK);
  }
}

TEST(Library, ANewThreadReadsZeroInEveryVariant) {
  kestrel_sse2_set_status(-13);
  if (runs_archavx2()) kestrel_archavx2_set_status(-13);
  if (runs_archavx512()) kestrel_archavx512_set_status(-13);
  int32_t seen[3] = {1, 1, 1};
  int32_t own = 1;
  std::thread([&] {
    seen[0] = kestrel_sse2_get_status();
    seen[1] = runs_archavx2() ? kestrel_archavx2_get_status() : 0;
    seen[2] = runs_archavx512() ? kestrel_archavx512_get_status() : 0;
    kestrel_sse2_skipahead_engine(nullptr, 1);
    own = kestrel_sse2_get_status();
  }).join();
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 0);
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(own, STATUS_NULL_ENGINE);
  EXPECT_EQ(kestrel_sse2_get_status(), -13);
}

TEST(Library, RecordsComeFromTheAlignedHeap) {
  // Records of every size and alignment, created and released many times
  // over: _aligned_malloc's blocks must go back through _aligned_free.
  for (int round = 0; round < 1000; ++round) {
    kestrel_engine engine = kestrel_sse2_new_mt19937_engine(round);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(engine) % 16, 0u);
    kestrel_engine copy = kestrel_sse2_copy_engine(engine);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    EXPECT_EQ(kestrel_sse2_generate_uint(copy), kestrel_sse2_generate_uint(engine));
    kestrel_sse2_delete_engine(copy);
    kestrel_sse2_delete_engine(engine);
    kestrel_distribution d = kestrel_sse2_new_uniform_distribution_double(0, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % 16, 0u);
    kestrel_sse2_delete_distribution(d);
    if (runs_archavx2()) {
      kestrel_engine wide = kestrel_archavx2_new_mcg59_engine(round);
      ASSERT_NE(wide, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 32, 0u);
      kestrel_archavx2_delete_engine(wide);
    }
  }
}
