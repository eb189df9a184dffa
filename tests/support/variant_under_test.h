/* SPDX-License-Identifier: Apache-2.0 */
// Included by the tests that are compiled once per variant (with that
// variant's flags and KESTREL_VARIANT_<name> defined, like the library): the
// variant's internal names, its exports under V(op), and small helpers.
#ifndef KESTREL_TESTS_VARIANT_UNDER_TEST_H
#define KESTREL_TESTS_VARIANT_UNDER_TEST_H

#include <gtest/gtest.h>
#include <kestrel_stream.h>
#include <stdint.h>
#include <string.h>

#include <array>
#include <string>
#include <vector>

#include "frame/methods.h"
#include "support/processor.h"

// The export of the variant under test: V(generate4_uint)(engine).
#define V(op) KESTREL_EXPORT(op)
#define KESTREL_TEST_VARIANT_NAME_(v) #v
#define KESTREL_TEST_VARIANT_NAME(v) KESTREL_TEST_VARIANT_NAME_(v)

namespace kt {

namespace variant = kestrel::KESTREL_VARIANT;
using variant::Element;

// The stream interface's number of the variant under test.
#if defined(KESTREL_VARIANT_sse2)
constexpr int kThisVariant = KESTREL_VARIANT_SSE2;
#elif defined(KESTREL_VARIANT_archavx2)
constexpr int kThisVariant = KESTREL_VARIANT_ARCHAVX2;
#else
constexpr int kThisVariant = KESTREL_VARIANT_ARCHAVX512;
#endif

inline const char *variant_name() { return KESTREL_TEST_VARIANT_NAME(KESTREL_VARIANT); }

// Whether this processor runs the variant under test.
inline bool processor_runs_variant() {
#if defined(KESTREL_VARIANT_sse2)
  return processor_runs_sse2();
#elif defined(KESTREL_VARIANT_archavx2)
  return processor_runs_archavx2();
#else
  return processor_runs_archavx512();
#endif
}

// The first N values of a block, as an array.
template <class T, int N, class BlockT>
std::array<T, N> values_of(const BlockT &block) {
  static_assert(sizeof(T) * N <= sizeof(BlockT), "block too small");
  std::array<T, N> values;
  memcpy(values.data(), &block, sizeof(T) * N);
  return values;
}

// Whether every byte of a block is zero.
template <class BlockT>
bool all_zero(const BlockT &block) {
  unsigned char bytes[sizeof(BlockT)];
  memcpy(bytes, &block, sizeof bytes);
  for (unsigned char byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

// A single-seed constructor of the variant.
using MakeEngine = kestrel_engine(KESTREL_REGCALL *)(uint32_t);

// Byte image of an engine record, to prove that a failing call changed nothing.
inline std::vector<unsigned char> record_bytes(const void *record, size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(record);
  return std::vector<unsigned char>(bytes, bytes + size);
}

// Draws N uint values through the numbered entry of that size.
template <int N>
std::array<uint32_t, N> draw_uint(kestrel_engine engine);
#define KT_DRAW_UINT(n)                                           \
  template <>                                                     \
  inline std::array<uint32_t, n> draw_uint<n>(kestrel_engine e) { \
    return values_of<uint32_t, n>(V(generate##n##_uint)(e));      \
  }
KT_DRAW_UINT(1)
KT_DRAW_UINT(2)
KT_DRAW_UINT(4)
KT_DRAW_UINT(8)
KT_DRAW_UINT(16)
KT_DRAW_UINT(32)
#undef KT_DRAW_UINT

// Appends `size` values (1, 2, ..., 32) drawn by one uint block to `out`.
inline void append_uint_block(kestrel_engine engine, int size,
                              std::vector<uint32_t> &out) {
  auto append = [&out](const auto &values) {
    out.insert(out.end(), values.begin(), values.end());
  };
  switch (size) {
    case 1: return append(draw_uint<1>(engine));
    case 2: return append(draw_uint<2>(engine));
    case 4: return append(draw_uint<4>(engine));
    case 8: return append(draw_uint<8>(engine));
    case 16: return append(draw_uint<16>(engine));
    default: return append(draw_uint<32>(engine));
  }
}

constexpr int kBlockSizes[] = {1, 2, 4, 8, 16, 32};

}  // namespace kt

// Every test of a per-variant binary starts with this: a processor without
// the variant skips it, loudly.
class VariantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kt::processor_runs_variant()) {
      GTEST_SKIP() << "this processor lacks the instruction sets of "
                   << kt::variant_name();
    }
    V(set_status)(STATUS_OK);
  }
};

#endif
