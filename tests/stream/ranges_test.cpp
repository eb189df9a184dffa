// SPDX-License-Identifier: Apache-2.0
// Canonical [0, 1) and bounded integer fills against a reference computed
// with Python integers from raw values that are not kestrel's, on every
// variant and for any split of a request; their extremes on crafted engine
// states; their spread; their refusals.
#include <kestrel_stream.h>
#include <gtest/gtest.h>
#include <string.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "stream_support.h"

namespace {

using stream_support::Owned;
using stream_support::raw_values;
using stream_support::runnable_variants;

struct CanonicalCase {
  int kind;
  int bits;  // 24 (float) or 53 (double)
  std::vector<uint64_t> first;
  uint64_t sum, next_raw;
};
enum class Type { int32, uint32, int64, uint64 };
struct BoundedCase {
  int kind;
  Type type;
  uint64_t lo, hi;  // two's complement of the type's bounds
  std::vector<uint64_t> first;
  uint64_t sum, next_raw;
};
#include "ranges_reference.inc"

uint64_t next_raw(kestrel_stream s) { return raw_values(s, 1)[0]; }

// A request in one piece, and in pieces of 1, 31, 700 and the rest.
const std::vector<std::vector<size_t>> kSplits = {{kRangeCount}, {1, 31, 700, kRangeCount - 732}};

// fill(stream, n, out) over each split; the values as unsigned integers
// (`as_integer`), checked against first, sum and next raw value.
template <class T, class Fill, class AsInteger>
void check_fills(int kind, const std::vector<uint64_t> &first, uint64_t sum, uint64_t next,
                 Fill fill, AsInteger as_integer) {
  for (int variant : runnable_variants()) {
    for (const std::vector<size_t> &split : kSplits) {
      SCOPED_TRACE(std::string(kestrel_variant_name(variant)) + " pieces " +
                   std::to_string(split.size()));
      Owned stream{kestrel_stream_new_seeded(kind, &kRangeSeed, 1, variant)};
      ASSERT_NE(stream.s, nullptr);
      std::vector<T> values(kRangeCount);
      size_t at = 0;
      for (size_t piece : split) {
        ASSERT_EQ(fill(stream.s, piece, values.data() + at), STATUS_OK);
        at += piece;
      }
      uint64_t total = 0;
      std::vector<uint64_t> head;
      for (size_t i = 0; i < values.size(); ++i) {
        total += as_integer(values[i]);
        if (i < first.size()) head.push_back(as_integer(values[i]));
      }
      EXPECT_EQ(head, first);
      EXPECT_EQ(total, sum);
      EXPECT_EQ(next_raw(stream.s), next);
    }
  }
}

TEST(Ranges, CanonicalValuesEqualTheReference) {
  for (const CanonicalCase &c : kCanonicalCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " bits " + std::to_string(c.bits));
    auto integer = [&](auto value) {
      EXPECT_TRUE(value >= 0 && value < 1) << value;
      return uint64_t(std::ldexp(double(value), c.bits));
    };
    if (c.bits == 24)
      check_fills<float>(c.kind, c.first, c.sum, c.next_raw, kestrel_stream_fill_canonical_float,
                         integer);
    else
      check_fills<double>(c.kind, c.first, c.sum, c.next_raw,
                          kestrel_stream_fill_canonical_double, integer);
  }
}

