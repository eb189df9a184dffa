// SPDX-License-Identifier: Apache-2.0
// Requests the stream interface cannot carry out (counts whose sizes do not
// fit, outputs no buffer can be) are refused before anything is written or
// moved; a leapfrog of stride 1 leaves a single stream.
#include <gtest/gtest.h>
#include <kestrel_stream.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "stream_support.h"

namespace {

// 64 bytes that end where an inaccessible page begins: a write past them
// faults at once.
class GuardedBuffer {
 public:
  static constexpr size_t kBytes = 64;
  GuardedBuffer() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<unsigned char *>(
        VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD previous;
    guarded_ = base_ != nullptr && VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &previous);
#else
    page_ = size_t(sysconf(_SC_PAGESIZE));
    void *map =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = map == MAP_FAILED ? nullptr : static_cast<unsigned char *>(map);
    guarded_ = base_ != nullptr && mprotect(base_ + page_, page_, PROT_NONE) == 0;
#endif
    if (guarded_) memset(data(), 0xA5, kBytes);
  }
  ~GuardedBuffer() {
#ifdef _WIN32
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
#else
    if (base_ != nullptr) munmap(base_, 2 * page_);
#endif
  }
  GuardedBuffer(const GuardedBuffer &) = delete;
  GuardedBuffer &operator=(const GuardedBuffer &) = delete;
  bool guarded() const { return guarded_; }
  unsigned char *data() { return base_ + page_ - kBytes; }
  bool untouched() {
    for (size_t i = 0; i < kBytes; ++i)
      if (data()[i] != 0xA5) return false;
    return true;
  }

 private:
  size_t page_ = 0;
  unsigned char *base_ = nullptr;
  bool guarded_ = false;
};

// Every fill, by the size of its element.
struct Fill {
  const char *name;
  int kind;
  size_t element;
  std::function<int(kestrel_stream, size_t, void *)> call;
};

const std::vector<Fill> &all_fills() {
  static const std::vector<Fill> fills = {
      {"u32", KESTREL_ENGINE_MT19937, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_u32(s, n, static_cast<uint32_t *>(out));
       }},
      {"u64", KESTREL_ENGINE_MCG59, 8,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_u64(s, n, static_cast<uint64_t *>(out));
       }},
      {"uniform int", KESTREL_ENGINE_RAND0, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_uniform_int(s, -5, 5, n, static_cast<int32_t *>(out));
       }},
      {"uniform float", KESTREL_ENGINE_MCG31M1, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_uniform_float(s, 0, 1, n, static_cast<float *>(out));
       }},
      {"uniform double", KESTREL_ENGINE_RAND, 8,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_uniform_double(s, 0, 1, n, static_cast<double *>(out));
       }},
      {"normal float", KESTREL_ENGINE_MT19937, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_normal_float(s, 0, 1, n, static_cast<float *>(out));
       }},
      {"normal double", KESTREL_ENGINE_MCG59, 8,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_normal_double(s, 0, 1, n, static_cast<double *>(out));
       }},
      {"canonical float", KESTREL_ENGINE_MT19937, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_canonical_float(s, n, static_cast<float *>(out));
       }},
      {"canonical double", KESTREL_ENGINE_RAND, 8,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_canonical_double(s, n, static_cast<double *>(out));
       }},
      {"bounded int32", KESTREL_ENGINE_MCG31M1, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_bounded_int32(s, -3, 3, n, static_cast<int32_t *>(out));
       }},
      {"bounded int64", KESTREL_ENGINE_MCG59, 8,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_bounded_int64(s, -3, 3, n, static_cast<int64_t *>(out));
       }},
      {"bounded uint32", KESTREL_ENGINE_RAND0, 4,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_bounded_uint32(s, 0, 9, n, static_cast<uint32_t *>(out));
       }},
      {"bounded uint64", KESTREL_ENGINE_MT19937, 8,
       [](kestrel_stream s, size_t n, void *out) {
         return kestrel_stream_fill_bounded_uint64(s, 0, 9, n, static_cast<uint64_t *>(out));
       }},
  };
  return fills;
}

