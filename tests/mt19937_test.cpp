// SPDX-License-Identifier: Apache-2.0
// mt19937 in one variant: check values, the stream against independent
// references (std::mt19937 loaded with the state of the published key
// initialisation written out below, and numpy's RandomState through
// mt19937_reference.inc), the word-taking around the end of the state, the
// real-valued blocks' conversion and rounding, and the unsupported operations.
//
// The exhaustive float conversion check is left out of the default run:
//   BUILD/tests/kestrel_tests_VARIANT --gtest_also_run_disabled_tests \
//       --gtest_filter='Mt19937.DISABLED_EveryWordThroughTheFloatConversion'
// (archavx512 on a processor without AVX-512: tools/run-avx512 -t 3000 ...
// with the same arguments).
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <random>
#include <sstream>

#include "engines/mt19937/mt19937.h"
#include "support/engines.h"
#include "support/test_allocation.h"

using kt::values_of;
namespace variant = kt::variant;
using variant::Mt19937Engine;

namespace {

constexpr int kStateWords = 624;
using State = std::array<uint32_t, kStateWords>;

#if defined(KESTREL_VARIANT_archavx512)
constexpr bool kRoundsOnce = true;  // the unsigned word in one rounding, always to nearest
#else
constexpr bool kRoundsOnce = false;
#endif

constexpr bool kFused = variant::kVectorBytes > 16;  // sse2 rounds the product apart

// The long streams run 90 times slower on the emulated AVX-512 processor.
constexpr size_t kLongStream = kRoundsOnce ? 100000 : 1000000;

struct ReferenceWord {
  size_t index;
  uint32_t word;
};
struct ReferenceKey {
  int length;  // of the key, whose words are key_word(length, k)
  std::vector<ReferenceWord> samples;
};
#include "mt19937_reference.inc"

Mt19937Engine *record(kestrel_engine engine) {
  return variant::as_record<Mt19937Engine>(engine);
}

State state_of(kestrel_engine engine) {
  State state;
  memcpy(state.data(), record(engine)->state, sizeof state);
  return state;
}

// Key word k of a key of `length` words (as in tools/gen_mt19937_reference.py).
uint32_t key_word(uint32_t length, uint32_t k) {
  uint32_t h = (length << 16) + k + 1;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ (h >> 16);
}

std::vector<uint32_t> key_of_length(int length) {
  std::vector<uint32_t> key(length);
  for (int k = 0; k < length; ++k) key[k] = key_word(length, k);
  return key;
}

// init_by_array of the MT19937 reference code (Matsumoto and Nishimura, 2002).
State key_initialised_state(const std::vector<uint32_t> &init_key) {
  const uint32_t key_length = static_cast<uint32_t>(init_key.size());
  State mt;
  mt[0] = 19650218u;
  for (uint32_t mti = 1; mti < 624; mti++) {
    mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + mti;
  }
  uint32_t i = 1, j = 0;
  for (uint32_t k = (624 > key_length ? 624 : key_length); k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + init_key[j] + j;
    i++;
    j++;
    if (i >= 624) { mt[0] = mt[623]; i = 1; }
    if (j >= key_length) j = 0;
  }
  for (uint32_t k = 623; k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - i;
    i++;
    if (i >= 624) { mt[0] = mt[623]; i = 1; }
  }
  mt[0] = 0x80000000u;
  return mt;
}

// std::mt19937 holding `state` with `position` of its words handed out
// (libstdc++ reads the 624 words, then the position).
std::mt19937 standard_engine(const State &state, int position = kStateWords) {
  std::stringstream text;
  for (uint32_t word : state) text << word << ' ';
  text << position;
  std::mt19937 engine;
  text >> engine;
  EXPECT_FALSE(text.fail());
  return engine;
}

// The state that std::mt19937 regenerates from `state`.
State standard_regeneration(const State &state) {
  std::mt19937 engine = standard_engine(state);
  engine();
  std::stringstream text;
  text << engine;
  State next;
  for (uint32_t &word : next) text >> word;
  return next;
}

std::vector<uint32_t> standard_words(const State &state, int position, size_t count) {
  std::mt19937 engine = standard_engine(state, position);
  std::vector<uint32_t> words(count);
  for (uint32_t &word : words) word = static_cast<uint32_t>(engine());
  return words;
}

// The word whose tempering gives y.
uint32_t untemper(uint32_t y) {
  y ^= y >> 18;
  y ^= (y << 15) & 0xEFC60000u;
  uint32_t x = y;
  for (int k = 0; k < 5; ++k) x = y ^ ((x << 7) & 0x9D2C5680u);
  uint32_t z = x;
  for (int k = 0; k < 3; ++k) z = x ^ (z >> 11);
  return z;
}

// An engine whose next words are `words` (at most 624), at the end of its state.
kestrel_engine engine_about_to_give(const std::vector<uint32_t> &words) {
  kestrel_engine engine = V(new_mt19937_engine)(1);
  Mt19937Engine *r = record(engine);
  r->position = kStateWords - static_cast<int>(words.size());
  for (size_t k = 0; k < words.size(); ++k) r->state[r->position + k] = untemper(words[k]);
  EXPECT_EQ(standard_words(state_of(engine), r->position, words.size()), words);
  return engine;
}

uint32_t bits_of(float x) {
  uint32_t bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}
uint64_t bits_of(double x) {
  uint64_t bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The two conversion rules of a word to float, in the thread's rounding mode:
// the signed conversion and then + 2^32 (sse2, archavx2), or one rounding.
float twice_rounded(uint32_t word) {
#pragma STDC FENV_ACCESS ON
  const float x = static_cast<float>(static_cast<int32_t>(word));
  return word >> 31 ? x + 0x1p32f : x;
}
float once_rounded(uint32_t word) {
#pragma STDC FENV_ACCESS ON
  double exact = word;
  asm("" : "+x"(exact));  // no folding into the unsigned conversion
  return static_cast<float>(exact);
}

// The emulated AVX-512 processor converts unsigned words of 2^31 or more to
// float as if their lowest bit were clear (0x80000081 gives 2^31, not
// 2^31 + 256), in vcvtudq2ps and vcvtusi2ss alike; converting through double
// is right there.  Where the processor's own conversion does that, the
// archavx512 expectations follow it.
bool unsigned_conversion_drops_lowest_bit() {
#if defined(KESTREL_VARIANT_archavx512)
  static const bool drops = [] {
    volatile uint32_t word = 0x80000081u;
    const bool faulty = static_cast<float>(word) == 0x1p31f;
    if (faulty) fprintf(stderr, "note: this processor converts 0x80000081 to 2^31\n");
    return faulty;
  }();
  return drops;
#else
  return false;
#endif
}

float variant_float(uint32_t word) {
  if (!kRoundsOnce) return twice_rounded(word);
  const bool lowest_bit_lost = word >> 31 && unsigned_conversion_drops_lowest_bit();
  return once_rounded(lowest_bit_lost ? word & ~1u : word);
}

// o + f * x as the variant forms it: two roundings in sse2, one fused otherwise.
template <class T>
T variant_scale_add(T x, T f, T o) {
#pragma STDC FENV_ACCESS ON
  return kFused ? std::fma(f, x, o) : f * x + o;  // no contraction: -ffp-contract=off
}

// A vector of the variant's width with lane j = first + j * step.
template <class T, class Vector>
Vector lanes_from(T first, T step) {
  T lanes[sizeof(Vector) / sizeof(T)];
  for (size_t j = 0; j < sizeof lanes / sizeof(T); ++j) lanes[j] = first + j * step;
  Vector vector;
  memcpy(&vector, lanes, sizeof vector);
  return vector;
}

using kt::real_block;
template <class T>
std::vector<T> unit_block(kestrel_engine engine, int n) {
  if constexpr (std::is_same_v<T, float>) {
    return real_block<float>(engine, n, variant::simd::splat_f32(0.0f),
                             variant::simd::splat_f32(0x1p-32f));
  } else {
    return real_block<double>(engine, n, variant::simd::splat_f64(0.0),
                              variant::simd::splat_f64(0x1p-32));
  }
}

enum class Drawn { uint_, float_, double_ };

// A block of o = 0, f = 2^-32: the words of a uint or double block, the
// values of a float block.
struct Draw {
  std::vector<uint32_t> words;
  std::vector<float> floats;
};
Draw draw(kestrel_engine engine, Drawn type, int n) {
  Draw out;
  if (type == Drawn::uint_) {
    kt::append_uint_block(engine, n, out.words);
  } else if (type == Drawn::float_) {
    out.floats = unit_block<float>(engine, n);
  } else {
    for (double value : unit_block<double>(engine, n)) {
      out.words.push_back(static_cast<uint32_t>(value * 0x1p32));
      EXPECT_EQ(value * 0x1p32, out.words.back());  // an exact word
    }
  }
  return out;
}

// How many values of `drawn` differ from what the words `expected` give.
size_t mismatches(const Draw &drawn, const uint32_t *expected) {
  size_t count = 0;
  for (size_t k = 0; k < drawn.words.size(); ++k) count += drawn.words[k] != expected[k];
  for (size_t k = 0; k < drawn.floats.size(); ++k) {
    count += drawn.floats[k] != variant_float(expected[k]) * 0x1p-32f;
  }
  return count;
}

}  // namespace

class Mt19937 : public VariantTest {};

TEST_F(Mt19937, CheckValues) {
  const uint32_t key4[] = {0x123, 0x234, 0x345, 0x456};
  const uint32_t ignored = 12345;
  struct Case {
    const char *construction;
    kestrel_engine engine;
    std::vector<ReferenceWord> words;
  };
  const Case cases[] = {
      {"key {0x123, 0x234, 0x345, 0x456}", V(new_mt19937_engine_ex)(4, key4),
       {{0, 1067595299}, {1, 955945823}, {2, 477289528}, {3, 4107218783}, {4, 4228976476},
        {623, 144400272}, {624, 3768408841}, {999, 3460025646}}},
      {"seed 5489", V(new_mt19937_engine)(5489),
       {{0, 3382763572}, {1, 956215839}, {2, 417760592}, {3, 166104981}, {4, 4181578304},
        {623, 2520172305}, {624, 3103970926}, {625, 3088322790}, {9999, 2375762794}}},
      {"seed 0", V(new_mt19937_engine)(0), {{0, 3626764237}, {1, 1654615998}, {2, 3255389356}}},
      {"seed 1", V(new_mt19937_engine)(1), {{0, 577090037}, {1, 2444712010}, {2, 3639700191}}},
      {"no key words", V(new_mt19937_engine_ex)(0, &ignored),
       {{0, 577090037}, {1, 2444712010}, {2, 3639700191}}},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.engine, nullptr) << c.construction;
    size_t drawn = 0;
    for (const ReferenceWord &expected : c.words) {
      uint32_t word = 0;
      for (; drawn <= expected.index; ++drawn) word = V(generate_uint)(c.engine);
      EXPECT_EQ(word, expected.word) << c.construction << ", word " << expected.index;
    }
    V(delete_engine)(c.engine);
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Mt19937, StreamsOfKeysOfEveryLengthEqualTheReferences) {
  std::mt19937 choices(20261222);
  for (const ReferenceKey &reference : kReferenceKeys) {
    const std::vector<uint32_t> key = key_of_length(reference.length);
    // The reference of the test against numpy's words first.
    const std::vector<uint32_t> expected =
        standard_words(key_initialised_state(key), kStateWords, kLongStream + 32);
    for (const ReferenceWord &sample : reference.samples) {
      if (sample.index < expected.size()) {
        ASSERT_EQ(expected[sample.index], sample.word) << "key of " << reference.length;
      }
    }
    kestrel_engine engine = V(new_mt19937_engine_ex)(reference.length, key.data());
    EXPECT_EQ(state_of(engine), key_initialised_state(key));
    // uint, float and double blocks of random sizes take one stream.
    size_t at = 0, wrong = 0, first_wrong = 0;
    while (at < kLongStream) {
      const int n = kt::kBlockSizes[choices() % 6];
      const Draw drawn = draw(engine, static_cast<Drawn>(choices() % 3), n);
      const size_t bad = mismatches(drawn, &expected[at]);
      if (bad != 0 && wrong == 0) first_wrong = at;
      wrong += bad;
      at += n;
    }
    EXPECT_EQ(wrong, 0u) << "key of " << reference.length << ", first block at " << first_wrong;
    V(delete_engine)(engine);
  }
}

TEST_F(Mt19937, RegenerationEqualsTheSequentialDefinition) {
  std::mt19937 random(624);
  State random_words, alternating, last_word_only{}, key_state = key_initialised_state({5489});
  for (uint32_t &word : random_words) word = static_cast<uint32_t>(random());
  for (int i = 0; i < kStateWords; ++i) alternating[i] = i % 3 == 0 ? 0xFFFFFFFFu : 0x7FFFFFFEu;
  last_word_only[623] = 0x80000001u;
  last_word_only[0] = 1;
  kestrel_engine engine = V(new_mt19937_engine)(1);
  for (const State &state : {random_words, alternating, last_word_only, key_state}) {
    memcpy(record(engine)->state, state.data(), sizeof state);
    State expected = state;
    for (int round = 0; round < 3; ++round) {
      variant::regenerate_state(record(engine));
      expected = standard_regeneration(expected);
      ASSERT_EQ(state_of(engine), expected) << "regeneration " << round;
    }
  }
  V(delete_engine)(engine);
}

// Every block size at every position from which it reaches the end of the
// state, for each kind of block, then one more word.
TEST_F(Mt19937, BlocksAroundTheEndOfTheState) {
  struct Case {
    int position, size, position_after;
  };
  std::vector<Case> cases = {{624, 4, 4}, {623, 2, 1}, {593, 32, 1}, {592, 32, 624}};
  for (int size : kt::kBlockSizes) {
    for (int p = kStateWords - size - 1; p <= kStateWords; ++p) {
      cases.push_back({p, size, p + size > kStateWords ? p + size - kStateWords : p + size});
    }
  }
  const State state = key_initialised_state(key_of_length(2));
  for (const Case &c : cases) {
    const std::vector<uint32_t> expected = standard_words(state, c.position, c.size + 1);
    for (Drawn type : {Drawn::uint_, Drawn::float_, Drawn::double_}) {
      kestrel_engine engine = V(new_mt19937_engine)(1);
      memcpy(record(engine)->state, state.data(), sizeof state);
      record(engine)->position = c.position;
      EXPECT_EQ(mismatches(draw(engine, type, c.size), expected.data()), 0u)
          << "block of " << c.size << " at " << c.position << ", type " << int(type);
      EXPECT_EQ(record(engine)->position, c.position_after);
      EXPECT_EQ(V(generate_uint)(engine), expected[c.size]);
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Mt19937, RealBlocksScaleWithTheVariantsRoundingLaneByLane) {
  // Lane j of o and f differ, so every lane of the result shows which it used.
  const auto float_o = lanes_from<float, variant::F32>(0.3f, -0.25f);
  const auto float_f = lanes_from<float, variant::F32>(3 * 0x1p-32f, 0x1p-35f);
  const auto double_o = lanes_from<double, variant::F64>(0.3, -0.25);
  const auto double_f = lanes_from<double, variant::F64>(3 * 0x1p-32, 0x1p-35);
  const auto o32 = values_of<float, variant::kFloatLanes>(float_o);
  const auto f32 = values_of<float, variant::kFloatLanes>(float_f);
  const auto o64 = values_of<double, variant::kDoubleLanes>(double_o);
  const auto f64 = values_of<double, variant::kDoubleLanes>(double_f);
  const uint32_t seed = 99;
  const std::vector<uint32_t> words = standard_words(key_initialised_state({seed}), kStateWords, 6000);
  kestrel_engine engine = V(new_mt19937_engine)(seed);
  std::mt19937 choices(3);
  size_t at = 0, wrong = 0, fused_differs = 0;
  while (at + 64 < words.size()) {
    const int n = kt::kBlockSizes[choices() % 6];
    if (choices() % 2 == 0) {
      const std::vector<float> values = real_block<float>(engine, n, float_o, float_f);
      for (int k = 0; k < n; ++k, ++at) {
        const float x = variant_float(words[at]);
        const int j = k % variant::kFloatLanes;
        wrong += values[k] != variant_scale_add(x, f32[j], o32[j]);
        fused_differs += std::fma(f32[j], x, o32[j]) != f32[j] * x + o32[j];
      }
    } else {
      const std::vector<double> values = real_block<double>(engine, n, double_o, double_f);
      for (int k = 0; k < n; ++k, ++at) {
        const double x = words[at];
        const int j = k % variant::kDoubleLanes;
        wrong += values[k] != variant_scale_add(x, f64[j], o64[j]);
        fused_differs += std::fma(f64[j], x, o64[j]) != f64[j] * x + o64[j];
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(fused_differs, 100u);  // the check tells the two ways of rounding apart
  V(delete_engine)(engine);
}

TEST_F(Mt19937, UnitIntervalCheckValues) {
  kestrel_engine fresh = V(new_mt19937_engine)(5489);
  const std::vector<float> floats = unit_block<float>(fresh, 32);
  EXPECT_EQ(bits_of(floats[0]), 0x3F49A0E0u);
  EXPECT_EQ(bits_of(floats[10]), kRoundsOnce ? 0x3F5DD297u : 0x3F5DD298u);
  const std::vector<uint32_t> words = standard_words(key_initialised_state({5489}), kStateWords, 32);
  std::vector<int> lanes_that_differ;
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(floats[k], variant_float(words[k]) * 0x1p-32f) << "lane " << k;
    if (twice_rounded(words[k]) != once_rounded(words[k])) lanes_that_differ.push_back(k);
  }
  EXPECT_EQ(lanes_that_differ, (std::vector<int>{10, 12, 13, 18, 28}));
  V(delete_engine)(fresh);

  fresh = V(new_mt19937_engine)(5489);
  const std::vector<double> doubles = unit_block<double>(fresh, 2);
  EXPECT_EQ(bits_of(doubles[0]), 0x3FE9341C06800000u);
  EXPECT_EQ(bits_of(doubles[1]), 0x3FCC7F590F800000u);
  V(delete_engine)(fresh);

  // Chosen words, as X before scaling by 2^-32: by the two rules, and as
  // a double.  0x80000081 and 0xFEFFFF7F are the ends of the words on
  // which the rules differ.
  struct Case {
    uint32_t word;
    float twice, once;
    uint64_t double_bits;
  };
  const Case cases[] = {
      {0x00000000u, 0.0f, 0.0f, 0x0000000000000000u},
      {0x7FFFFFFFu, 0x1p31f, 0x1p31f, 0x3FDFFFFFFFC00000u},
      {0x80000081u, 0x1p31f, 0x1.000002p31f, 0x3FE0000010200000u},
      {0xBFFFFF7Fu, 0x1.8p31f, 0x1.7FFFFEp31f, 0x3FE7FFFFEFE00000u},
      {0xFEFFFF7Fu, 0x1.FEp31f, 0x1.FDFFFEp31f, 0x3FEFDFFFEFE00000u},
      {0xFFFFFF7Fu, 0x1.FFFFFEp31f, 0x1.FFFFFEp31f, 0x3FEFFFFFEFE00000u},
      {0xFFFFFF80u, 0x1p32f, 0x1p32f, 0x3FEFFFFFF0000000u},
      {0xFFFFFFFFu, 0x1p32f, 0x1p32f, 0x3FEFFFFFFFE00000u},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(twice_rounded(c.word), c.twice);
    EXPECT_EQ(once_rounded(c.word), c.once);
    kestrel_engine engine = engine_about_to_give({c.word, c.word});
    EXPECT_EQ(unit_block<float>(engine, 1)[0], variant_float(c.word) * 0x1p-32f)
        << std::hex << c.word;
    EXPECT_EQ(bits_of(unit_block<double>(engine, 1)[0]), c.double_bits) << std::hex << c.word;
    V(delete_engine)(engine);
  }
  EXPECT_EQ(0x1p32f * 0x1p-32f, 1.0f);  // the 128 words from 0xFFFFFF80 give 1
}

TEST_F(Mt19937, RoundingModes) {
  // Words whose conversion or scaling is inexact.
  const std::vector<uint32_t> words = {
      (1u << 24) + 1, (1u << 24) + 3, 0x80000081u, 0xBFFFFF7Fu, 0xFEFFFF7Fu, 0xFFFFFF7Fu,
      0x12345679u,    0xDEADBEEFu,    0x7FFFFFC1u, 0xFFFFFFFFu, 0x01000005u, 0x9ABCDEF1u,
      0x00FFFFFFu,    0xC0000001u,    0x3FFFFFBFu, 0x87654321u};
  const int n = static_cast<int>(words.size());
  struct Parameters {
    float float_o, float_f;
    double double_o, double_f;
  };
  const Parameters parameters[] = {{0.0f, 1.0f, 0.0, 1.0},
                                   {0.3f, 3 * 0x1p-32f, 0.3, 3 * 0x1p-32}};
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    for (const Parameters &p : parameters) {
      // What each variant must give: the thread's mode, or always to nearest.
      std::fesetround(kRoundsOnce ? FE_TONEAREST : mode);
      std::vector<float> float_expected;
      std::vector<double> double_expected;
      for (uint32_t word : words) {
        float_expected.push_back(variant_scale_add(variant_float(word), p.float_f, p.float_o));
        double_expected.push_back(variant_scale_add<double>(word, p.double_f, p.double_o));
      }
      std::fesetround(FE_TONEAREST);
      std::vector<float> float_nearest;
      for (uint32_t word : words) {
        float_nearest.push_back(variant_scale_add(variant_float(word), p.float_f, p.float_o));
      }
      kestrel_engine engine = engine_about_to_give(words);
      kestrel_engine twin = engine_about_to_give(words);
      std::fesetround(mode);
      std::feclearexcept(FE_ALL_EXCEPT);
      const std::vector<float> floats = real_block<float>(
          engine, n, variant::simd::splat_f32(p.float_o), variant::simd::splat_f32(p.float_f));
      const std::vector<double> doubles =
          real_block<double>(twin, n, variant::simd::splat_f64(p.double_o),
                             variant::simd::splat_f64(p.double_f));
      const int raised = std::fetestexcept(FE_ALL_EXCEPT);
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(floats, float_expected) << "mode " << mode << ", o " << p.float_o;
      EXPECT_EQ(doubles, double_expected) << "mode " << mode << ", o " << p.double_o;
      if (kRoundsOnce) {
        EXPECT_EQ(raised, 0) << "mode " << mode;
      } else {
        EXPECT_NE(floats, float_nearest) << "the mode must change some value";
        EXPECT_NE(raised & FE_INEXACT, 0);
      }
      V(delete_engine)(engine);
      V(delete_engine)(twin);
    }
  }
}

TEST_F(Mt19937, UnsupportedOperationsLeaveTheEngineAsItWas) {
  kestrel_engine engine = V(new_mt19937_engine)(5489);
  V(generate4_uint)(engine);
  const size_t size = sizeof(Mt19937Engine);
  const auto before = kt::record_bytes(engine, size);
  auto expect_unsupported = [&](bool zero, const char *operation) {
    EXPECT_TRUE(zero) << operation;
    EXPECT_EQ(V(set_status)(STATUS_OK), STATUS_UNSUPPORTED) << operation;
    EXPECT_EQ(kt::record_bytes(engine, size), before) << operation;
  };
  expect_unsupported(kt::all_zero(V(generate1_ulong)(engine)), "generate1_ulong");
  expect_unsupported(kt::all_zero(V(generate2_ulong)(engine)), "generate2_ulong");
  expect_unsupported(kt::all_zero(V(generate4_ulong)(engine)), "generate4_ulong");
  expect_unsupported(kt::all_zero(V(generate8_ulong)(engine)), "generate8_ulong");
  expect_unsupported(kt::all_zero(V(generate16_ulong)(engine)), "generate16_ulong");
  expect_unsupported(kt::all_zero(V(generate32_ulong)(engine)), "generate32_ulong");
  expect_unsupported(V(generate_ulong)(engine) == 0, "generate_ulong");
  expect_unsupported(V(skipahead_engine)(engine, 5) == nullptr, "skipahead_engine");
  expect_unsupported(V(leapfrog_engine)(engine, 1, 3) == nullptr, "leapfrog_engine");
  EXPECT_EQ(V(generate_uint)(engine), 4181578304u);  // word 4 of the stream
  V(delete_engine)(engine);
}

TEST_F(Mt19937, ConstructionChecksInOrderAndFailuresChangeNothing) {
  const uint32_t key[3] = {1, 2, 3};
  struct Case {
    const char *call;
    int32_t count;
    const uint32_t *seeds;
    int failing_allocations;
    int32_t status;
  };
  const Case cases[] = {
      {"ex(-1, null)", -1, nullptr, 0, STATUS_BAD_COUNT},
      {"ex(-1, key)", -1, key, 1, STATUS_BAD_COUNT},
      {"ex(0, null)", 0, nullptr, 0, STATUS_BAD_ARGUMENT},
      {"ex(3, null)", 3, nullptr, 1, STATUS_BAD_ARGUMENT},
      {"ex(3, key), no memory", 3, key, 1, STATUS_NO_MEMORY},
  };
  const long live = kestrel::testing::live_records();
  for (const Case &c : cases) {
    V(set_status)(STATUS_OK);
    kestrel::testing::fail_next_allocations(c.failing_allocations);
    EXPECT_EQ(V(new_mt19937_engine_ex)(c.count, c.seeds), nullptr) << c.call;
    kestrel::testing::fail_next_allocations(0);
    EXPECT_EQ(V(get_status)(), c.status) << c.call;
    EXPECT_EQ(kestrel::testing::live_records(), live) << c.call;
  }
  V(set_status)(STATUS_OK);
  kestrel::testing::fail_next_allocations(1);
  EXPECT_EQ(V(new_mt19937_engine)(7), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_NO_MEMORY);

  // The failure's code stays through a success; a failed copy leaves its source.
  kestrel_engine engine = V(new_mt19937_engine)(7);
  ASSERT_NE(engine, nullptr);
  V(generate2_uint)(engine);
  const auto before = kt::record_bytes(engine, sizeof(Mt19937Engine));
  V(set_status)(STATUS_BAD_COUNT);
  kestrel::testing::fail_next_allocations(1);
  EXPECT_EQ(V(copy_engine)(engine), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_NO_MEMORY);
  EXPECT_EQ(kt::record_bytes(engine, sizeof(Mt19937Engine)), before);
  EXPECT_EQ(kestrel::testing::live_records(), live + 1);
  V(delete_engine)(engine);
}

TEST_F(Mt19937, AnySeedIsAKeyOfOneWordAndEveryKeyWordCounts) {
  for (uint32_t seed : {0u, 1u, 5489u, 0x80000000u, 0xFFFFFFFFu}) {
    kestrel_engine single = V(new_mt19937_engine)(seed);
    kestrel_engine keyed = V(new_mt19937_engine_ex)(1, &seed);
    EXPECT_EQ(state_of(single), key_initialised_state({seed})) << seed;
    EXPECT_EQ(state_of(keyed), state_of(single)) << seed;
    EXPECT_EQ(record(single)->position, kStateWords);
    EXPECT_EQ(record(keyed)->position, kStateWords);
    EXPECT_EQ(record(single)->kind, KESTREL_ENGINE_MT19937);
    V(delete_engine)(single);
    V(delete_engine)(keyed);
  }
  // The last word of a long key reaches the state.
  for (int length : {623, 624, 625, 1000}) {
    std::vector<uint32_t> key = key_of_length(length);
    kestrel_engine engine = V(new_mt19937_engine_ex)(length, key.data());
    key.back() ^= 1;
    kestrel_engine changed = V(new_mt19937_engine_ex)(length, key.data());
    EXPECT_NE(state_of(engine), state_of(changed)) << length;
    EXPECT_EQ(state_of(changed), key_initialised_state(key)) << length;
    V(delete_engine)(engine);
    V(delete_engine)(changed);
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Mt19937, ACopyContinuesTheStreamIndependently) {
  const std::vector<uint32_t> words = standard_words(key_initialised_state({31}), kStateWords, 3000);
  kestrel_engine source = V(new_mt19937_engine)(31);
  for (int i = 0; i < 1000; ++i) V(generate_uint)(source);
  kestrel_engine copy = V(copy_engine)(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(record(copy)->kind, KESTREL_ENGINE_MT19937);
  std::vector<uint32_t> from_copy;
  while (from_copy.size() < 2000) kt::append_uint_block(copy, 16, from_copy);
  EXPECT_EQ(from_copy, std::vector<uint32_t>(words.begin() + 1000, words.end()));
  EXPECT_EQ(V(generate_uint)(source), words[1000]);
  EXPECT_EQ(V(delete_engine)(copy), nullptr);
  EXPECT_EQ(V(generate_uint)(source), words[1001]);
  V(delete_engine)(source);
}

// Every word through this variant's conversion: it must follow the variant's
// rule, and the rules differ on 353,697,792 words, half of them upward.  On
// the emulated AVX-512 processor the words whose lowest bit it loses
// (2^31 / 512 of them) are counted apart.
TEST_F(Mt19937, DISABLED_EveryWordThroughTheFloatConversion) {
  constexpr int kChunk = 1 << 12;
  alignas(64) uint32_t words[kChunk];
  alignas(64) float converted[kChunk];
  uint64_t off_rule = 0, unexplained = 0, differing = 0, upward = 0;
  uint32_t lowest = 0xFFFFFFFFu, highest = 0;
  for (uint64_t start = 0; start < (uint64_t{1} << 32); start += kChunk) {
    for (int j = 0; j < kChunk; ++j) words[j] = static_cast<uint32_t>(start + j);
    for (int j = 0; j < kChunk; j += variant::kWordLanes) {
      const variant::F32 x = variant::simd::u32_to_f32(variant::simd::load_u32(words + j));
      memcpy(converted + j, &x, sizeof x);
    }
    for (int j = 0; j < kChunk; ++j) {
      const float twice = twice_rounded(words[j]), once = once_rounded(words[j]);
      if (converted[j] != (kRoundsOnce ? once : twice)) {
        ++off_rule;
        unexplained += converted[j] != variant_float(words[j]);
      }
      if (twice != once) {
        ++differing;
        upward += twice > once;
        lowest = std::min(lowest, words[j]);
        highest = std::max(highest, words[j]);
      }
    }
  }
  printf("%s: %llu words off the rule, %llu of the rules' differences\n", kt::variant_name(),
         static_cast<unsigned long long>(off_rule), static_cast<unsigned long long>(differing));
  EXPECT_EQ(unexplained, 0u);
  EXPECT_EQ(off_rule, unsigned_conversion_drops_lowest_bit() ? (1u << 31) / 512 : 0u);
  EXPECT_EQ(differing, 353697792u);
  EXPECT_EQ(upward, 353697792u / 2);
  EXPECT_EQ(lowest, 0x80000081u);
  EXPECT_EQ(highest, 0xFEFFFF7Fu);
}
