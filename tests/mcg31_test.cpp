// rand0, rand and mcg31m1 in one variant: check values, the raw streams
// against the C++ standard library's engines, and the real-valued blocks
// that the distributions draw through.
#include <cfenv>
#include <cmath>
#include <random>

#include "support/scale_add.h"
#include "support/variant_under_test.h"

using kt::values_of;
namespace variant = kt::variant;

namespace {

using Mcg31m1Reference = std::linear_congruential_engine<uint_fast32_t, 1132489760, 0, 2147483647>;

struct Kind {
  const char *name;
  kt::MakeEngine make;
  uint32_t multiplier;
  bool seed_is_first;
};

const Kind kKinds[] = {
    {"rand0", V(new_rand0_engine), 16807, false},
    {"rand", V(new_rand_engine), 48271, false},
    {"mcg31m1", V(new_mcg31m1_engine), 1132489760, true},
};

// The kind's stream from `seed` by the standard library: seed reduced modulo
// 2^31 - 1 (0 -> 1); mcg31m1 hands out the reduced seed first.
std::vector<uint32_t> reference_stream(const Kind &kind, uint32_t seed, size_t count) {
  uint32_t s = seed % 2147483647u;
  if (s == 0) s = 1;
  std::vector<uint32_t> out;
  out.reserve(count);
  auto fill = [&](auto &&engine) {
    if (kind.seed_is_first) out.push_back(s);
    while (out.size() < count) out.push_back(static_cast<uint32_t>(engine()));
  };
  if (kind.multiplier == 16807) fill(std::minstd_rand0(s));
  else if (kind.multiplier == 48271) fill(std::minstd_rand(s));
  else fill(Mcg31m1Reference(s));
  return out;
}

std::vector<uint32_t> draw_mixed(kestrel_engine engine, size_t count, std::mt19937 &sizes) {
  std::vector<uint32_t> out;
  while (out.size() < count) {
    kt::append_uint_block(engine, kt::kBlockSizes[sizes() % 6], out);
  }
  out.resize(count);
  return out;
}

}  // namespace

class Mcg31 : public VariantTest {};

TEST_F(Mcg31, CheckValuesOfTheThreeKinds) {
  struct Case {
    kt::MakeEngine make;
    uint32_t seed;
    std::vector<uint32_t> first;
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
      for (size_t i = c.first.size(); i < 10000; ++i) last = V(generate_uint)(engine);
      EXPECT_EQ(last, c.ten_thousandth);
    }
    V(delete_engine)(engine);
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Mcg31, SeedsThatReduceToZeroOrOneGiveTheEngineOfSeedOne) {
  for (const Kind &kind : kKinds) {
    kestrel_engine one = kind.make(1);
    const auto expected = kt::record_bytes(one, sizeof(variant::CongruentialEngine));
    for (uint32_t seed : {0u, 2147483647u, 2147483648u, 4294967294u, 4294967295u}) {
      kestrel_engine engine = kind.make(seed);
      EXPECT_EQ(kt::record_bytes(engine, sizeof(variant::CongruentialEngine)), expected)
          << kind.name << " seed " << seed;
      V(delete_engine)(engine);
    }
    V(delete_engine)(one);
  }
}