TEST(Ranges, BoundedValuesEqualTheReference) {
  for (const BoundedCase &c : kBoundedCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " type " + std::to_string(int(c.type)) +
                 " [" + std::to_string(c.lo) + ", " + std::to_string(c.hi) + "]");
    auto narrow = [](auto value) { return uint64_t(std::make_unsigned_t<decltype(value)>(value)); };
    switch (c.type) {
      case Type::int32:
        check_fills<int32_t>(c.kind, c.first, c.sum, c.next_raw,
                             [&](kestrel_stream s, size_t n, int32_t *out) {
                               return kestrel_stream_fill_bounded_int32(
                                   s, int32_t(uint32_t(c.lo)), int32_t(uint32_t(c.hi)), n, out);
                             },
                             narrow);
        break;
      case Type::uint32:
        check_fills<uint32_t>(c.kind, c.first, c.sum, c.next_raw,
                              [&](kestrel_stream s, size_t n, uint32_t *out) {
                                return kestrel_stream_fill_bounded_uint32(
                                    s, uint32_t(c.lo), uint32_t(c.hi), n, out);
                              },
                              narrow);
        break;
      case Type::int64:
        check_fills<int64_t>(c.kind, c.first, c.sum, c.next_raw,
                             [&](kestrel_stream s, size_t n, int64_t *out) {
                               return kestrel_stream_fill_bounded_int64(s, int64_t(c.lo),
                                                                        int64_t(c.hi), n, out);
                             },
                             narrow);
        break;
      case Type::uint64:
        check_fills<uint64_t>(c.kind, c.first, c.sum, c.next_raw,
                              [&](kestrel_stream s, size_t n, uint64_t *out) {
                                return kestrel_stream_fill_bounded_uint64(s, c.lo, c.hi, n, out);
                              },
                              narrow);
        break;
    }
  }
}

// mt19937's output tempering and its inverse.
uint32_t temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  return y ^ (y >> 18);
}
// Each step y ^= (y << k) & mask (or y >> k) is undone by repeating
// x = y ^ ((x << k) & mask) until x holds all 32 bits.
uint32_t untemper(uint32_t y) {
  y ^= y >> 18;
  uint32_t x = y;
  for (int i = 0; i < 3; ++i) x = y ^ ((x << 15) & 0xefc60000u);
  y = x;
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9d2c5680u);
  y = x;
  for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
  return x;
}

// A stream of `kind` whose next raw values are `raw` (mt19937: up to 624 of
// them; congruential: raw[0] and its successors), through a saved state.
Owned crafted(int kind, const std::vector<uint64_t> &raw, int variant) {
  Owned stream{kestrel_stream_new(kind, 1, variant)};
  unsigned char state[KESTREL_STREAM_STATE_BYTES];
  size_t size = 0;
  EXPECT_EQ(kestrel_stream_save(stream.s, state, sizeof state, &size), STATUS_OK);
  auto put = [&](size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) state[at + i] = (unsigned char)(value >> (8 * i));
  };
  if (kind == KESTREL_ENGINE_MT19937) {
    put(32, 0, 4);  // position: word 0 next
    for (size_t j = 0; j < raw.size(); ++j) put(40 + 4 * j, untemper(uint32_t(raw[j])), 4);
  } else {
    put(16, raw[0], 8);  // the next value
  }
  EXPECT_EQ(kestrel_stream_load(stream.s, state, size), STATUS_OK);
  return stream;
}

