// SPDX-License-Identifier: Apache-2.0
// rand0, rand and mcg31m1 in one variant: check values, the raw streams
// against the C++ standard library's engines, and the real-valued blocks
// that the distributions draw through.
#include <cfenv>
#include <cmath>
#include <random>

#include "support/congruential.h"
#include "support/scale_add.h"

using kt::values_of;
namespace variant = kt::variant;

namespace {

using kt::Congruential;
// The three kinds share the modulus 2^31 - 1 and differ in multiplier and in their first output,
// so the tests below loop over them with the same expectations.
constexpr Congruential kKinds[] = {kt::kRand0, kt::kRand, kt::kMcg31m1};

// The kind's stream from `seed` by the standard library.
std::vector<uint64_t> stream_from_seed(const Congruential &kind, uint32_t seed, size_t count) {
  return kt::reference_stream(kind, kt::first_output(kind, seed), count);
}

}  // namespace

class Mcg31 : public VariantTest {};

TEST_F(Mcg31, CheckValuesOfTheThreeKinds) {
  struct Case {
    kt::MakeEngine make;
    uint32_t seed;
    // Its length also sets how many single values are drawn before the comparison.
    std::vector<uint32_t> first;
    // Counted from one, with 0 for a case that does not check it. Zero cannot be a real output, as
    // a nonzero state stays nonzero under these multipliers.
    uint32_t ten_thousandth;
  };
  const Case cases[] = {
      {V(new_rand0_engine), 1, {16807, 282475249, 1622650073, 984943658, 1144108930, 470211272}, 1043618065},
      {V(new_rand_engine), 1, {48271, 182605794, 1291394886, 1914720637, 2078669041, 407355683}, 399268537},
      {V(new_mcg31m1_engine), 1, {1, 1132489760, 826537482, 289798557, 480863449, 1381340036}, 378057968},
      {V(new_mcg31m1_engine), 12345, {12345}, 0},
      {V(new_rand0_engine), 12345, {207482415}, 0},
  };
  for (const Case &c : cases) {
    kestrel_engine engine = c.make(c.seed);
    std::vector<uint32_t> first;
    for (size_t i = 0; i < c.first.size(); ++i) first.push_back(V(generate_uint)(engine));
    EXPECT_EQ(first, c.first);
    if (c.ten_thousandth != 0) {
      uint32_t last = 0;
      // Starts at the number of values already drawn: after six, 9994 more calls leave the 10000th
      // in last.
      for (size_t i = c.first.size(); i < 10000; ++i) last = V(generate_uint)(engine);
      EXPECT_EQ(last, c.ten_thousandth);
    }
    V(delete_engine)(engine);
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Mcg31, SeedsThatReduceToZeroOrOneGiveTheEngineOfSeedOne) {
  for (const Congruential &kind : kKinds) {
    kestrel_engine one = kt::make(kind, 1);
    // Taken before any draw. Comparing the records byte by byte covers all of the state, where
    // comparing first outputs would cover only a part.
    const auto expected = kt::record_bytes(one, sizeof(variant::CongruentialEngine));
    // Modulo 2^31 - 1, the seeds 0, 2147483647 and 4294967294 reduce to 0, and 2147483648 and
    // 4294967295 reduce to 1.
    for (uint32_t seed : {0u, 2147483647u, 2147483648u, 4294967294u, 4294967295u}) {
      kestrel_engine engine = kt::make(kind, seed);
      EXPECT_EQ(kt::record_bytes(engine, sizeof(variant::CongruentialEngine)), expected)
          << kind.name << " seed " << seed;
      V(delete_engine)(engine);
    }
    V(delete_engine)(one);
  }
}

TEST_F(Mcg31, StreamsEqualTheStandardEnginesForAnyMixtureOfBlockSizes) {
  // The fixed seed makes a failure repeatable. The same generator supplies the last engine seed
  // and is handed on to kt::draw.
  std::mt19937 random(20261222);
  for (const Congruential &kind : kKinds) {
    for (uint32_t seed : {1u, 4294967295u, 2147483648u, static_cast<uint32_t>(random())}) {
      const size_t count = seed == 1 ? 1000000 : 20000;
      kestrel_engine engine = kt::make(kind, seed);
      EXPECT_EQ(kt::draw(kind, engine, count, &random), stream_from_seed(kind, seed, count))
          << kind.name << " seed " << seed;
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Mcg31, ABlockEqualsAsManyBlocksOfOne) {
  for (const Congruential &kind : kKinds) {
    kestrel_engine blocks = kt::make(kind, 2024);
    kestrel_engine singles = kt::make(kind, 2024);
    // Both engines carry on from one size to the next, so later blocks start in mid-stream and a
    // wrong state left by one size shows in the next.
    for (int size : kt::kBlockSizes) {
      std::vector<uint32_t> block, one_by_one;
      kt::append_uint_block(blocks, size, block);
      for (int i = 0; i < size; ++i) kt::append_uint_block(singles, 1, one_by_one);
      EXPECT_EQ(block, one_by_one) << kind.name << " block of " << size;
    }
    V(delete_engine)(blocks);
    V(delete_engine)(singles);
  }
}

// The real-valued blocks, through the method table as the distributions
// call them: o + f * C(y) with this variant's rounding.
TEST_F(Mcg31, RealBlocksScaleTheStreamWithTheVariantsRounding) {
  // The scales are read from the rand0 row and used for all three kinds.
  const auto &scales = variant::engine_methods[KESTREL_ENGINE_RAND0];
  const float float_scale = values_of<float, 1>(scales.float_scale)[0];
  const double double_scale = values_of<double, 1>(scales.double_scale)[0];
  ASSERT_EQ(float_scale, 0x1p-31f);
  // 2^-31 + 2^-62 is the double nearest to 1 / (2^31 - 1).
  ASSERT_EQ(double_scale, 0x1p-31 + 0x1p-62);
  struct Parameters {
    float float_offset, float_factor;
    double double_offset, double_factor;
  };
  // Offsets 0 and -1 with these factors give the ranges from 0 to 1 and from -1 to 1. The offset
  // 0.3 has no exact binary form, so the rounding of the sum matters there.
  const Parameters parameters[] = {
      {0.0f, float_scale, 0.0, double_scale},
      {-1.0f, 2 * float_scale, -1.0, 2 * double_scale},
      {0.3f, 3 * float_scale, 0.3, 3 * double_scale},
  };
  std::mt19937 sizes(7);
  for (const Congruential &kind : kKinds) {
    for (const Parameters &p : parameters) {
      kestrel_engine engine = kt::make(kind, 31337);
      const std::vector<uint64_t> raw = stream_from_seed(kind, 31337, 4000);
      size_t at = 0;
      // Leaves room for 64 more values, so one pass may take at most that many without reading
      // past raw.
      while (at + 64 <= raw.size()) {
        // Alternate float, double and uint blocks: one stream feeds all three.
        auto check_float = [&](const auto &values) {
          for (float v : values) {
            // The raw value is rounded to float first, as it can have 31 bits. In the double check
            // below it converts exactly.
            EXPECT_EQ(v, kt::expected_scale_add<float>(static_cast<float>(raw[at]), p.float_factor,
                                                       p.float_offset))
                << kind.name << " raw " << raw[at];
            ++at;
          }
        };
        auto check_double = [&](const auto &values) {
          for (double v : values) {
            EXPECT_EQ(v, kt::expected_scale_add<double>(raw[at], p.double_factor, p.double_offset))
                << kind.name << " raw " << raw[at];
            ++at;
          }
        };
        // 0 to 5 pick a float block, 6 to 11 a double block and 12 a single uint. For example, 8
        // gives a double block of size kBlockSizes[2].
        const int choice = sizes() % 13;
        const int size = kt::kBlockSizes[choice % 6];
        if (choice < 6) {
          check_float(kt::real_block<float>(engine, size, p.float_offset, p.float_factor));
        } else if (choice < 12) {
          check_double(kt::real_block<double>(engine, size, p.double_offset, p.double_factor));
        } else {
          EXPECT_EQ(V(generate_uint)(engine), raw[at]);
          ++at;
        }
      }
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Mcg31, UnitIntervalEnds) {
  // mcg31m1 hands out its seed first: the largest raw value, 2^31 - 2.
  kestrel_engine engine = V(new_mcg31m1_engine)(2147483646);
  // A second engine, because the float draw uses up the first value of the other one.
  kestrel_engine twin = V(new_mcg31m1_engine)(2147483646);
  const auto &row = variant::methods_of(engine);
  // 2^31 - 2 rounds to 2^31 as a float, so the product is exactly 1.
  EXPECT_EQ(kt::real_block<float>(engine, 1, 0.0f, values_of<float, 1>(row.float_scale)[0])[0], 1.0f);
  // The exact product is 1 - 2^-31 - 2^-61. The last term is too small for a double this close to
  // 1, so the result stays below 1.
  EXPECT_EQ(kt::real_block<double>(twin, 1, 0.0, values_of<double, 1>(row.double_scale)[0])[0],
            1.0 - 0x1p-31);
  V(delete_engine)(engine);
  V(delete_engine)(twin);
  kestrel_engine smallest = V(new_mcg31m1_engine)(1);
  // Raw value 1 gives 2^-31, so the lower end stays above zero.
  EXPECT_EQ(kt::real_block<float>(smallest, 4, 0.0f, 0x1p-31f)[0], 0x1p-31f);
  V(delete_engine)(smallest);
}

TEST_F(Mcg31, FloatConversionAndRoundingModes) {
  // 2^24 + 1 is halfway between two floats: upward rounding moves it in
  // sse2 and archavx2, which follow the thread's mode; archavx512 does not.
  const uint32_t tie = (1u << 24) + 1;
  std::fesetround(FE_UPWARD);
  // Cleared before the draw, so that the flag read afterwards does not come from earlier
  // arithmetic.
  std::feclearexcept(FE_ALL_EXCEPT);
  kestrel_engine engine = V(new_mcg31m1_engine)(tie);
  // Offset 0 and factor 1 make the scaling exact, which leaves the conversion as the one step that
  // can round.
  const float converted = kt::real_block<float>(engine, 1, 0.0f, 1.0f)[0];
  const bool inexact_raised = std::fetestexcept(FE_INEXACT) != 0;
  // Restored before the expectations, so that neither they nor later tests run with upward
  // rounding.
  std::fesetround(FE_TONEAREST);
  V(delete_engine)(engine);
#if defined(KESTREL_VARIANT_archavx512)
  // The tie goes to the even neighbour 2^24 despite the upward mode, and no inexact flag is left
  // behind.
  EXPECT_EQ(converted, 16777216.0f);
  EXPECT_FALSE(inexact_raised);
#else
  // 2^24 + 2 is the next float above the tie.
  EXPECT_EQ(converted, 16777218.0f);
  EXPECT_TRUE(inexact_raised);
#endif
}