TEST_F(Mcg31, StreamsEqualTheStandardEnginesForAnyMixtureOfBlockSizes) {
  std::mt19937 random(20261222);
  for (const Kind &kind : kKinds) {
    for (uint32_t seed : {1u, 4294967295u, 2147483648u, static_cast<uint32_t>(random())}) {
      const size_t count = seed == 1 ? 1000000 : 20000;
      kestrel_engine engine = kind.make(seed);
      EXPECT_EQ(draw_mixed(engine, count, random), reference_stream(kind, seed, count))
          << kind.name << " seed " << seed;
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Mcg31, ABlockEqualsAsManyBlocksOfOne) {
  for (const Kind &kind : kKinds) {
    kestrel_engine blocks = kind.make(2024);
    kestrel_engine singles = kind.make(2024);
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
namespace {

template <int N>
std::array<float, N> float_block(kestrel_engine engine, float offset, float factor) {
  const auto &row = variant::methods_of(engine);
  const variant::F32 o = variant::simd::splat_f32(offset);
  const variant::F32 f = variant::simd::splat_f32(factor);
  if constexpr (N == 1) return values_of<float, 1>(row.float1(engine, o, f));
  else if constexpr (N == 2) return values_of<float, 2>(row.float2(engine, o, f));
  else if constexpr (N == 4) return values_of<float, 4>(row.float4(engine, o, f));
  else if constexpr (N == 8) return values_of<float, 8>(row.float8(engine, o, f));
  else if constexpr (N == 16) return values_of<float, 16>(row.float16(engine, o, f));
  else return values_of<float, 32>(row.float32(engine, o, f));
}

template <int N>
std::array<double, N> double_block(kestrel_engine engine, double offset, double factor) {
  const auto &row = variant::methods_of(engine);
  const variant::F64 o = variant::simd::splat_f64(offset);
  const variant::F64 f = variant::simd::splat_f64(factor);
  if constexpr (N == 1) return values_of<double, 1>(row.double1(engine, o, f));
  else if constexpr (N == 2) return values_of<double, 2>(row.double2(engine, o, f));
  else if constexpr (N == 4) return values_of<double, 4>(row.double4(engine, o, f));
  else if constexpr (N == 8) return values_of<double, 8>(row.double8(engine, o, f));
  else if constexpr (N == 16) return values_of<double, 16>(row.double16(engine, o, f));
  else return values_of<double, 32>(row.double32(engine, o, f));
}

}  // namespace

TEST_F(Mcg31, RealBlocksScaleTheStreamWithTheVariantsRounding) {
  const auto &scales = variant::engine_methods[KESTREL_ENGINE_RAND0];
  const float float_scale = values_of<float, 1>(scales.float_scale)[0];
  const double double_scale = values_of<double, 1>(scales.double_scale)[0];
  ASSERT_EQ(float_scale, 0x1p-31f);
  ASSERT_EQ(double_scale, 0x1p-31 + 0x1p-62);
  struct Parameters {
    float float_offset, float_factor;
    double double_offset, double_factor;
  };
  const Parameters parameters[] = {
      {0.0f, float_scale, 0.0, double_scale},
      {-1.0f, 2 * float_scale, -1.0, 2 * double_scale},
      {0.3f, 3 * float_scale, 0.3, 3 * double_scale},
  };
  std::mt19937 sizes(7);
  for (const Kind &kind : kKinds) {
    for (const Parameters &p : parameters) {
      kestrel_engine engine = kind.make(31337);
      const std::vector<uint32_t> raw = reference_stream(kind, 31337, 4000);
      size_t at = 0;
      while (at + 64 <= raw.size()) {
        // Alternate float, double and uint blocks: one stream feeds all three.
        auto check_float = [&](const auto &values) {
          for (float v : values) {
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
        switch (sizes() % 13) {
          case 0: check_float(float_block<1>(engine, p.float_offset, p.float_factor)); break;
          case 1: check_float(float_block<2>(engine, p.float_offset, p.float_factor)); break;
          case 2: check_float(float_block<4>(engine, p.float_offset, p.float_factor)); break;
          case 3: check_float(float_block<8>(engine, p.float_offset, p.float_factor)); break;
          case 4: check_float(float_block<16>(engine, p.float_offset, p.float_factor)); break;
          case 5: check_float(float_block<32>(engine, p.float_offset, p.float_factor)); break;
          case 6: check_double(double_block<1>(engine, p.double_offset, p.double_factor)); break;
          case 7: check_double(double_block<2>(engine, p.double_offset, p.double_factor)); break;
          case 8: check_double(double_block<4>(engine, p.double_offset, p.double_factor)); break;
          case 9: check_double(double_block<8>(engine, p.double_offset, p.double_factor)); break;
          case 10: check_double(double_block<16>(engine, p.double_offset, p.double_factor)); break;
          case 11: check_double(double_block<32>(engine, p.double_offset, p.double_factor)); break;
          default: EXPECT_EQ(V(generate_uint)(engine), raw[at]); ++at; break;
        }
      }
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Mcg31, UnitIntervalEnds) {
  // mcg31m1 hands out its seed first: the largest raw value, 2^31 - 2.
  kestrel_engine engine = V(new_mcg31m1_engine)(2147483646);
  kestrel_engine twin = V(new_mcg31m1_engine)(2147483646);
  const auto &row = variant::methods_of(engine);
  EXPECT_EQ(float_block<1>(engine, 0.0f, values_of<float, 1>(row.float_scale)[0])[0], 1.0f);
  EXPECT_EQ(double_block<1>(twin, 0.0, values_of<double, 1>(row.double_scale)[0])[0],
            1.0 - 0x1p-31);
  V(delete_engine)(engine);
  V(delete_engine)(twin);
  kestrel_engine smallest = V(new_mcg31m1_engine)(1);
  EXPECT_EQ(float_block<4>(smallest, 0.0f, 0x1p-31f)[0], 0x1p-31f);
  V(delete_engine)(smallest);
}

TEST_F(Mcg31, FloatConversionAndRoundingModes) {
  // 2^24 + 1 is halfway between two floats: upward rounding moves it in
  // sse2 and archavx2, which follow the thread's mode; archavx512 does not.
  const uint32_t tie = (1u << 24) + 1;
  std::fesetround(FE_UPWARD);
  std::feclearexcept(FE_ALL_EXCEPT);
  kestrel_engine engine = V(new_mcg31m1_engine)(tie);
  const float converted = float_block<1>(engine, 0.0f, 1.0f)[0];
  const bool inexact_raised = std::fetestexcept(FE_INEXACT) != 0;
  std::fesetround(FE_TONEAREST);
  V(delete_engine)(engine);
#if defined(KESTREL_VARIANT_archavx512)
  EXPECT_EQ(converted, 16777216.0f);
  EXPECT_FALSE(inexact_raised);
#else
  EXPECT_EQ(converted, 16777218.0f);
  EXPECT_TRUE(inexact_raised);
#endif
}
