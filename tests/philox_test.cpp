// SPDX-License-Identifier: Apache-2.0
// philox4x32_10 in one variant, against Random123's philox4x32 with ten
// rounds (librandom123-dev): its published known answers, then the stream
// from a table of keys and counters (carries across the counter's words, the
// wrap at 2^128) in blocks of every size, u64 values as word pairs,
// skip-ahead and leapfrog against the counter arithmetic, the stream
// interface's raw fills, and construction errors.
#include <Random123/philox.h>

#include <random>

#include "engines/philox/philox.h"
#include "support/engines.h"

namespace variant = kt::variant;

namespace {

using Counter = r123::Philox4x32_R<10>::ctr_type;
using Key = r123::Philox4x32_R<10>::key_type;

// Random123's stream: the four words of each counter, counter after counter
// (incr carries into the higher words and wraps at 2^128).
std::vector<uint32_t> reference_words(uint64_t key, Counter counter, size_t count) {
  r123::Philox4x32_R<10> philox;
  const Key k = {{uint32_t(key), uint32_t(key >> 32)}};
  std::vector<uint32_t> words;
  while (words.size() < count) {
    const Counter out = philox(counter, k);
    for (int j = 0; j < 4; ++j) words.push_back(out[j]);
    counter.incr();
  }
  words.resize(count);
  return words;
}

Counter counter_of(uint64_t low, uint64_t high) {
  return {{uint32_t(low), uint32_t(low >> 32), uint32_t(high), uint32_t(high >> 32)}};
}

// The engine at word 0 of counter high x 2^64 + low.
kestrel_engine make_at(uint64_t key, uint64_t low, uint64_t high) {
  const uint64_t seeds[3] = {key, high, low};
  return V(new_philox4x32_10_engine_ex)(3, seeds);
}

// `count` words by uint blocks of sizes drawn from `sizes`, none past the
// count (the engine moves on exactly `count` words).
std::vector<uint32_t> draw_words(kestrel_engine engine, size_t count, std::mt19937 &sizes) {
  std::vector<uint32_t> words;
  while (words.size() < count) {
    int pick = int(sizes() % 6);
    while (size_t(kt::kBlockSizes[pick]) > count - words.size()) --pick;
    kt::append_uint_block(engine, kt::kBlockSizes[pick], words);
  }
  return words;
}

struct Start {
  const char *what;
  uint64_t key;
  uint64_t low, high;  // the counter's halves
};
constexpr uint64_t kAll = ~uint64_t{0};
const Start kStarts[] = {
    {"zero", 0, 0, 0},
    {"a key of both halves", 0x0123456789ABCDEFu, 42, 7},
    {"word 0 carries into word 1", 0xDEADBEEF, 0xFFFFFFF0u, 0},
    {"the low half carries into the high", 5, kAll - 9, 0x00000000FFFFFFFFu},
    {"word 2 carries into word 3", 5, kAll - 3, 0xFFFFFFFFu},
    {"the counter wraps at 2^128", kAll, kAll - 20, kAll},
};

}  // namespace

class Philox : public VariantTest {};

