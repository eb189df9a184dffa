// SPDX-License-Identifier: Apache-2.0
// Each refusal of the stream interface: its status, and the message naming
// its cause.
#include <kestrel_stream.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "stream_support.h"

namespace {

using stream_support::Owned;

TEST(StatusMessages, EachRefusalIsNamedByItsMessage) {
  Owned rand0{kestrel_stream_new(KESTREL_ENGINE_RAND0, 1, KESTREL_VARIANT_AUTO)};
  Owned mt{kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, KESTREL_VARIANT_AUTO)};
  kestrel_stream children[2] = {nullptr, nullptr};
  double d[1];
  int64_t i[1];
  size_t count;
  struct Refusal {
    const char *what;
    int status, expected;
    const char *phrase;
  };
  const Refusal refusals[] = {
      {"spawn beyond the period", kestrel_stream_spawn(rand0.s, size_t(1) << 31, 0, children),
       KESTREL_STATUS_BAD_COUNT, "spawn that does not fit in the engine's period"},
      {"spawn of too long parts", kestrel_stream_spawn(rand0.s, 1, uint64_t(1) << 31, children),
       KESTREL_STATUS_BAD_COUNT, "spawn that does not fit in the engine's period"},
      {"sigma -1", kestrel_stream_fill_normal_double(mt.s, 0, -1, 1, d),
       KESTREL_STATUS_BAD_ARGUMENT, "finite sigma > 0"},
      {"uniform (2, 1)", kestrel_stream_fill_uniform_double(mt.s, 2, 1, 1, d),
       KESTREL_STATUS_BAD_PARAMETERS, "a < b"},
      {"bounded [2, 1]", kestrel_stream_fill_bounded_int64(mt.s, 2, 1, 1, i),
       KESTREL_STATUS_BAD_PARAMETERS, "lo <= hi"},
      {"stride 0", kestrel_stream_leapfrog(rand0.s, 0, 0), KESTREL_STATUS_BAD_STRIDE,
       "stride below 1"},
      {"jump of rand0", kestrel_stream_jump(rand0.s, 1), KESTREL_STATUS_UNSUPPORTED,
       "jumps but for mt19937"},
      {"seed words of a raw seed", kestrel_stream_seed_words(mt.s, nullptr, 0, &count),
       KESTREL_STATUS_UNSUPPORTED, "seed words of a stream from raw seeds"},
      {"null stream", kestrel_stream_fill_canonical_double(nullptr, 1, d),
       KESTREL_STATUS_NULL_ENGINE, "null engine or stream handle"},
      {"unknown kind", kestrel_stream_new(99, 1, KESTREL_VARIANT_AUTO) == nullptr
                           ? kestrel_stream_get_status() : 0,
       KESTREL_STATUS_BAD_ARGUMENT, "unknown engine kind"},
  };
  for (const Refusal &r : refusals) {
    EXPECT_EQ(r.status, r.expected) << r.what;
    EXPECT_NE(strstr(kestrel_status_message(r.status), r.phrase), nullptr)
        << r.what << ": " << kestrel_status_message(r.status);
  }
  EXPECT_EQ(children[0], nullptr);
  if (kestrel_variant_supported(KESTREL_VARIANT_ARCHAVX2)) {
    const uint64_t seeds[] = {1, 2};
    EXPECT_EQ(kestrel_stream_new_ex(KESTREL_ENGINE_RAND0, 2, seeds, KESTREL_VARIANT_ARCHAVX2),
              nullptr);
    EXPECT_EQ(kestrel_stream_get_status(), KESTREL_STATUS_BAD_COUNT);
    EXPECT_NE(strstr(kestrel_status_message(KESTREL_STATUS_BAD_COUNT), "lane seed count"),
              nullptr);
  }
  EXPECT_STREQ(kestrel_status_message(12345), "unknown status");
}

}  // namespace
