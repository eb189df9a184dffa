// SPDX-License-Identifier: Apache-2.0
// kestrel.dll as a program linked with its import library sees it: loaded at
// start-up, every call through the import table, the float and double single
// values exported as the blocks of one, a status word per thread and variant.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kestrel.h"

namespace {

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

#include "support/library_checks.h"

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
    if (processor_runs_archavx2()) {
      kestrel_engine wide = kestrel_archavx2_new_mcg59_engine(round);
      ASSERT_NE(wide, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 32, 0u);
      kestrel_archavx2_delete_engine(wide);
    }
  }
}