// n whose bytes wrap past 2^64 (to 0 or a small size), or exceed the
// largest object, into a buffer with a guard page behind it: refused, no
// byte written, the stream where it was.
TEST(StreamLimits, FillsOfMoreThanAnyBufferHoldsAreRefused) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.guarded());
  for (const Fill &fill : all_fills()) {
    const size_t wraps_to_zero = size_t(1) << (64 - (fill.element == 8 ? 3 : 2));
    for (size_t n :
         {SIZE_MAX, wraps_to_zero, wraps_to_zero + 1, size_t(PTRDIFF_MAX) / fill.element + 1}) {
      SCOPED_TRACE(std::string(fill.name) + " n = " + std::to_string(n));
      kestrel_stream stream = kestrel_stream_new(fill.kind, 2024, KESTREL_VARIANT_AUTO);
      kestrel_stream twin = kestrel_stream_new(fill.kind, 2024, KESTREL_VARIANT_AUTO);
      kestrel_stream_set_status(STATUS_OK);
      EXPECT_EQ(fill.call(stream, n, buffer.data()), STATUS_BAD_ARGUMENT);
      EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_ARGUMENT);
      EXPECT_TRUE(buffer.untouched());
      EXPECT_EQ(stream_support::raw_values(stream, 20), stream_support::raw_values(twin, 20));
      kestrel_stream_delete(stream);
      kestrel_stream_delete(twin);
    }
  }
  // The seed sequence's words likewise.
  const uint32_t entropy[] = {1, 2, 3};
  kestrel_stream_set_status(STATUS_OK);
  EXPECT_EQ(kestrel_seed_sequence_generate(entropy, 3, nullptr, 0, SIZE_MAX,
                                           reinterpret_cast<uint32_t *>(buffer.data())),
            STATUS_BAD_ARGUMENT);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_ARGUMENT);
  EXPECT_TRUE(buffer.untouched());
  // The largest n that fits still fills.
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, KESTREL_VARIANT_AUTO);
  EXPECT_EQ(kestrel_stream_fill_u32(stream, GuardedBuffer::kBytes / 4,
                                    reinterpret_cast<uint32_t *>(buffer.data())),
            STATUS_OK);
  EXPECT_FALSE(buffer.untouched());
  kestrel_stream_delete(stream);
}

// Counts whose array of handles, or whose parts of the period, cannot be
// computed without overflow: STATUS_BAD_COUNT, nothing made or moved.
TEST(StreamLimits, SpawnCountsWhoseSizesOverflowAreRefused) {
  struct Case {
    int kind;
    size_t count;
    uint64_t length;
  };
  const Case cases[] = {
      {KESTREL_ENGINE_MT19937, (size_t(1) << 61) + 1, 0},  // 8 (2^61 + 1) bytes wrap to 8
      {KESTREL_ENGINE_MT19937, SIZE_MAX, 0},
      {KESTREL_ENGINE_MCG59, SIZE_MAX, 0},  // count + 1 wraps to 0
      {KESTREL_ENGINE_RAND0, SIZE_MAX, 1},
      {KESTREL_ENGINE_MCG59, size_t(1) << 61, 1},  // the handles' bytes wrap to 0
      {KESTREL_ENGINE_MCG31M1, size_t(PTRDIFF_MAX) / sizeof(kestrel_stream) + 1, 0},
      {KESTREL_ENGINE_RAND, (size_t(1) << 31) - 2, 0},  // more parts than values
      {KESTREL_ENGINE_MCG59, 3, UINT64_MAX / 2},        // 4 parts times a length wrap
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " count " + std::to_string(c.count));
    kestrel_stream parent = kestrel_stream_new(c.kind, 99, KESTREL_VARIANT_AUTO);
    kestrel_stream twin = kestrel_stream_new(c.kind, 99, KESTREL_VARIANT_AUTO);
    kestrel_stream children[4] = {};
    kestrel_stream_set_status(STATUS_OK);
    EXPECT_EQ(kestrel_stream_spawn(parent, c.count, c.length, children), STATUS_BAD_COUNT);
    EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_COUNT);
    for (kestrel_stream child : children) EXPECT_EQ(child, nullptr);
    EXPECT_EQ(stream_support::raw_values(parent, 20), stream_support::raw_values(twin, 20));
    kestrel_stream_delete(parent);
    kestrel_stream_delete(twin);
  }
}

// leapfrog(offset, 1) hands out every value from offset on: the stream is
// still one stream, skips by jumps and may be leapfrogged later.
TEST(StreamLimits, LeapfrogOfStrideOneIsASkip) {
  for (int kind :
       {KESTREL_ENGINE_RAND0, KESTREL_ENGINE_RAND, KESTREL_ENGINE_MCG31M1, KESTREL_ENGINE_MCG59}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    kestrel_stream frog = kestrel_stream_new(kind, 77, KESTREL_VARIANT_AUTO);
    kestrel_stream skipped = kestrel_stream_new(kind, 77, KESTREL_VARIANT_AUTO);
    ASSERT_EQ(kestrel_stream_leapfrog(frog, 5, 1), STATUS_OK);
    ASSERT_EQ(kestrel_stream_skip_ahead(skipped, 5), STATUS_OK);
    ASSERT_EQ(kestrel_stream_skips_fast(frog), 1);
    EXPECT_EQ(stream_support::raw_values(frog, 30), stream_support::raw_values(skipped, 30));
    // A skip of 2^64 - 1 values completes (it would take centuries drawn).
    ASSERT_EQ(kestrel_stream_skip_ahead(frog, UINT64_MAX), STATUS_OK);
    ASSERT_EQ(kestrel_stream_skip_ahead(skipped, UINT64_MAX), STATUS_OK);
    EXPECT_EQ(stream_support::raw_values(frog, 30), stream_support::raw_values(skipped, 30));
    EXPECT_EQ(kestrel_stream_leapfrog(frog, 1, 3), STATUS_OK);
    kestrel_stream_delete(frog);
    kestrel_stream_delete(skipped);
  }
}

}  // namespace
