// SPDX-License-Identifier: Apache-2.0
// mcg59 in one variant: check values, seeding, the raw stream against the
// standard library's engine, and the real-valued blocks against conversions
// computed here with exact integer arithmetic.
#include <cfenv>
#include <cmath>
#include <type_traits>

#include "support/congruential.h"
#include "support/scale_add.h"

using kt::kMcg59;
using kt::values_of;
namespace variant = kt::variant;

namespace {

constexpr int kLanes = variant::kLanes;
// The modulus of the generator. It is a power of two, so reducing a seed or a product modulo it
// keeps the low 59 bits.
constexpr uint64_t kTwo59 = 1ull << 59;

// x rounded to `bits` significant bits in the rounding mode `mode`, as an
// integer (x > 0).
uint64_t round_to_bits(uint64_t x, int bits, int mode) {
  // The builtin is undefined for 0, hence the precondition x > 0.
  const int length = 64 - __builtin_clzll(x);
  if (length <= bits) return x;
  const int drop = length - bits;
  // At least one bit is dropped here, so the shift by drop - 1 is valid. With 53 bits, 2^53 + 1
  // has kept = 2^52 and rest = half = 1, a tie that stays at the even 2^53; 2^53 + 3 has the odd
  // kept = 2^52 + 1 and goes up to 2^53 + 4.
  const uint64_t kept = x >> drop, rest = x & ((1ull << drop) - 1), half = 1ull << (drop - 1);
  bool up = false;
  if (mode == FE_TONEAREST) up = rest > half || (rest == half && (kept & 1));
  // FE_DOWNWARD and FE_TOWARDZERO both leave `up` false, since they agree for positive x.
  if (mode == FE_UPWARD) up = rest != 0;
  // A carry out of the kept bits is harmless because it gives a power of two: 2^59 - 1 at 53 bits
  // has kept = 2^53 - 1, goes up to 2^53 and returns 2^59.
  return (kept + up) << drop;
}

// C_d and C_f: to double, then that to float; every value involved is exact.
double to_double(uint64_t x, int mode) { return static_cast<double>(round_to_bits(x, 53, mode)); }
float to_float(uint64_t x, int mode) {
  // The two roundings must stay separate. For 2^58 + 3 * 2^34 - 1 the first gives 2^58 + 3 * 2^34,
  // which is a tie for 24 bits and goes to 2^58 + 2^36, while a single rounding would stop at 2^58
  // + 2^35.
  return static_cast<float>(round_to_bits(round_to_bits(x, 53, mode), 24, mode));
}

// Whether this variant's conversions and arithmetic follow the thread's
// rounding mode; archavx512 rounds to nearest in every instruction.
#if defined(KESTREL_VARIANT_archavx512)
constexpr bool kFollowsTheMode = false;
#else
constexpr bool kFollowsTheMode = true;
#endif
constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

using kt::real_block;

}  // namespace

class Mcg59 : public VariantTest {};