// The raw values that bring the uniform fills to their upper bound (1.0, b)
// give canonical values below 1 and bounded values at most hi; the
// canonical values of the largest raw values are the documented ones.
TEST(Ranges, ExtremeRawValuesStayInsideTheRanges) {
  for (uint32_t y : {0u, 1u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu})
    ASSERT_EQ(temper(untemper(y)), y);
  for (int variant : runnable_variants()) {
    SCOPED_TRACE(kestrel_variant_name(variant));
    const std::vector<uint64_t> top = {0xffffffffu, 0xffffffffu, 0xffffff80u, 0xffffffffu, 0, 0};
    {
      Owned s = crafted(KESTREL_ENGINE_MT19937, top, variant);
      float f[3];
      ASSERT_EQ(kestrel_stream_fill_canonical_float(s.s, 3, f), STATUS_OK);
      EXPECT_EQ(f[0], 1.0f - 0x1p-24f);
      EXPECT_EQ(f[2], 1.0f - 0x1p-24f);
      double d;
      ASSERT_EQ(kestrel_stream_fill_canonical_double(s.s, 1, &d), STATUS_OK);
      EXPECT_EQ(d, std::ldexp(double((uint64_t(0xffffffffu >> 5) << 26) | 0), -53));
      float uniform;
      Owned u = crafted(KESTREL_ENGINE_MT19937, top, variant);
      ASSERT_EQ(kestrel_stream_fill_uniform_float(u.s, 0.0f, 1.0f, 1, &uniform), STATUS_OK);
      EXPECT_EQ(uniform, 1.0f);  // the [a, b] fill reaches b on this word
    }
    {
      Owned s = crafted(KESTREL_ENGINE_MT19937, top, variant);
      int64_t v[6];
      ASSERT_EQ(kestrel_stream_fill_bounded_int64(s.s, 1, 8, 6, v), STATUS_OK);
      EXPECT_EQ(std::vector<int64_t>(v, v + 6), (std::vector<int64_t>{8, 8, 8, 8, 1, 1}));
      Owned t = crafted(KESTREL_ENGINE_MT19937, top, variant);
      int32_t w[2];
      ASSERT_EQ(kestrel_stream_fill_bounded_int32(t.s, INT32_MIN, INT32_MAX, 2, w), STATUS_OK);
      EXPECT_EQ(w[0], INT32_MAX);
    }
    {
      // mcg59's largest value: the largest canonical values.
      Owned s = crafted(KESTREL_ENGINE_MCG59, {(uint64_t(1) << 59) - 1}, variant);
      double d;
      ASSERT_EQ(kestrel_stream_fill_canonical_double(s.s, 1, &d), STATUS_OK);
      EXPECT_EQ(d, 1.0 - 0x1p-53);
      Owned f = crafted(KESTREL_ENGINE_MCG59, {(uint64_t(1) << 59) - 1}, variant);
      float x;
      ASSERT_EQ(kestrel_stream_fill_canonical_float(f.s, 1, &x), STATUS_OK);
      EXPECT_EQ(x, 1.0f - 0x1p-24f);
    }
    for (int kind : {KESTREL_ENGINE_RAND0, KESTREL_ENGINE_RAND, KESTREL_ENGINE_MCG31M1}) {
      // The 31-bit kinds' largest value (and those above 127 2^24) are
      // rejected for floats: the value is that of the first one accepted.
      Owned s = crafted(kind, {2147483646u}, variant);
      float x;
      ASSERT_EQ(kestrel_stream_fill_canonical_float(s.s, 1, &x), STATUS_OK);
      Owned r = crafted(kind, {2147483646u}, variant);
      uint32_t raw[4];
      ASSERT_EQ(kestrel_stream_fill_u32(r.s, 4, raw), STATUS_OK);
      size_t used = 0;
      while (raw[used] - 1 >= 127u << 24) ++used;
      EXPECT_EQ(x, float((raw[used] - 1) & 0xffffff) * 0x1p-24f);
      EXPECT_EQ(next_raw(s.s), raw[used + 1]);
    }
  }
}

// Exact chi-square of small ranges: 100000 values over s cells against the
// 0.9999 quantile of chi-square with s - 1 degrees of freedom.
// philox4x32_10's words make canonical values as mt19937's do: doubles
// (a >> 5) 2^26 + (b >> 6) times 2^-53, floats (w >> 8) 2^-24.
TEST(Ranges, PhiloxCanonicalValuesAreMadeOfItsWordsAsMt19937s) {
  for (int variant : runnable_variants()) {
    SCOPED_TRACE(kestrel_variant_name(variant));
    Owned s{kestrel_stream_new_philox(12345, 6, variant)};
    Owned words{kestrel_stream_copy(s.s)};
    std::vector<uint32_t> w(3000);
    ASSERT_EQ(kestrel_stream_fill_u32(words.s, w.size(), w.data()), STATUS_OK);
    std::vector<double> d(1000);
    std::vector<float> f(1000);
    ASSERT_EQ(kestrel_stream_fill_canonical_double(s.s, d.size(), d.data()), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_canonical_float(s.s, f.size(), f.data()), STATUS_OK);
    for (size_t i = 0; i < d.size(); ++i)
      ASSERT_EQ(d[i], (double(w[2 * i] >> 5) * 0x1p26 + double(w[2 * i + 1] >> 6)) * 0x1p-53) << i;
    for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(f[i], float(w[2000 + i] >> 8) * 0x1p-24f) << i;
  }
}

