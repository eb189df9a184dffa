// The shipped shared library: symbol aliases, and the status words of the
// three variants seen side by side.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>

#include "kestrel.h"

namespace {

bool runs_archavx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
}
bool runs_archavx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi2");
}

void *symbol(const char *name) {
  static void *library = dlopen(KESTREL_LIBRARY_PATH, RTLD_NOW);
  EXPECT_NE(library, nullptr) << dlerror();
  return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace

TEST(Library, FloatAndDoubleSingleValuesAreTheBlocksOfOne) {
  for (const char *variant : {"sse2", "archavx2", "archavx512"}) {
    for (const char *element : {"float", "double"}) {
      const std::string prefix = std::string("__regcall3__kestrel_") + variant;
      void *single = symbol((prefix + "_generate_" + element).c_str());
      void *block = symbol((prefix + "_generate1_" + element).c_str());
      ASSERT_NE(single, nullptr);
      EXPECT_EQ(single, block) << variant << " " << element;
    }
    const std::string prefix = std::string("__regcall3__kestrel_") + variant;
    EXPECT_NE(symbol((prefix + "_generate_uint").c_str()),
              symbol((prefix + "_generate1_uint").c_str()));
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
  std::thread([&] {
    seen[0] = kestrel_sse2_get_status();
    seen[1] = runs_archavx2() ? kestrel_archavx2_get_status() : 0;
    seen[2] = runs_archavx512() ? kestrel_archavx512_get_status() : 0;
  }).join();
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 0);
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(kestrel_sse2_get_status(), -13);
}
