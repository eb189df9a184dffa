// SPDX-License-Identifier: Apache-2.0
// Seeding from entropy against numpy (SeedSequence, MT19937 and its
// Generator), the standard library's congruential engines and statistics.
#include <kestrel_stream.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "stream_support.h"

namespace {

using stream_support::Owned;
using stream_support::raw_values;
using stream_support::runnable_variants;

struct SeedSequenceCase {
  std::vector<uint32_t> words, key;
  std::array<uint32_t, 8> state;
};
struct NumpyMt19937Case {
  std::vector<uint32_t> words;
  std::array<uint32_t, 10> raw;
  std::array<double, 6> doubles;
};
#include "seeding_numpy.inc"

Owned seeded(int kind, const std::vector<uint32_t> &words, int variant = KESTREL_VARIANT_AUTO) {
  return {kestrel_stream_new_seeded(kind, words.data(), words.size(), variant)};
}

std::vector<uint64_t> raw(kestrel_stream s, size_t n) { return raw_values(s, n); }

TEST(Seeding, SeedSequenceWordsEqualNumpys) {
  for (const SeedSequenceCase &c : kSeedSequenceCases) {
    SCOPED_TRACE(::testing::PrintToString(c.words) + " key " + ::testing::PrintToString(c.key));
    std::array<uint32_t, 8> state{};
    ASSERT_EQ(kestrel_seed_sequence_generate(c.words.data(), c.words.size(), c.key.data(),
                                             c.key.size(), state.size(), state.data()),
              STATUS_OK);
    EXPECT_EQ(state, c.state);
  }
}

TEST(Seeding, Mt19937StreamsEqualNumpysMt19937OnEveryVariant) {
  for (const NumpyMt19937Case &c : kNumpyMt19937Cases) {
    for (int variant : runnable_variants()) {
      SCOPED_TRACE(::testing::PrintToString(c.words) + " " + kestrel_variant_name(variant));
      Owned stream = seeded(KESTREL_ENGINE_MT19937, c.words, variant);
      ASSERT_NE(stream.s, nullptr);
      const std::vector<uint64_t> values = raw(stream.s, kNumpyRawAt[9] + 1);
      for (size_t i = 0; i < c.raw.size(); ++i) EXPECT_EQ(values[kNumpyRawAt[i]], c.raw[i]) << i;
      // numpy's Generator(MT19937(seed)).random(), bit for bit.
      Owned again = seeded(KESTREL_ENGINE_MT19937, c.words, variant);
      std::array<double, 6> doubles{};
      ASSERT_EQ(kestrel_stream_fill_canonical_double(again.s, doubles.size(), doubles.data()),
                STATUS_OK);
      EXPECT_EQ(doubles, c.doubles);
    }
  }
}

// The documented derivation: the first raw value from the first two
// SeedSequence words (numpy's, from the table), then the kind's recurrence
// (the standard library's engines), the same on every variant.
TEST(Seeding, CongruentialStreamsStartWhereTheDocsSayOnEveryVariant) {
  using Mcg59 = std::linear_congruential_engine<uint64_t, 302875106592253u, 0, uint64_t(1) << 59>;
  using Mcg31m1 = std::linear_congruential_engine<uint64_t, 1132489760, 0, 2147483647>;
  const size_t n = 3000;
  for (const SeedSequenceCase &c : kSeedSequenceCases) {
    if (!c.key.empty() || c.words.empty()) continue;
    const uint64_t x = uint64_t(c.state[0]) | uint64_t(c.state[1]) << 32;
    const uint64_t first31 = 1 + x % 2147483646u;
    const uint64_t first59 = (x >> 5) | 1;
    auto model = [&](auto engine, uint64_t first) {
      std::vector<uint64_t> values{first};
      while (values.size() < n) values.push_back(engine());
      return values;
    };
    const std::vector<uint64_t> expected[] = {
        model(std::minstd_rand0(first31), first31), model(std::minstd_rand(first31), first31),
        model(Mcg31m1(first31), first31), model(Mcg59(first59), first59)};
    for (int kind : {KESTREL_ENGINE_RAND0, KESTREL_ENGINE_RAND, KESTREL_ENGINE_MCG31M1,
                     KESTREL_ENGINE_MCG59}) {
      for (int variant : runnable_variants()) {
        SCOPED_TRACE(::testing::PrintToString(c.words) + " kind " + std::to_string(kind) + " " +
                     kestrel_variant_name(variant));
        Owned stream = seeded(kind, c.words, variant);
        ASSERT_NE(stream.s, nullptr);
        EXPECT_EQ(raw(stream.s, n), expected[kind]);
      }
    }
  }
}

// philox4x32_10: the key is the first two SeedSequence words, little end
// first, at counter 0 of stream id 0.
TEST(Seeding, PhiloxKeysAreTheFirstTwoWords) {
  const std::vector<uint32_t> cases[] = {{0}, {5489}, {1, 2, 3, 4, 5, 6}};
  for (const std::vector<uint32_t> &words : cases) {
    uint32_t pair[2];
    ASSERT_EQ(kestrel_seed_sequence_generate(words.data(), words.size(), nullptr, 0, 2, pair),
              STATUS_OK);
    const uint64_t key = uint64_t(pair[1]) << 32 | pair[0];
    for (int variant : runnable_variants()) {
      SCOPED_TRACE(::testing::PrintToString(words) + " " + kestrel_variant_name(variant));
      Owned stream = seeded(KESTREL_ENGINE_PHILOX4X32_10, words, variant);
      Owned direct{kestrel_stream_new_philox(key, 0, variant)};
      ASSERT_NE(stream.s, nullptr);
      EXPECT_EQ(raw(stream.s, 300), raw(direct.s, 300));
      EXPECT_EQ(kestrel_stream_skips_fast(stream.s), 1);
    }
  }
}

// One stream per seed 0 .. 10^4: the first values, scaled to [0, 1), fill
// 100 equal bins as uniform values do (chi-square, 99 degrees of freedom,
// below its 0.9999 quantile 157.0).  Raw seeding puts them all in bin 0.
TEST(Seeding, FirstValuesOfSmallSeedsSpreadLikeUniformValues) {
  for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    const double range = kind == KESTREL_ENGINE_MCG59 ? std::ldexp(1.0, 59)
                         : kind == KESTREL_ENGINE_MT19937 || kind == KESTREL_ENGINE_PHILOX4X32_10
                             ? std::ldexp(1.0, 32)
                             : 2147483647.0;
    std::array<double, 100> bins{};
    const uint32_t seeds = 10001;
    for (uint32_t seed = 0; seed < seeds; ++seed) {
      Owned stream = seeded(kind, {seed});
      bins[size_t(double(raw(stream.s, 1)[0]) / range * bins.size())] += 1;
    }
    double chi2 = 0;
    for (double count : bins) {
      const double expected = double(seeds) / bins.size();
      chi2 += (count - expected) * (count - expected) / expected;
    }
    EXPECT_LT(chi2, 157.0) << "kind " << kind;
  }
}