// Random123's own known answers (its kat_vectors, philox4x32 with 10
// rounds: counter, key, result).
TEST_F(Philox, PublishedKnownAnswers) {
  struct Answer {
    uint32_t counter[4];
    uint32_t key[2];
    uint32_t words[4];
  };
  const Answer answers[] = {
      {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
      {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
       {0xffffffff, 0xffffffff},
       {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
      {{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344},
       {0xa4093822, 0x299f31d0},
       {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
  };
  for (const Answer &a : answers) {
    const Counter c = {{a.counter[0], a.counter[1], a.counter[2], a.counter[3]}};
    const uint64_t key = uint64_t(a.key[1]) << 32 | a.key[0];
    EXPECT_EQ(reference_words(key, c, 4),
              std::vector<uint32_t>(a.words, a.words + 4));  // the oracle itself
    kestrel_engine engine =
        make_at(key, uint64_t(a.counter[1]) << 32 | a.counter[0],
                uint64_t(a.counter[3]) << 32 | a.counter[2]);
    ASSERT_NE(engine, nullptr);
    const std::array<uint32_t, 4> expected = {a.words[0], a.words[1], a.words[2], a.words[3]};
    EXPECT_EQ((kt::values_of<uint32_t, 4>(V(generate4_uint)(engine))), expected);
    V(delete_engine)(engine);
  }
}

TEST_F(Philox, TheStreamIsRandom123sInBlocksOfEverySize) {
  std::mt19937 sizes(26);
  for (const Start &start : kStarts) {
    SCOPED_TRACE(start.what);
    const std::vector<uint32_t> expected =
        reference_words(start.key, counter_of(start.low, start.high), 1500);
    kestrel_engine engine = make_at(start.key, start.low, start.high);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(draw_words(engine, expected.size(), sizes), expected);
    V(delete_engine)(engine);
  }
  // One seed: the key at counter 0; the single value is the next word.
  kestrel_engine engine = V(new_philox4x32_10_engine)(0x0123456789ABCDEFu);
  const std::vector<uint32_t> expected = reference_words(0x0123456789ABCDEFu, counter_of(0, 0), 3);
  EXPECT_EQ(V(generate_uint)(engine), expected[0]);
  EXPECT_EQ((kt::values_of<uint32_t, 1>(V(generate1_uint)(engine))[0]), expected[1]);
  V(delete_engine)(engine);
}

// Value k of a ulong block is word 2k + 2^32 word 2k + 1.
TEST_F(Philox, UlongValuesArePairsOfWords) {
  const Start &start = kStarts[3];
  const std::vector<uint32_t> words =
      reference_words(start.key, counter_of(start.low, start.high), 2 * (1 + 63 + 5));
  kestrel_engine engine = make_at(start.key, start.low, start.high);
  std::vector<uint64_t> values = {V(generate_ulong)(engine)};
  const auto b32 = kt::values_of<uint64_t, 32>(V(generate32_ulong)(engine));
  const auto b16 = kt::values_of<uint64_t, 16>(V(generate16_ulong)(engine));
  const auto b8 = kt::values_of<uint64_t, 8>(V(generate8_ulong)(engine));
  const auto b4 = kt::values_of<uint64_t, 4>(V(generate4_ulong)(engine));
  const auto b2 = kt::values_of<uint64_t, 2>(V(generate2_ulong)(engine));
  const auto b1 = kt::values_of<uint64_t, 1>(V(generate1_ulong)(engine));
  values.insert(values.end(), b32.begin(), b32.end());
  values.insert(values.end(), b16.begin(), b16.end());
  values.insert(values.end(), b8.begin(), b8.end());
  values.insert(values.end(), b4.begin(), b4.end());
  values.insert(values.end(), b2.begin(), b2.end());
  values.insert(values.end(), b1.begin(), b1.end());
  // Then five single words: the stream goes on where the pairs stopped.
  for (int k = 0; k < 5; ++k) values.push_back(V(generate_uint)(engine));
  for (size_t k = 0; k < 64; ++k) {
    ASSERT_EQ(values[k], uint64_t(words[2 * k + 1]) << 32 | words[2 * k]) << k;
  }
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(values[64 + k], words[128 + k]) << k;
  V(delete_engine)(engine);
}

// A skip of n values, from anywhere in the buffer, is n draws: the next
// value is Random123's word 4c + j at the new position.
TEST_F(Philox, SkipAheadIsTheCounterMovedOn) {
  const uint64_t counts[] = {0, 1, 3, 126, 127, 128, 129, 1000, uint64_t(1) << 34 | 5,
                             uint64_t(INT64_MAX)};
  const Start &start = kStarts[4];
  for (int drawn : {0, 5, 127}) {
    for (uint64_t count : counts) {
      SCOPED_TRACE(std::to_string(drawn) + " drawn, skip " + std::to_string(count));
      kestrel_engine engine = make_at(start.key, start.low, start.high);
      std::mt19937 sizes(drawn);
      draw_words(engine, drawn, sizes);
      ASSERT_EQ(V(skipahead_engine)(engine, int64_t(count)), engine);
      // Word drawn + count of the start, as counter and word.
      const unsigned __int128 position = (unsigned __int128)(drawn) + count;
      const unsigned __int128 counter =
          ((unsigned __int128)start.high << 64 | start.low) + (position >> 2);
      std::vector<uint32_t> expected =
          reference_words(start.key, counter_of(uint64_t(counter), uint64_t(counter >> 64)),
                          int(position & 3) + 300);
      expected.erase(expected.begin(), expected.begin() + int(position & 3));
      EXPECT_EQ(draw_words(engine, expected.size(), sizes), expected);
      V(delete_engine)(engine);
    }
  }
  kestrel_engine engine = V(new_philox4x32_10_engine)(1);
  const uint32_t before = V(generate_uint)(engine);
  EXPECT_EQ(V(skipahead_engine)(engine, -1), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
  EXPECT_NE(V(generate_uint)(engine), before);  // went on from where it was
  V(delete_engine)(engine);
}

// leapfrog(offset, stride): the values offset, offset + stride, ... of the
// engine's own sequence; a second leapfrog is a substream of the first, and
// a skip then moves by whole strides.
TEST_F(Philox, LeapfrogTakesEveryStrideThValue) {
  const Start &start = kStarts[2];
  const std::vector<uint32_t> all =
      reference_words(start.key, counter_of(start.low, start.high), 40000);
  struct Case {
    int32_t offset, stride;
    int32_t offset2, stride2;  // a second leapfrog, stride2 0 for none
    int64_t skip;
  };
  const Case cases[] = {{0, 1, 0, 0, 0},  {3, 2, 0, 0, 0},   {1, 4, 0, 0, 7},
                        {5, 7, 0, 0, 130}, {2, 3, 1, 5, 0},  {0, 65, 0, 0, 300}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "/" + std::to_string(c.stride));
    kestrel_engine engine = make_at(start.key, start.low, start.high);
    std::mt19937 sizes(c.stride);
    draw_words(engine, 9, sizes);
    ASSERT_EQ(V(leapfrog_engine)(engine, c.offset, c.stride), engine);
    int64_t first = 9 + c.offset, stride = c.stride;
    if (c.stride2 != 0) {
      ASSERT_EQ(V(leapfrog_engine)(engine, c.offset2, c.stride2), engine);
      first += int64_t(c.offset2) * stride;
      stride *= c.stride2;
    }
    ASSERT_EQ(V(skipahead_engine)(engine, c.skip), engine);
    first += c.skip * stride;
    const std::vector<uint32_t> got = draw_words(engine, 300, sizes);
    for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], all[first + k * stride]) << k;
    V(delete_engine)(engine);
  }
  kestrel_engine engine = V(new_philox4x32_10_engine)(1);
  EXPECT_EQ(V(leapfrog_engine)(engine, -1, 2), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(V(leapfrog_engine)(engine, 0, 0), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_STRIDE);
  // Strides near 2^62: positions taken modulo 2^130 (a value drawn, then
  // the next one but one of the strided sequence).
  ASSERT_EQ(V(leapfrog_engine)(engine, 0, INT32_MAX), engine);
  ASSERT_EQ(V(leapfrog_engine)(engine, 0, INT32_MAX), engine);
  V(generate_uint)(engine);
  ASSERT_EQ(V(leapfrog_engine)(engine, 1, 1), engine);
  const unsigned __int128 far = (unsigned __int128)2 * INT32_MAX * INT32_MAX;
  EXPECT_EQ(V(generate_uint)(engine),
            reference_words(1, counter_of(uint64_t(far >> 2), uint64_t(far >> 66)), 4)[far & 3]);
  // Strides whose product passes 2^64 are refused, the engine unchanged.
  const std::vector<unsigned char> before =
      kt::record_bytes(engine, sizeof(variant::PhiloxEngine));
  EXPECT_EQ(V(leapfrog_engine)(engine, 0, 5), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_BAD_STRIDE);
  EXPECT_EQ(kt::record_bytes(engine, sizeof(variant::PhiloxEngine)), before);
  V(delete_engine)(engine);
}

// The stream interface's raw fills, which make whole groups of counters in
// the output: Random123's words from every start, after skips that leave
// the stream inside a counter, as u32 and as u64 word pairs, and leapfrogged.
TEST_F(Philox, RawStreamFillsAreRandom123sWords) {
  for (const Start &start : kStarts) {
    const std::vector<uint32_t> all =
        reference_words(start.key, counter_of(start.low, start.high), 9000);
    const uint64_t seeds[3] = {start.key, start.high, start.low};
    for (uint64_t skip : {0, 1, 3, 258}) {
      SCOPED_TRACE(std::string(start.what) + ", skip " + std::to_string(skip));
      kestrel_stream stream =
          kestrel_stream_new_ex(KESTREL_ENGINE_PHILOX4X32_10, 3, seeds, kt::kThisVariant);
      ASSERT_NE(stream, nullptr);
      ASSERT_EQ(kestrel_stream_skip_ahead(stream, skip), STATUS_OK);
      std::vector<uint32_t> words(3001);
      ASSERT_EQ(kestrel_stream_fill_u32(stream, 3001, words.data()), STATUS_OK);
      std::vector<uint64_t> pairs(1001);  // from an odd word
      ASSERT_EQ(kestrel_stream_fill_u64(stream, 1001, pairs.data()), STATUS_OK);
      uint32_t next;
      ASSERT_EQ(kestrel_stream_fill_u32(stream, 1, &next), STATUS_OK);
      for (size_t k = 0; k < words.size(); ++k) ASSERT_EQ(words[k], all[skip + k]) << k;
      const size_t at = skip + words.size();
      for (size_t k = 0; k < pairs.size(); ++k) {
        ASSERT_EQ(pairs[k], uint64_t(all[at + 2 * k + 1]) << 32 | all[at + 2 * k]) << k;
      }
      EXPECT_EQ(next, all[at + 2 * pairs.size()]);
      kestrel_stream_delete(stream);
    }
    kestrel_stream stream = kestrel_stream_new_ex(KESTREL_ENGINE_PHILOX4X32_10, 3, seeds,
                                                  kt::kThisVariant);
    ASSERT_EQ(kestrel_stream_leapfrog(stream, 2, 3), STATUS_OK);
    std::vector<uint32_t> words(2000);
    ASSERT_EQ(kestrel_stream_fill_u32(stream, words.size(), words.data()), STATUS_OK);
    for (size_t k = 0; k < words.size(); ++k) ASSERT_EQ(words[k], all[2 + 3 * k]) << k;
    kestrel_stream_delete(stream);
  }
}

TEST_F(Philox, ConstructionChecksTheCountThenTheSeeds) {
  const uint64_t seeds[4] = {1, 2, 3, 4};
  struct Case {
    int32_t count;
    const uint64_t *seeds;
    int32_t status;
  };
  const Case cases[] = {{-1, seeds, STATUS_BAD_COUNT}, {4, seeds, STATUS_BAD_COUNT},
                        {4, nullptr, STATUS_BAD_COUNT}, {0, nullptr, STATUS_BAD_ARGUMENT},
                        {2, nullptr, STATUS_BAD_ARGUMENT}};
  for (const Case &c : cases) {
    V(set_status)(STATUS_OK);
    EXPECT_EQ(V(new_philox4x32_10_engine_ex)(c.count, c.seeds), nullptr);
    EXPECT_EQ(V(get_status)(), c.status) << c.count;
  }
  // Absent seeds are zero: {} is key 0 at counter 0, {key} stream 0.
  const uint64_t zero = 0;
  kestrel_engine none = V(new_philox4x32_10_engine_ex)(0, &zero);
  kestrel_engine key_only = V(new_philox4x32_10_engine_ex)(1, seeds);
  kestrel_engine stream = V(new_philox4x32_10_engine_ex)(2, seeds);
  EXPECT_EQ(V(generate_uint)(none), reference_words(0, counter_of(0, 0), 1)[0]);
  EXPECT_EQ(V(generate_uint)(key_only), reference_words(1, counter_of(0, 0), 1)[0]);
  EXPECT_EQ(V(generate_uint)(stream), reference_words(1, counter_of(0, 2), 1)[0]);
  for (kestrel_engine e : {none, key_only, stream}) V(delete_engine)(e);
}