TEST_F(Mcg59, CheckValuesInAnyBlockSizes) {
  const std::vector<uint64_t> first = {1, 302875106592253, 458357793578900489, 130117127544889829,
                                       214028503895537745, 129723886062288141};
  // Each mixture yields at least six values, and the mixtures differ in the block that meets the
  // fresh engine first.
  const std::vector<int> mixtures[] = {{1, 1, 1, 1, 1, 1}, {2, 2, 2}, {4, 1, 1}, {1, 4, 1},
                                       {8}, {16}, {32}, {2, 1, 32}};
  for (const std::vector<int> &sizes : mixtures) {
    kestrel_engine engine = V(new_mcg59_engine)(1);
    std::vector<uint64_t> drawn;
    for (int size : sizes) kt::append_ulong_block(engine, size, drawn);
    // Larger blocks run past the six known values, so the surplus is cut off before comparing.
    drawn.resize(first.size());
    EXPECT_EQ(drawn, first) << "first block of " << sizes[0];
    V(delete_engine)(engine);
  }
  kestrel_engine engine = V(new_mcg59_engine)(1);
  for (uint64_t value : first) EXPECT_EQ(V(generate_ulong)(engine), value);
  V(delete_engine)(engine);
  // The powers a^2 ... a^7 modulo 2^59, by the oracle and in the stream.
  const uint64_t powers[] = {0x065C69FC1A4D5C09, 0x01CE44D68E81E1E5, 0x02F861CA52807851,
                             0x01CCDF2FE3A03D0D, 0x0707AB5B7C1E56D9, 0x006139AE457BD175};
  engine = V(new_mcg59_engine)(1);
  // With seed 1, stream[k] is a^k and stream[0] is the seed itself, so reaching a^7 takes eight
  // draws.
  const std::vector<uint64_t> stream = kt::draw(kMcg59, engine, 8);
  V(delete_engine)(engine);
  for (int k = 2; k <= 7; ++k) {
    // Checking the oracle against the constants as well shows whether a failure lies in pow_mod or
    // in the engine.
    EXPECT_EQ(kt::pow_mod(kt::kMcg59Multiplier, k, kTwo59), powers[k - 2]) << k;
    EXPECT_EQ(stream[k], powers[k - 2]) << k;
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Mcg59, TheRecordHoldsTheNextLanesAndThePowersOfTheMultiplier) {
  for (uint64_t seed : {1ull, 6ull, 0x0123456789ABCDEFull}) {
    kestrel_engine engine = V(new_mcg59_engine)(seed);
    // The record is read in place, before any draw, because drawing moves the lanes on.
    const auto *record = reinterpret_cast<const variant::CongruentialEngine *>(engine);
    EXPECT_EQ(record->kind, KESTREL_ENGINE_MCG59);
    const auto lanes = values_of<uint64_t, kLanes>(record->lanes);
    EXPECT_EQ(std::vector<uint64_t>(lanes.begin(), lanes.end()),
              kt::reference_stream(kMcg59, seed % kTwo59, kLanes));
    for (int i = 1; i <= variant::kPowerVectors; ++i) {
      // Multiplying a lane by a^(kLanes * i) moves it i whole vectors along the stream; with 4
      // lanes, the second power vector holds a^8.
      const uint64_t power = kt::pow_mod(kt::kMcg59Multiplier, kLanes * i, kTwo59);
      for (uint64_t lane : values_of<uint64_t, kLanes>(record->powers[i - 1])) {
        // Only the residue modulo 2^59 is compared, so bits above it in a stored power do not
        // matter to this check.
        EXPECT_EQ(lane % kTwo59, power) << "power vector " << i;
      }
    }
    V(delete_engine)(engine);
  }
}

TEST_F(Mcg59, SeedsKeepTheirLow59BitsAndZeroStandsForOne) {
  struct Case {
    uint64_t seed;
    uint64_t first;
  };
  // Reduction comes before the zero rule: 3 * 2^59 has no low bits left and so starts at 1, just
  // as 0 does, while 2^59 + 5 starts at 5.
  const Case cases[] = {{0, 1},          {kTwo59, 1},        {~0ull, kTwo59 - 1},
                        {kTwo59 + 5, 5}, {0xFFFFFFFF, 0xFFFFFFFF}, {3ull << 59, 1}};
  for (const Case &c : cases) {
    kestrel_engine engine = V(new_mcg59_engine)(c.seed);
    kestrel_engine reference = V(new_mcg59_engine)(c.first);
    // Compared before the first draw: equal records mean equal streams, which a few equal outputs
    // would not show.
    EXPECT_EQ(kt::record_of(engine), kt::record_of(reference)) << c.seed;
    EXPECT_EQ(V(generate_ulong)(engine), c.first) << c.seed;
    V(delete_engine)(engine);
    V(delete_engine)(reference);
  }
}

TEST_F(Mcg59, StreamsEqualTheStandardEngineForAnyMixtureOfBlockSizes) {
  std::mt19937 random(59);
  const uint64_t seeds[] = {1, 2, 0x5DEECE66D, ~0ull, uint64_t{random()} << 32 | random()};
  for (uint64_t seed : seeds) {
    const size_t count = seed == 1 ? kt::kLongStream : 20000;
    kestrel_engine engine = V(new_mcg59_engine)(seed);
    EXPECT_EQ(kt::draw(kMcg59, engine, count, &random),
              kt::reference_stream(kMcg59, seed % kTwo59, count))
        << "seed " << seed;
    V(delete_engine)(engine);
  }
}

// Even seeds are accepted: 2^t * odd has period 2^(57 - t).
TEST_F(Mcg59, EvenSeedsHaveShorterPeriods) {
  struct Case {
    uint64_t seed;
    size_t period;
  };
  // 2^50 has t = 50 and period 2^7 = 128; 5 * 2^46 has period 2^11 = 2048. The multiplier is 1
  // modulo 4, so multiples of 2^57 reproduce themselves, 2^58 included, where the formula no
  // longer applies.
  const Case cases[] = {{1ull << 57, 1}, {1ull << 58, 1}, {3ull << 57, 1}, {1ull << 50, 128},
                        {5ull << 46, 2048}};
  for (const Case &c : cases) {
    kestrel_engine engine = V(new_mcg59_engine)(c.seed);
    const std::vector<uint64_t> drawn = kt::draw(kMcg59, engine, 2 * c.period + 1);
    EXPECT_EQ(drawn[c.period], c.seed) << c.seed;
    EXPECT_EQ(drawn[2 * c.period], c.seed) << c.seed;
    // The true period divides a power of two, so a shorter one would also bring the seed back at
    // half the period. For period 1 that index is 0, the seed itself, so the check is skipped.
    if (c.period > 1) EXPECT_NE(drawn[c.period / 2], c.seed) << c.seed;
    V(delete_engine)(engine);
  }
}

TEST_F(Mcg59, ABlockEqualsAsManyBlocksOfOne) {
  kestrel_engine blocks = V(new_mcg59_engine)(2024);
  kestrel_engine singles = V(new_mcg59_engine)(2024);
  // Both engines live through all sizes, so each block starts where the earlier ones ended, not at
  // a fresh state.
  for (int size : kt::kBlockSizes) {
    std::vector<uint64_t> block, one_by_one;
    kt::append_ulong_block(blocks, size, block);
    for (int i = 0; i < size; ++i) one_by_one.push_back(V(generate_ulong)(singles));
    EXPECT_EQ(block, one_by_one) << "block of " << size;
  }
  V(delete_engine)(blocks);
  V(delete_engine)(singles);
}

TEST_F(Mcg59, UintBlocksAreUnsupportedAndTouchNothing) {
  kestrel_engine engine = V(new_mcg59_engine)(12345);
  const auto before = kt::record_of(engine);
  EXPECT_EQ(V(generate_uint)(engine), 0u);
  EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
  // Cleared so that the next status check sees what the block calls set, not what generate_uint
  // left behind.
  V(set_status)(STATUS_OK);
  EXPECT_TRUE(kt::all_zero(V(generate8_uint)(engine)));
  EXPECT_TRUE(kt::all_zero(V(generate32_uint)(engine)));
  EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
  EXPECT_EQ(kt::record_of(engine), before);
  // The first output is the seed, so getting it now shows that the refused calls consumed nothing.
  EXPECT_EQ(V(generate_ulong)(engine), 12345u);
  V(delete_engine)(engine);
}

TEST_F(Mcg59, ScaleVectorsHold2ToTheMinus59) {
  const auto &row = variant::engine_methods[KESTREL_ENGINE_MCG59];
  for (uint32_t bits : values_of<uint32_t, variant::kFloatLanes>(row.float_scale)) {
    // The exponent field is 0x22000000 >> 23 = 68, and 68 - 127 = -59 with a zero mantissa.
    EXPECT_EQ(bits, 0x22000000u);
  }
  for (uint64_t bits : values_of<uint64_t, variant::kDoubleLanes>(row.double_scale)) {
    // The exponent field is 0x3C4 = 964, and 964 - 1023 = -59.
    EXPECT_EQ(bits, 0x3C40000000000000u);
  }
}

// The first output of an engine is its seed, so a seed puts any raw value
// through the conversions.
TEST_F(Mcg59, ConversionsAtTheBoundariesAndTiesOfTheFirstRounding) {
  struct Case {
    uint64_t raw;
    uint64_t as_double, as_float;  // rounded to nearest, ties to even
  };
  // Just below 2^59 doubles are 64 apart and floats 2^35 apart. Hence 2^59 - 32 is a tie for
  // double, with 31 and 33 on either side of it, and 2^59 - 2^34 is a tie for float.
  const uint64_t t34 = 1ull << 34, t58 = 1ull << 58;
  const Case cases[] = {
      {1, 1, 1},
      {(1ull << 53) - 1, (1ull << 53) - 1, 1ull << 53},
      {(1ull << 53) + 1, 1ull << 53, 1ull << 53},
      {(1ull << 53) + 3, (1ull << 53) + 4, 1ull << 53},
      {kTwo59 - 1, kTwo59, kTwo59},
      {kTwo59 - 31, kTwo59, kTwo59},
      {kTwo59 - 32, kTwo59, kTwo59},  // a tie, to even
      {kTwo59 - 33, kTwo59 - 64, kTwo59},
      {kTwo59 - t34 - 31, kTwo59 - t34, kTwo59},
      {kTwo59 - t34 - 32, kTwo59 - t34, kTwo59},  // a tie twice
      {kTwo59 - t34 - 33, kTwo59 - t34 - 64, kTwo59 - 2 * t34},
      // One rounding to float would give t58 + 2^35 for both.
      {t58 + 3 * t34 - 1, t58 + 3 * t34, t58 + 4 * t34},
      {t58 + t34 + 1, t58 + t34, t58},
  };
  for (const Case &c : cases) {
    // The table holds only round-to-nearest results; it vouches for the helpers, which then supply
    // the expectations for the other modes.
    ASSERT_EQ(to_double(c.raw, FE_TONEAREST), static_cast<double>(c.as_double)) << c.raw;
    ASSERT_EQ(to_float(c.raw, FE_TONEAREST), static_cast<float>(c.as_float)) << c.raw;
    for (int mode : kModes) {
      const int rounding = kFollowsTheMode ? mode : FE_TONEAREST;
      std::fesetround(mode);
      kestrel_engine engine = V(new_mcg59_engine)(c.raw);
      // A draw consumes the raw value, so the float conversion needs its own copy of the engine to
      // see the same one.
      kestrel_engine twin = V(copy_engine)(engine);
      // Offset 0 and factor 1 add no rounding of their own, so the result is the bare conversion.
      const double d = real_block<double>(engine, 1, 0.0, 1.0)[0];
      const float f = real_block<float>(twin, 1, 0.0f, 1.0f)[0];
      // Restored before the expectations, so that a failure cannot leave the mode set for later
      // code.
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(d, to_double(c.raw, rounding)) << c.raw << " mode " << mode;
      EXPECT_EQ(f, to_float(c.raw, rounding)) << c.raw << " mode " << mode;
      V(delete_engine)(engine);
      V(delete_engine)(twin);
    }
  }
  // On the unit scale the largest ones are exactly 1.0, the smallest 2^-59.
  const auto &row = variant::engine_methods[KESTREL_ENGINE_MCG59];
  const float float_scale = values_of<float, 1>(row.float_scale)[0];
  const double double_scale = values_of<double, 1>(row.double_scale)[0];
  const uint64_t seeds[] = {1, kTwo59 - 32, kTwo59 - t34 - 32, kTwo59 - 33};
  // 2^59 - 2^34 - 32 becomes the double 2^59 - 2^34, which scales to 1 - 2^-25; 2^59 - 33 becomes
  // 2^59 - 64, which scales to 1 - 2^-53. Both reach 1.0 as floats.
  const double expected_double[] = {0x1p-59, 1.0, 1.0 - 0x1p-25, 1.0 - 0x1p-53};
  const float expected_float[] = {0x1p-59f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    kestrel_engine engine = V(new_mcg59_engine)(seeds[i]);
    kestrel_engine twin = V(copy_engine)(engine);
    EXPECT_EQ(real_block<double>(engine, 1, 0.0, double_scale)[0], expected_double[i]) << seeds[i];
    EXPECT_EQ(real_block<float>(twin, 1, 0.0f, float_scale)[0], expected_float[i]) << seeds[i];
    V(delete_engine)(engine);
    V(delete_engine)(twin);
  }
}

TEST_F(Mcg59, ConversionsOfRandomRawValuesInEveryRoundingMode) {
  std::mt19937 random(2059);
  for (int mode : kModes) {
    const int rounding = kFollowsTheMode ? mode : FE_TONEAREST;
    // A variant that ignores the mode repeats the round-to-nearest work in the other modes, so a
    // short run is enough there.
    const size_t count = kFollowsTheMode || mode == FE_TONEAREST ? kt::kLongStream : 5000;
    // The final | 1 makes the seed odd, which gives the longest period and keeps every raw value
    // odd, hence nonzero as round_to_bits requires.
    const uint64_t seed = uint64_t{random()} << 32 | random() | 1;
    kestrel_engine raw_source = V(new_mcg59_engine)(seed);
    kestrel_engine doubles = V(new_mcg59_engine)(seed);
    kestrel_engine floats = V(new_mcg59_engine)(seed);
    const std::vector<uint64_t> raw = kt::draw(kMcg59, raw_source, count + 32);
    std::vector<double> d;
    std::vector<float> f;
    std::fesetround(mode);
    // The last block may run past count; only the first count values are compared. Doubles and
    // floats come from separate engines, so their block sizes need not match.
    while (d.size() < count) {
      for (double v : real_block<double>(doubles, kt::kBlockSizes[random() % 6], 0.0, 1.0)) d.push_back(v);
    }
    while (f.size() < count) {
      for (float v : real_block<float>(floats, kt::kBlockSizes[random() % 6], 0.0f, 1.0f)) f.push_back(v);
    }
    std::fesetround(FE_TONEAREST);
    // Mismatches are counted, so a broken conversion gives one failure per mode and not one for
    // each value.
    size_t wrong_doubles = 0, wrong_floats = 0;
    for (size_t i = 0; i < count; ++i) {
      wrong_doubles += d[i] != to_double(raw[i], rounding);
      wrong_floats += f[i] != to_float(raw[i], rounding);
    }
    EXPECT_EQ(wrong_doubles, 0u) << "mode " << mode;
    EXPECT_EQ(wrong_floats, 0u) << "mode " << mode;
    for (kestrel_engine e : {raw_source, doubles, floats}) V(delete_engine)(e);
  }
}

// The distributions' view: float, double and ulong blocks consume one
// stream, and o + f * C rounds as the variant rounds.
TEST_F(Mcg59, RealBlocksScaleTheStreamWithTheVariantsRounding) {
  struct Parameters {
    float float_offset, float_factor;
    double double_offset, double_factor;
  };
  // The first two rows map the stream to the unit interval and to -1 ... 1. In the third, the
  // offset 0.3 is inexact and the factor is no power of two, so the way product and sum are
  // rounded can show.
  const Parameters parameters[] = {
      {0.0f, 0x1p-59f, 0.0, 0x1p-59},
      {-1.0f, 0x1p-58f, -1.0, 0x1p-58},
      {0.3f, 3 * 0x1p-59f, 0.3, 3 * 0x1p-59},
  };
  std::mt19937 sizes(8);
  for (const Parameters &p : parameters) {
    kestrel_engine engine = V(new_mcg59_engine)(31337);
    const std::vector<uint64_t> raw = kt::reference_stream(kMcg59, 31337, 8000);
    size_t at = 0;
    // Draws one block and moves `at` on by one per value, keeping raw[at] in step with the engine
    // whatever type is drawn. real_block takes the offset first, expected_scale_add the factor
    // first.
    auto check = [&](auto offset, auto factor, auto convert) {
      for (auto v : real_block(engine, kt::kBlockSizes[sizes() % 6], offset, factor)) {
        EXPECT_EQ(v, kt::expected_scale_add(convert(raw[at], FE_TONEAREST), factor, offset))
            << raw[at];
        ++at;
      }
    };
    // Stops while a block of 32 still fits, so that raw[at] stays inside the reference.
    while (at + 32 <= raw.size()) {
      switch (sizes() % 3) {
        case 0: check(p.float_offset, p.float_factor, to_float); break;
        case 1: check(p.double_offset, p.double_factor, to_double); break;
        default: EXPECT_EQ(V(generate_ulong)(engine), raw[at]); ++at;
      }
    }
    V(delete_engine)(engine);
  }
}