TEST(Seeding, SystemEntropyIsReadBackAndReproducesTheStream) {
  for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    Owned first{kestrel_stream_new_seeded(kind, nullptr, 0, KESTREL_VARIANT_AUTO)};
    Owned second{kestrel_stream_new_seeded(kind, nullptr, 0, KESTREL_VARIANT_AUTO)};
    ASSERT_NE(first.s, nullptr);
    size_t count = 0;
    ASSERT_EQ(kestrel_stream_seed_words(first.s, nullptr, 0, &count), STATUS_OK);
    ASSERT_EQ(count, 4u);
    std::vector<uint32_t> words(5, 77u);
    EXPECT_EQ(kestrel_stream_seed_words(first.s, words.data(), 3, &count), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(words, std::vector<uint32_t>(5, 77u));
    ASSERT_EQ(kestrel_stream_seed_words(first.s, words.data(), words.size(), &count), STATUS_OK);
    words.resize(4);
    Owned again = seeded(kind, words);
    Owned copy{kestrel_stream_copy(first.s)};
    std::vector<uint32_t> copied(4);
    ASSERT_EQ(kestrel_stream_seed_words(copy.s, copied.data(), 4, &count), STATUS_OK);
    EXPECT_EQ(copied, words);
    const std::vector<uint64_t> values = raw(first.s, 1000);
    EXPECT_EQ(raw(again.s, 1000), values);
    EXPECT_NE(raw(second.s, 1000), values);
    // Given words are kept as given.
    Owned given = seeded(kind, {1, 2, 3, 4, 5, 6});
    std::vector<uint32_t> back(6);
    ASSERT_EQ(kestrel_stream_seed_words(given.s, back.data(), back.size(), &count), STATUS_OK);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(back, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  }
}

// Seeded streams split and save as raw-seeded ones do; children report the
// parent's words.
TEST(Seeding, SeededStreamsSpawnLeapfrogAndSave) {
  for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    Owned parent = seeded(kind, {7, 8});
    kestrel_stream children[2] = {nullptr, nullptr};
    ASSERT_EQ(kestrel_stream_spawn(parent.s, 2, 1000, children), STATUS_OK);
    Owned first{children[0]}, second{children[1]};
    std::vector<uint32_t> words(2);
    size_t count = 0;
    ASSERT_EQ(kestrel_stream_seed_words(second.s, words.data(), 2, &count), STATUS_OK);
    EXPECT_EQ(words, (std::vector<uint32_t>{7, 8}));
    if (kind != KESTREL_ENGINE_MT19937) {
      // Child 1 starts 1000 values on, as a skip of the parent would.
      Owned skipped = seeded(kind, {7, 8});
      ASSERT_EQ(kestrel_stream_skip_ahead(skipped.s, 1000), STATUS_OK);
      EXPECT_EQ(raw(first.s, 10), raw(skipped.s, 10));
      EXPECT_EQ(kestrel_stream_leapfrog(second.s, 1, 3), STATUS_OK);
    }
    unsigned char state[KESTREL_STREAM_STATE_BYTES];
    size_t size = 0;
    ASSERT_EQ(kestrel_stream_save(parent.s, state, sizeof state, &size), STATUS_OK);
    Owned loaded = seeded(kind, {99});
    ASSERT_EQ(kestrel_stream_load(loaded.s, state, size), STATUS_OK);
    EXPECT_EQ(raw(loaded.s, 700), raw(parent.s, 700));
  }
}

