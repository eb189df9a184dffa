// SPDX-License-Identifier: Apache-2.0
// The mt19937 jump: by 1000 and by 10^6 words it equals std::mt19937 drawing
// and discarding them, from positions all over the 624-word block and from
// windows that no regeneration made; by k 2^128 words it agrees with numpy's
// MT19937.jumped(k) where numpy's position handling allows (see below).
//
// The polynomials of the small distances and numpy's words come from
// tools/gen_mt19937_jump.py (its tests and numpy outputs).
#include <random>
#include <sstream>

#include "engines/engine_state.h"
#include "engines/mt19937/jump.h"
#include "support/variant_under_test.h"

namespace mt19937 = kestrel::mt19937;
using kestrel::EngineState;

namespace {

struct NumpyJump {
  int jumps;
  int position;  // numpy's pos after jumped(jumps)
  std::vector<uint32_t> words;
};
#include "mt19937_jump_numpy.inc"
#include "mt19937_jump_polynomials.inc"

constexpr int kWords = mt19937::kWords;

struct Window {
  uint32_t words[kWords];
  int position;
};

Window window_of(const std::mt19937 &engine) {
  std::stringstream text;
  text << engine;
  Window w;
  for (uint32_t &word : w.words) text >> word;
  text >> w.position;
  return w;
}

std::mt19937 engine_of(const Window &w) {
  std::stringstream text;
  for (uint32_t word : w.words) text << word << ' ';
  text << w.position;
  std::mt19937 engine;
  text >> engine;
  EXPECT_FALSE(text.fail());
  return engine;
}

std::vector<uint32_t> next_words(std::mt19937 engine, size_t count) {
  std::vector<uint32_t> out(count);
  for (uint32_t &word : out) word = static_cast<uint32_t>(engine());
  return out;
}

TEST(Mt19937Jump, SmallDistancesEqualDrawingAndDiscarding) {
  struct Distance {
    const mt19937::JumpPolynomial &polynomial;
    unsigned long long words;
  };
  const Distance distances[] = {{kJump1000, 1000}, {kJump1000000, 1000000}};
  std::mt19937 arbitrary(20240607);
  Window unmade;  // a window of any words: its last word follows no recurrence
  for (uint32_t &word : unmade.words) word = static_cast<uint32_t>(arbitrary());
  unmade.position = 0;
  for (const Distance &d : distances) {
    for (unsigned draws : {0u, 1u, 2u, 396u, 397u, 623u, 624u, 625u, 1000u, 1247u}) {
      SCOPED_TRACE("J " + std::to_string(d.words) + ", draws " + std::to_string(draws));
      std::mt19937 standard(5489);
      standard.discard(draws);
      Window w = window_of(standard);
      mt19937::jump(w.words, d.polynomial);
      standard.discard(d.words);
      EXPECT_EQ(next_words(engine_of(w), 1500), next_words(standard, 1500));
    }
    for (int position : {0, 1, 500, 624}) {
      SCOPED_TRACE("J " + std::to_string(d.words) + ", unmade window, position " +
                   std::to_string(position));
      Window w = unmade;
      w.position = position;
      std::mt19937 standard = engine_of(w);
      mt19937::jump(w.words, d.polynomial);
      standard.discard(d.words);
      EXPECT_EQ(next_words(engine_of(w), 1500), next_words(standard, 1500));
    }
  }
}

// numpy's jumped() reads its 624 words as a window that starts at its pos
// (0 for pos 624), whatever of it was handed out, jumps that window by
// 2^128 and leaves the result rotated in its array with pos moved back 35.
// From the state of RandomState([5489]) after 624 words (the block of words
// 624 ... 1247, all used, pos 624), jumped(k) therefore hands out word
// 624 + k 2^128 on (not 1248 + k 2^128, as drawing would), and only for
// 624 - pos = 35 k words: its next regeneration reads the rotated array and
// leaves the sequence.  Here: a fresh engine seeded 5489, whose next word is
// word 624 of the stream, moved on by k jumps through the engine state.
TEST(Mt19937Jump, AgreesWithNumpyWhereNumpyFollowsTheSequence) {
  for (const NumpyJump &expected : kNumpyJumps) {
    SCOPED_TRACE("jumps " + std::to_string(expected.jumps));
    kestrel_engine engine = V(new_mt19937_engine)(5489);
    EngineState state;
    ASSERT_EQ(kt::variant::read_engine_state(engine, &state), STATUS_OK);
    mt19937::jump_2pow128(state.words, expected.jumps);
    ASSERT_EQ(kt::variant::write_engine_state(engine, state), STATUS_OK);
    const size_t agreeing = kWords - expected.position;
    ASSERT_EQ(agreeing, 35u * expected.jumps);
    ASSERT_EQ(expected.words.size(), agreeing + 1);
    std::vector<uint32_t> words;
    for (size_t k = 0; k <= agreeing; ++k) words.push_back(V(generate_uint)(engine));
    EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.end() - 1),
              std::vector<uint32_t>(expected.words.begin(), expected.words.end() - 1));
    EXPECT_NE(words.back(), expected.words.back()) << "numpy's first word off the sequence";
    V(delete_engine)(engine);
  }
}

