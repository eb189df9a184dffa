/* SPDX-License-Identifier: Apache-2.0 */
// What the stream interface's tests share: the variants that run here, a
// stream owned for a scope, and raw values of any kind.
#ifndef KESTREL_TESTS_STREAM_STREAM_SUPPORT_H
#define KESTREL_TESTS_STREAM_STREAM_SUPPORT_H

#include <gtest/gtest.h>
#include <kestrel_stream.h>

#include <vector>

namespace stream_support {

// The variants this processor runs.
inline std::vector<int> runnable_variants() {
  std::vector<int> variants;
  for (int v : {KESTREL_VARIANT_SSE2, KESTREL_VARIANT_ARCHAVX2, KESTREL_VARIANT_ARCHAVX512})
    if (kestrel_variant_supported(v)) variants.push_back(v);
  return variants;
}

// Owns a stream handle.
struct Owned {
  kestrel_stream s;
  ~Owned() { kestrel_stream_delete(s); }
};

// The stream's next n raw values, widened.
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

}  // namespace stream_support

#endif  // KESTREL_TESTS_STREAM_STREAM_SUPPORT_H