TEST(Ranges, SmallRangesAreUniform) {
  struct Range {
    int64_t lo, hi;
    double quantile;
  };
  const Range ranges[] = {{1, 6, 25.74}, {-3, 3, 27.86}, {0, 9, 33.72}, {0, 1, 15.14}};
  const size_t n = 100000;
  for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    for (const Range &r : ranges) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " [" + std::to_string(r.lo) + ", " +
                   std::to_string(r.hi) + "]");
      const uint32_t seed = 99;
      Owned s{kestrel_stream_new_seeded(kind, &seed, 1, KESTREL_VARIANT_AUTO)};
      std::vector<int64_t> wide(n);
      std::vector<int32_t> narrow(n);
      ASSERT_EQ(kestrel_stream_fill_bounded_int64(s.s, r.lo, r.hi, n, wide.data()), STATUS_OK);
      ASSERT_EQ(kestrel_stream_fill_bounded_int32(s.s, int32_t(r.lo), int32_t(r.hi), n,
                                                  narrow.data()),
                STATUS_OK);
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> counts(size_t(r.hi - r.lo + 1));
        for (size_t i = 0; i < n; ++i) {
          const int64_t v = pass == 0 ? wide[i] : narrow[i];
          ASSERT_TRUE(v >= r.lo && v <= r.hi) << v;
          counts[size_t(v - r.lo)] += 1;
        }
        const double expected = double(n) / counts.size();
        double chi2 = 0;
        for (double c : counts) chi2 += (c - expected) * (c - expected) / expected;
        EXPECT_LT(chi2, r.quantile) << "pass " << pass;
      }
    }
  }
}

// Outputs at any address: the values of an aligned fill.
TEST(Ranges, AnyAlignmentGivesTheSameValues) {
  const size_t n = 1500;
  for (int kind : {KESTREL_ENGINE_MT19937, KESTREL_ENGINE_RAND0}) {
    Owned a{kestrel_stream_new_seeded(kind, &kRangeSeed, 1, KESTREL_VARIANT_AUTO)};
    Owned b{kestrel_stream_new_seeded(kind, &kRangeSeed, 1, KESTREL_VARIANT_AUTO)};
    std::vector<double> aligned(n);
    std::vector<int64_t> bounded(n);
    std::vector<unsigned char> bytes(n * 8 + 8);
    std::vector<unsigned char> bounded_bytes(n * 8 + 8);
    ASSERT_EQ(kestrel_stream_fill_canonical_double(a.s, n, aligned.data()), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_bounded_int64(a.s, -7, 1000, n, bounded.data()), STATUS_OK);
    // Addresses one byte past an aligned one: no object of the type lives
    // there; the fills write their bytes.
    ASSERT_EQ(kestrel_stream_fill_canonical_double(
                  b.s, n, reinterpret_cast<double *>(bytes.data() + 1)),
              STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_bounded_int64(
                  b.s, -7, 1000, n, reinterpret_cast<int64_t *>(bounded_bytes.data() + 1)),
              STATUS_OK);
    EXPECT_EQ(memcmp(bytes.data() + 1, aligned.data(), n * 8), 0);
    EXPECT_EQ(memcmp(bounded_bytes.data() + 1, bounded.data(), n * 8), 0);
  }
}