// A jump of count 2^128 words is one polynomial computed for the count: it
// equals count jumps by the generated polynomial of 2^128 (which agrees
// with numpy above), from any position, and any count returns, 2^64 - 1
// included.
TEST(Mt19937Jump, CountedJumpsAreRepeatedJumps) {
  std::mt19937 standard(1);
  standard.discard(300);
  const Window start = window_of(standard);
  for (uint64_t count : {0u, 1u, 2u, 3u, 6u, 17u}) {
    SCOPED_TRACE("count " + std::to_string(count));
    Window repeated = start, counted = start;
    for (uint64_t k = 0; k < count; ++k)
      ASSERT_TRUE(mt19937::jump(repeated.words, mt19937::kJump2Pow128));
    ASSERT_TRUE(mt19937::jump_2pow128(counted.words, count));
    EXPECT_EQ(memcmp(repeated.words, counted.words, sizeof counted.words), 0);
  }
  Window none = start;
  ASSERT_TRUE(mt19937::jump_2pow128(none.words, 0));
  EXPECT_EQ(next_words(engine_of(none), 700), next_words(standard, 700));
  // Counts that no repetition reaches: sums of two counts are two jumps.
  struct Split {
    uint64_t whole, first;
  };
  for (const Split &split : {Split{UINT64_MAX, uint64_t(1) << 63}, Split{UINT64_MAX, 1},
                             Split{(uint64_t(1) << 40) + 5, 3}}) {
    SCOPED_TRACE("count " + std::to_string(split.whole));
    Window whole = start, parts = start;
    ASSERT_TRUE(mt19937::jump_2pow128(whole.words, split.whole));
    ASSERT_TRUE(mt19937::jump_2pow128(parts.words, split.first));
    ASSERT_TRUE(mt19937::jump_2pow128(parts.words, split.whole - split.first));
    EXPECT_EQ(memcmp(whole.words, parts.words, sizeof whole.words), 0);
  }
}

}  // namespace

namespace {

// Jumps of any distance, their polynomial computed when asked, equal
// std::mt19937 drawing and discarding as many words: distances of one word
// of the polynomial, of a few squarings, and of every bit pattern below
// 2^23; and for distances beyond drawing, sums of two are two jumps.
TEST(Mt19937Jump, AnyDistanceEqualsDrawingAndDiscarding) {
  for (unsigned long long distance : {0ull, 1ull, 623ull, 624ull, 625ull, 16383ull, 16384ull,
                                      19937ull, 1000000ull + 3, (1ull << 22) + 12345,
                                      (1ull << 23) - 1}) {
    for (unsigned draws : {0u, 5u, 624u}) {
      SCOPED_TRACE("distance " + std::to_string(distance) + ", draws " + std::to_string(draws));
      std::mt19937 standard(5489);
      standard.discard(draws);
      Window w = window_of(standard);
      ASSERT_TRUE(mt19937::jump_by(w.words, distance));
      standard.discard(distance);
      EXPECT_EQ(next_words(engine_of(w), 700), next_words(standard, 700));
    }
  }
  std::mt19937 standard(7);
  standard.discard(100);
  const Window start = window_of(standard);
  for (uint64_t first : {uint64_t(1) << 63, uint64_t(12345)}) {
    Window whole = start, parts = start;
    ASSERT_TRUE(mt19937::jump_by(whole.words, UINT64_MAX));
    ASSERT_TRUE(mt19937::jump_by(parts.words, first));
    ASSERT_TRUE(mt19937::jump_by(parts.words, UINT64_MAX - first));
    EXPECT_EQ(memcmp(whole.words, parts.words, sizeof whole.words), 0) << first;
  }
}

// Squaring modulo x P(x) has two reductions, the baseline's and AVX2's,
// chosen by the processor: both give x^(2 J) from x^J, which moves a window
// as std::mt19937 discarding 2 J words does.
TEST(Mt19937Jump, BothSquaringsAgreeWithDiscarding) {
  for (bool avx2 : {false, true}) {
    mt19937::JumpPolynomial g;
    memcpy(g, kJump1000000, sizeof g);
    if (!mt19937::square(g, avx2)) {
      EXPECT_TRUE(avx2) << "the baseline runs everywhere";
      continue;
    }
    SCOPED_TRACE(avx2 ? "avx2" : "baseline");
    std::mt19937 standard(5489);
    Window w = window_of(standard);
    ASSERT_TRUE(mt19937::jump(w.words, g));
    standard.discard(2000000);
    EXPECT_EQ(next_words(engine_of(w), 700), next_words(standard, 700));
  }
}

}  // namespace
