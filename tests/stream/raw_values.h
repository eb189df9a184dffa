// SPDX-License-Identifier: Apache-2.0
// The stream tests' reader of raw values.
#ifndef KESTREL_TESTS_STREAM_RAW_VALUES_H
#define KESTREL_TESTS_STREAM_RAW_VALUES_H

#include <gtest/gtest.h>
#include <kestrel_stream.h>

#include <cstdint>
#include <vector>

// The next n raw values of a stream (which moves on), u32 or u64 by kind.
inline std::vector<uint64_t> raw_values(kestrel_stream s, size_t n) {
  std::vector<uint64_t> values(n);
  if (kestrel_stream_kind(s) == KESTREL_ENGINE_MCG59) {
    EXPECT_EQ(kestrel_stream_fill_u64(s, n, values.data()), STATUS_OK);
  } else {
    std::vector<uint32_t> words(n);
    EXPECT_EQ(kestrel_stream_fill_u32(s, n, words.data()), STATUS_OK);
    values.assign(words.begin(), words.end());
  }
  return values;
}

#endif