TEST(Ranges, RefusalsWriteNothingAndMoveNothing) {
  Owned s{kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, KESTREL_VARIANT_AUTO)};
  Owned twin{kestrel_stream_copy(s.s)};
  int64_t out[2] = {42, 42};
  double d[2] = {42, 42};
  struct Refusal {
    const char *what;
    int status, expected;
  };
  const Refusal refusals[] = {
      {"lo > hi", kestrel_stream_fill_bounded_int64(s.s, 2, 1, 2, out), STATUS_BAD_PARAMETERS},
      {"lo > hi, null stream", kestrel_stream_fill_bounded_int64(nullptr, 2, 1, 0, nullptr),
       STATUS_BAD_PARAMETERS},
      {"unsigned lo > hi",
       kestrel_stream_fill_bounded_uint32(s.s, 5, 4, 1, reinterpret_cast<uint32_t *>(out)),
       STATUS_BAD_PARAMETERS},
      {"null stream", kestrel_stream_fill_bounded_int64(nullptr, 1, 2, 2, out),
       STATUS_NULL_ENGINE},
      {"null out", kestrel_stream_fill_bounded_uint64(s.s, 0, 9, 2, nullptr), STATUS_BAD_ARGUMENT},
      {"canonical, null stream", kestrel_stream_fill_canonical_double(nullptr, 2, d),
       STATUS_NULL_ENGINE},
      {"canonical, null out", kestrel_stream_fill_canonical_float(s.s, 2, nullptr),
       STATUS_BAD_ARGUMENT},
  };
  for (const Refusal &r : refusals) EXPECT_EQ(r.status, r.expected) << r.what;
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_ARGUMENT);  // the last one's
  EXPECT_EQ(out[0], 42);
  EXPECT_EQ(d[0], 42);
  EXPECT_EQ(kestrel_stream_fill_bounded_int32(s.s, 0, 0, 0, nullptr), STATUS_OK);
  EXPECT_EQ(next_raw(s.s), next_raw(twin.s));
}

// Seeds 2^57 and 3 x 2^57 make constant mcg59 streams (documented in
// docs/parallel-streams.md).  A fill that rejects that one value gives up
// with STATUS_UNSUPPORTED instead of never returning, and the stream still
// serves fills that accept it.
TEST(Ranges, FillsThatRejectEveryValueOfAConstantStreamGiveUp) {
  struct GiveUp {
    const char *what;
    uint64_t seed;
    int (*fill)(kestrel_stream s);
  };
  static uint64_t sink[64];
  const GiveUp cases[] = {
      {"64-bit words w s below 2^64 mod s", uint64_t(1) << 57,
       [](kestrel_stream s) {
         return kestrel_stream_fill_bounded_uint64(s, 0, 0xBFFFFFFFFFFFFFFFu, 64, sink);
       }},
      {"32-bit words", uint64_t(1) << 57,
       [](kestrel_stream s) {
         return kestrel_stream_fill_bounded_uint32(s, 0, 0xBFFFFFFFu, 64,
                                                   reinterpret_cast<uint32_t *>(sink));
       }},
      {"binomial candidates", uint64_t(3) << 57,
       [](kestrel_stream s) {
         return kestrel_stream_fill_binomial_int32(s, 20, 0.5, 64,
                                                   reinterpret_cast<int32_t *>(sink));
       }},
      {"multinomial's binomial candidates", uint64_t(3) << 57,
       [](kestrel_stream s) {
         const double p[] = {0.5, 0.25, 0.25};
         return kestrel_stream_fill_multinomial_int32(s, 20, 3, p, 21,
                                                      reinterpret_cast<int32_t *>(sink));
       }},
  };
  for (int variant : runnable_variants()) {
    for (const GiveUp &c : cases) {
      Owned s{kestrel_stream_new(KESTREL_ENGINE_MCG59, c.seed, variant)};
      EXPECT_EQ(c.fill(s.s), STATUS_UNSUPPORTED) << c.what << ", variant " << variant;
      EXPECT_EQ(kestrel_stream_get_status(), STATUS_UNSUPPORTED) << c.what;
      EXPECT_EQ(next_raw(s.s), c.seed) << c.what;
      uint64_t value = 7;
      EXPECT_EQ(kestrel_stream_fill_bounded_uint64(s.s, 5, 5, 1, &value), STATUS_OK);
      EXPECT_EQ(value, 5u);
      // The same fills on a stream of full period.
      Owned odd{kestrel_stream_new(KESTREL_ENGINE_MCG59, c.seed + 1, variant)};
      EXPECT_EQ(c.fill(odd.s), STATUS_OK) << c.what;
    }
  }
}

}  // namespace
