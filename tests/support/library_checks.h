/* SPDX-License-Identifier: Apache-2.0 */
// Checks of the shipped library that hold on every platform: the float and
// double single values exported as the blocks of one, and a status word per
// thread and variant.  Included by a test file that first defines
// exported(name), the address of the export `name` (or null).
#ifndef KESTREL_TESTS_SUPPORT_LIBRARY_CHECKS_H
#define KESTREL_TESTS_SUPPORT_LIBRARY_CHECKS_H

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kestrel.h"
#include "support/processor.h"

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
  if (processor_runs_archavx2()) kestrel_archavx2_set_status(-3);
  EXPECT_EQ(kestrel_sse2_copy_engine(nullptr), nullptr);
  EXPECT_EQ(kestrel_sse2_get_status(), STATUS_NULL_ENGINE);
  if (processor_runs_archavx2()) {
    EXPECT_EQ(kestrel_archavx2_get_status(), -3);
    kestrel_archavx2_delete_distribution(nullptr);
    EXPECT_EQ(kestrel_archavx2_get_status(), STATUS_NULL_DISTRIBUTION);
    EXPECT_EQ(kestrel_sse2_get_status(), STATUS_NULL_ENGINE);
  }
  if (processor_runs_archavx512()) {
    EXPECT_EQ(kestrel_archavx512_get_status(), STATUS_OK);
  }
}

TEST(Library, ANewThreadReadsZeroInEveryVariant) {
  kestrel_sse2_set_status(-13);
  if (processor_runs_archavx2()) kestrel_archavx2_set_status(-13);
  if (processor_runs_archavx512()) kestrel_archavx512_set_status(-13);
  int32_t seen[3] = {1, 1, 1};
  int32_t own = 1;
  std::thread([&] {
    seen[0] = kestrel_sse2_get_status();
    seen[1] = processor_runs_archavx2() ? kestrel_archavx2_get_status() : 0;
    seen[2] = processor_runs_archavx512() ? kestrel_archavx512_get_status() : 0;
    kestrel_sse2_skipahead_engine(nullptr, 1);
    own = kestrel_sse2_get_status();
  }).join();
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 0);
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(own, STATUS_NULL_ENGINE);
  EXPECT_EQ(kestrel_sse2_get_status(), -13);
}

#endif