TEST(Seeding, RefusalsNameTheirStatus) {
  const uint32_t word = 1;
  struct Refusal {
    const char *what;
    kestrel_stream stream;
    int status;
  };
  const Refusal refusals[] = {
      {"unknown kind", kestrel_stream_new_seeded(99, &word, 1, KESTREL_VARIANT_AUTO),
       STATUS_BAD_ARGUMENT},
      {"unknown variant", kestrel_stream_new_seeded(0, &word, 1, 17), STATUS_BAD_ARGUMENT},
      {"null words", kestrel_stream_new_seeded(0, nullptr, 2, KESTREL_VARIANT_AUTO),
       STATUS_BAD_ARGUMENT},
      {"null key", kestrel_stream_new_seeded_key(0, &word, 1, nullptr, 1, KESTREL_VARIANT_AUTO),
       STATUS_BAD_ARGUMENT},
  };
  for (const Refusal &r : refusals) {
    EXPECT_EQ(r.stream, nullptr) << r.what;
    kestrel_stream_delete(r.stream);
  }
  kestrel_stream_set_status(0);
  EXPECT_EQ(kestrel_stream_new_seeded(0, nullptr, 2, KESTREL_VARIANT_AUTO), nullptr);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_ARGUMENT);

  Owned plain{kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, KESTREL_VARIANT_AUTO)};
  size_t count = 12345;
  EXPECT_EQ(kestrel_stream_seed_words(plain.s, nullptr, 0, &count), STATUS_UNSUPPORTED);
  EXPECT_EQ(count, 12345u);
  EXPECT_EQ(kestrel_stream_seed_words(nullptr, nullptr, 0, &count), STATUS_NULL_ENGINE);
  uint32_t out = 0;
  EXPECT_EQ(kestrel_seed_sequence_generate(nullptr, 1, nullptr, 0, 1, &out), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(kestrel_seed_sequence_generate(&word, 1, nullptr, 0, 1, nullptr), STATUS_BAD_ARGUMENT);
}

}  // namespace
