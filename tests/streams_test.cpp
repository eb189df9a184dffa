// SPDX-License-Identifier: Apache-2.0
// Parallel streams of the congruential kinds in one variant: skip-ahead,
// leapfrog and construction from several seeds, against the standard
// library's engines and modular powers computed here.
#include <sys/mman.h>
#include <unistd.h>

#include <climits>

#include "support/congruential.h"
#include "support/test_allocation.h"

using kestrel::testing::fail_next_allocations;
using kestrel::testing::live_records;
using kt::Congruential;
using kt::kCongruentialKinds;

namespace {

// Lanes per vector in the variant under test. Table rows with literal outputs that depend on it
// carry 2, 4 or 8 in their own lanes field and are skipped elsewhere.
constexpr int kLanes = kt::variant::kLanes;
const uint64_t a59 = kt::kMcg59Multiplier;

// y(g L + j) = step^(L g) * lanes[j]: what a record hands out from its
// lanes when every power vector holds powers of `step`.
std::vector<uint64_t> interleaved(const Congruential &kind, const std::vector<uint64_t> &lanes,
                                  uint64_t step, size_t count) {
  // A vector hands out one value per lane, so a lane's next value is kLanes steps on, which is one
  // multiplication by step^kLanes.
  const uint64_t per_vector = kt::pow_mod(step, kLanes, kind.modulus);
  std::vector<uint64_t> out;
  for (size_t k = 0; k < count; ++k) {
    // The first vector is the lanes themselves, unmultiplied. With two lanes {3, 5} and step 16807
    // modulo 2^31-1, the next two values are 3 * 282475249 = 847425747 and 5 * 282475249 =
    // 1412376245.
    out.push_back(k < kLanes ? lanes[k] : kt::mul_mod(per_vector, out[k - kLanes], kind.modulus));
  }
  return out;
}

// `count` values of the base sequence from x spaced by `stride`.
std::vector<uint64_t> strided(const Congruential &kind, uint64_t x, uint64_t stride, size_t count) {
  std::vector<uint64_t> out;
  // Each value is computed from x and not from the one before it. The product is 64-bit, so a
  // stride of INT_MAX over a few dozen values stays far from wrapping.
  for (size_t t = 0; t < count; ++t) out.push_back(kt::advance(kind, x, t * stride));
  return out;
}

// The lanes of an engine that follows a single stream: lane j is j steps ahead of lane 0.
std::vector<uint64_t> consecutive_lanes(const Congruential &kind, uint64_t x) {
  return strided(kind, x, 1, kLanes);
}

}  // namespace

class Streams : public VariantTest {};

// Skipping 9999 values makes the next draw the 10000th. For kRand0 and kRand from seed 1 these are
// the values the C++ standard gives for minstd_rand0 and minstd_rand.
TEST_F(Streams, CheckValuesOfSkipAheadAndLeapfrog) {
  struct Case {
    Congruential kind;
    int64_t skip;  // -1: none
    int32_t offset, stride;  // stride 0: no leapfrog
    std::vector<uint64_t> next;
  };
  // A leapfrog with offset 1 and stride 3 takes the values at indices 1, 4, 7 of the base
  // sequence, so the second kRand0 value here is the fifth of the plain engine.
  const Case cases[] = {
      {kt::kRand0, 9999, 0, 0, {1043618065}},
      {kt::kRand, 9999, 0, 0, {399268537}},
      {kt::kMcg31m1, 9999, 0, 0, {378057968}},
      {kt::kMcg59, 5, 0, 0, {129723886062288141}},
      {kt::kRand0, -1, 1, 3, {282475249, 1144108930}},
      {kt::kMcg59, -1, 1, 3, {302875106592253, 214028503895537745, 27366493393768821}},
  };
  for (const Case &c : cases) {
    kestrel_engine engine = kt::make(c.kind, 1);
    // Success returns the handle that was passed in. Zero is a valid count, which is why -1 marks
    // a row without a skip.
    if (c.skip >= 0) EXPECT_EQ(V(skipahead_engine)(engine, c.skip), engine);
    if (c.stride > 0) EXPECT_EQ(V(leapfrog_engine)(engine, c.offset, c.stride), engine);
    EXPECT_EQ(kt::draw(c.kind, engine, c.next.size()), c.next) << c.kind.name;
    V(delete_engine)(engine);
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Streams, SkipAheadEqualsDrawingAndDiscarding) {
  std::mt19937 random(12);
  for (const Congruential &kind : kCongruentialKinds) {
    for (uint64_t seed : {uint64_t{1}, uint64_t{2024}, uint64_t{random()} << 32 | random()}) {
      // The counts lie on and beside multiples of the lane counts, where an error in splitting a
      // skip into whole vectors and a remainder would show, and 65537 is 2^16 + 1.
      for (uint64_t n : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1000, 65537}) {
        kestrel_engine engine = kt::make(kind, seed);
        const uint64_t first = kt::first_output(kind, seed);
        // Start off a lane boundary: three values drawn first.
        const std::vector<uint64_t> before = kt::draw(kind, engine, 3);
        // The skip has to count from the next value not yet handed out, not from the start of the
        // current vector.
        V(skipahead_engine)(engine, static_cast<int64_t>(n));
        std::vector<uint64_t> drawn = before;
        for (uint64_t v : kt::draw(kind, engine, 3 * kLanes + 5, &random)) drawn.push_back(v);
        std::vector<uint64_t> expected = kt::reference_stream(kind, first, 3);
        // Three values were drawn and n skipped, so the stream resumes at index 3 + n. For n = 5
        // the expected indices are 0, 1, 2 and then 8, 9, 10 onward.
        for (uint64_t v : kt::reference_stream(kind, first, 3 * kLanes + 5, 3 + n)) {
          expected.push_back(v);
        }
        EXPECT_EQ(drawn, expected) << kind.name << " seed " << seed << " skip " << n;
        V(delete_engine)(engine);
      }
    }
  }
}

TEST_F(Streams, SkipAheadEqualsTheModularPowerForCountsUpTo2To63) {
  std::mt19937 random(63);
  auto random64 = [&random] { return uint64_t{random()} << 32 | random(); };
  // Counts around the points where powers of the multiplier come back to 1. Modulo the prime
  // 2^31-1 a skip of 2^31-2 changes nothing, by Fermat's little theorem, and 2^31-1 acts as a skip
  // of one. Modulo 2^59 a skip of 2^59 or 2^62 changes nothing.
  std::vector<int64_t> counts = {(1ll << 31) - 2, (1ll << 31) - 1, 1ll << 31, 1ll << 32,
                                 (1ll << 32) + 1,  (1ll << 57) - 1, 1ll << 59, 1ll << 62,
                                 LLONG_MAX - 1,    LLONG_MAX};
  // The shift clears the top bit, so the cast gives a count from 0 to LLONG_MAX. A negative count
  // would be refused with STATUS_BAD_ARGUMENT.
  for (int i = 0; i < 8; ++i) counts.push_back(static_cast<int64_t>(random64() >> 1));
  for (const Congruential &kind : kCongruentialKinds) {
    for (int64_t n : counts) {
      const uint64_t seed = random64();
      kestrel_engine engine = kt::make(kind, seed);
      ASSERT_EQ(V(skipahead_engine)(engine, n), engine);
      // Drawing and discarding is out of reach for such counts, so the expected start comes from a
      // modular power.
      const uint64_t next = kt::advance(kind, kt::first_output(kind, seed), n);
      EXPECT_EQ(kt::draw(kind, engine, 2 * kLanes + 3, &random),
                kt::reference_stream(kind, next, 2 * kLanes + 3))
          << kind.name << " skip " << n;
      V(delete_engine)(engine);
    }
  }
}

// Deals one stream out to several engines, puts their values back in place and compares the result
// with the undivided stream. A gap, an overlap or a wrong order between the copies breaks the
// equality.
TEST_F(Streams, LeapfrogCopiesCoverTheSourceExactlyOnce) {
  std::mt19937 random(5);
  for (const Congruential &kind : kCongruentialKinds) {
    // Copy counts below, at and above the lane count, including ones that are not multiples of it.
    // The list may repeat a number, as it does for two lanes, which only repeats the work.
    for (int copies : {2, 3, 4, 5, kLanes, kLanes + 1, 3 * kLanes - 1, 17}) {
      kestrel_engine source = kt::make(kind, 777);
      kt::draw(kind, source, 5);  // leapfrog counts from the current position
      const uint64_t position = kt::advance(kind, kt::first_output(kind, 777), 5);
      // Fewer values per copy when there are many copies: 2 copies draw 140 each, 17 copies draw
      // 40 + 11 = 51 each.
      const size_t each = 40 + 200 / copies;
      std::vector<uint64_t> merged(each * copies);
      for (int k = 0; k < copies; ++k) {
        // Leapfrog changes the engine it is given, so each substream starts from a new copy while
        // the source stays at its position for the next k.
        kestrel_engine copy = V(copy_engine)(source);
        ASSERT_EQ(V(leapfrog_engine)(copy, k, copies), copy);
        const std::vector<uint64_t> drawn = kt::draw(kind, copy, each, &random);
        // Value t of copy k belongs at k + t * copies. With 3 copies, copy 1 fills indices 1, 4, 7
        // and so on, and since k < copies no index is written twice.
        for (size_t t = 0; t < each; ++t) merged[k + t * copies] = drawn[t];
        V(delete_engine)(copy);
      }
      EXPECT_EQ(merged, kt::reference_stream(kind, position, merged.size()))
          << kind.name << " " << copies << " copies";
      V(delete_engine)(source);
    }
  }
}

// A second leapfrog replaces the stride of the first, while the offsets add up in steps of the
// base sequence. The row {1, 3, 2, 5} thus yields indices 3, 8, 13, and not 1 + 2 * 3 = 7 as its
// start.
TEST_F(Streams, LeapfrogCountsFromTheBaseMultiplierEveryTime) {
  struct Case {
    int32_t offset1, stride1, offset2, stride2;
  };
  const Case cases[] = {
      {0, 2, 0, 3},  // stride 3, not 6
      {1, 3, 2, 5},
      {5, 4, 0, 1},  // stride 1 brings back the base sequence
      {0, 0, INT_MAX, INT_MAX},
  };
  std::mt19937 random(9);
  for (const Congruential &kind : kCongruentialKinds) {
    for (const Case &c : cases) {
      kestrel_engine engine = kt::make(kind, 31);
      // A first stride of 0 means that the engine goes straight to the second leapfrog; passing it
      // on would be refused with STATUS_BAD_STRIDE.
      if (c.stride1 > 0) V(leapfrog_engine)(engine, c.offset1, c.stride1);
      ASSERT_EQ(V(leapfrog_engine)(engine, c.offset2, c.stride2), engine);
      // Each offset is widened before the addition, so the sum cannot overflow a 32-bit int.
      const uint64_t start = kt::advance(kind, kt::first_output(kind, 31),
                                         uint64_t(c.offset1) + uint64_t(c.offset2));
      EXPECT_EQ(kt::draw(kind, engine, 4 * kLanes + 1, &random),
                strided(kind, start, c.stride2, 4 * kLanes + 1))
          << kind.name << " leapfrog " << c.offset2 << ", " << c.stride2;
      // A copy keeps the leapfrog.
      kestrel_engine copy = V(copy_engine)(engine);
      // The engine has handed out 4 * kLanes + 1 values, so the copy is taken inside a vector and
      // must carry over that position as well as the stride.
      EXPECT_EQ(kt::draw(kind, copy, 9), kt::draw(kind, engine, 9)) << kind.name;
      V(delete_engine)(copy);
      V(delete_engine)(engine);
    }
  }
}

// Compares whole records, which is stricter than comparing outputs. The leapfrog check can reuse
// the engine and the snapshot because the skip of zero has just been shown to change nothing.
TEST_F(Streams, SkipAheadZeroAndLeapfrogZeroOneLeaveAFreshEngineAsItWas) {
  for (const Congruential &kind : kCongruentialKinds) {
    kestrel_engine engine = kt::make(kind, 4242);
    const auto fresh = kt::record_of(engine);
    V(skipahead_engine)(engine, 0);
    EXPECT_EQ(kt::record_of(engine), fresh) << kind.name;
    V(leapfrog_engine)(engine, 0, 1);
    EXPECT_EQ(kt::record_of(engine), fresh) << kind.name;
    V(delete_engine)(engine);
  }
}

// Skip-ahead rebuilds the lanes from lane 0 with the base multiplier and
// leaves the power vectors: after a leapfrog or a multi-seed construction
// only lane 0's stream is kept, and the result depends on the variant.
TEST_F(Streams, SkipAheadAfterLeapfrogOrSeveralSeedsKeepsOnlyLaneZero) {
  struct Case {
    Congruential kind;
    int lanes;  // the variant the expected values hold for; 0: all
    std::vector<uint64_t> seeds;  // several: built from them, else from seed 1
    int32_t offset, stride;        // stride 0: no leapfrog
    int64_t skip;
    std::vector<uint64_t> expected;  // empty: the model below only
  };
  // Call the base values y1, y2 and so on. In the first row the two lanes restart at y1, y2 while
  // the power vectors still hold powers of a^2, so each vector moves by a^4: y1 y2 y5 y6 y9 y10.
  // With four lanes it moves by a^8: y1 to y4, then y9 to y12. An undisturbed leapfrog would give
  // y1 y3 y5. In the kMcg59 row with seeds {3, 5} the stream of 5 is lost and that of 3 goes on.
  const Case cases[] = {
      {kt::kRand0, 2, {}, 0, 2, 0, {16807, 282475249, 1144108930, 470211272, 1458777923, 2007237709}},
      {kt::kRand0, 4, {}, 0, 2, 0,
       {16807, 282475249, 1622650073, 984943658, 1458777923, 2007237709, 823564440, 1115438165}},
      {kt::kMcg59, 2, {3, 5}, 0, 0, 0, strided(kt::kMcg59, 3, 1, 6)},
      {kt::kRand, 0, {}, 3, 5, 7, {}},
      {kt::kMcg31m1, 0, {}, 1, 3, 1000, {}},
      {kt::kMcg59, 0, {}, 2, 7, 99, {}},
      {kt::kRand0, 0, {11, 12, 13, 14, 15, 16, 17, 18}, 0, 0, 5, {}},
      {kt::kMcg59, 0, {11, 12, 13, 14, 15, 16, 17, 18}, 0, 0, 5, {}},
  };
  std::mt19937 random(3);
  for (const Case &c : cases) {
    if (c.lanes != 0 && c.lanes != kLanes) continue;
    const Congruential &kind = c.kind;
    kestrel_engine engine;
    uint64_t lane0, step;
    // Both branches set lane0, the value in lane 0 before the skip, and step, the multiplier whose
    // powers the power vectors hold. The model needs nothing else.
    if (c.seeds.empty()) {
      engine = kt::make(kind, 1);
      lane0 = kt::advance(kind, kt::first_output(kind, 1), c.offset);
      step = c.stride > 0 ? kt::pow_mod(kind.multiplier, c.stride, kind.modulus) : kind.multiplier;
    } else {
      // The temporary array lives until the end of this statement, so its data is still there
      // while the constructor reads it. Eight seeds suffice for up to eight lanes.
      engine = kt::make_ex(kind, static_cast<int32_t>(c.seeds.size()), kt::Seeds(kind, c.seeds).data());
      lane0 = c.seeds[0];
      step = kind.multiplier;
    }
    if (c.stride > 0) V(leapfrog_engine)(engine, c.offset, c.stride);
    ASSERT_EQ(V(skipahead_engine)(engine, c.skip), engine);
    // The skip counts base steps even after a leapfrog. For offset 3, stride 5 and skip 7, lane 0
    // lands on index 10, not 3 + 5 * 7 = 38, and the other lanes take indices 11, 12 and on. Only
    // the step between vectors keeps the stride.
    const std::vector<uint64_t> model =
        interleaved(kind, consecutive_lanes(kind, kt::advance(kind, lane0, c.skip)), step, 5 * kLanes);
    const std::vector<uint64_t> drawn = kt::draw(kind, engine, model.size(), &random);
    EXPECT_EQ(drawn, model) << kind.name;
    if (!c.expected.empty()) {
      // The literal values are a prefix of what was drawn: 6 of 10 values for two lanes, 8 of 20
      // for four.
      EXPECT_EQ(std::vector<uint64_t>(drawn.begin(), drawn.begin() + c.expected.size()), c.expected)
          << kind.name;
    }
    V(delete_engine)(engine);
  }
}

TEST_F(Streams, FailuresChangeNothingAndReportTheirCode) {
  struct Case {
    const char *call;
    kestrel_engine (*run)(kestrel_engine);
    int32_t status;
  };
  // The offset is checked before the stride: where both are bad, as in (-1, 0) and (min, min), the
  // code is STATUS_BAD_ARGUMENT. STATUS_BAD_STRIDE appears only with an offset of zero or more.
  const Case cases[] = {
      {"skipahead(-1)", [](kestrel_engine e) { return V(skipahead_engine)(e, -1); }, STATUS_BAD_ARGUMENT},
      {"skipahead(min)", [](kestrel_engine e) { return V(skipahead_engine)(e, LLONG_MIN); }, STATUS_BAD_ARGUMENT},
      {"leapfrog(-1, 1)", [](kestrel_engine e) { return V(leapfrog_engine)(e, -1, 1); }, STATUS_BAD_ARGUMENT},
      {"leapfrog(-1, 0)", [](kestrel_engine e) { return V(leapfrog_engine)(e, -1, 0); }, STATUS_BAD_ARGUMENT},
      {"leapfrog(min, min)", [](kestrel_engine e) { return V(leapfrog_engine)(e, INT_MIN, INT_MIN); },
       STATUS_BAD_ARGUMENT},
      {"leapfrog(0, 0)", [](kestrel_engine e) { return V(leapfrog_engine)(e, 0, 0); }, STATUS_BAD_STRIDE},
      {"leapfrog(3, -5)", [](kestrel_engine e) { return V(leapfrog_engine)(e, 3, -5); }, STATUS_BAD_STRIDE},
      {"leapfrog(0, min)", [](kestrel_engine e) { return V(leapfrog_engine)(e, 0, INT_MIN); }, STATUS_BAD_STRIDE},
  };
  for (const Congruential &kind : kCongruentialKinds) {
    kestrel_engine engine = kt::make(kind, 99);
    // A leapfrogged engine that has already been drawn from has a stride and a position to lose,
    // so a failing call that reset or half updated the record would show in the comparison.
    V(leapfrog_engine)(engine, 2, 7);
    kt::draw(kind, engine, 3);
    const auto before = kt::record_of(engine);
    for (const Case &c : cases) {
      // Reset for every row, or the code left by the previous row could pass for this one's.
      V(set_status)(STATUS_OK);
      EXPECT_EQ(c.run(engine), nullptr) << kind.name << " " << c.call;
      EXPECT_EQ(V(get_status)(), c.status) << kind.name << " " << c.call;
      EXPECT_EQ(kt::record_of(engine), before) << kind.name << " " << c.call;
    }
    // Successes write no status.
    V(set_status)(77);
    V(skipahead_engine)(engine, 3);
    V(leapfrog_engine)(engine, 1, 2);
    EXPECT_EQ(V(get_status)(), 77);
    V(delete_engine)(engine);
  }
}

// Construction from several seeds.
namespace {

// Seeds whose residue is 0: the single-seed constructors take them as 1,
// the multi-seed ones refuse them.
std::vector<uint64_t> zero_residues(const Congruential &kind) {
  if (kind.is_mcg59()) return {0, 1ull << 59, 1ull << 63, 3ull << 59};
  // The last value is 2 * (2^31 - 1), the largest multiple of the modulus that fits in 32 bits.
  return {0, 2147483647, 4294967294};
}

// L nonzero residues, seeds beyond them, and seeds that reduce.
std::vector<uint64_t> lane_seeds(const Congruential &kind, size_t count) {
  std::vector<uint64_t> seeds;
  for (size_t j = 0; j < count; ++j) {
    // Setting the low bit makes the seed odd, hence nonzero modulo 2^59, even for j = 0 or after
    // the product wraps. The 31-bit seeds start at 2^32 - 1, whose residue is 1; the next,
    // 4294966295, reduces to 2147482648.
    seeds.push_back(kind.is_mcg59() ? (j * 0x9E3779B97F4A7C15ull) | 1 : 4294967295u - 1000 * j);
  }
  return seeds;
}

}  // namespace

// The rows combine faults to pin the order of the checks: a count that is negative or between 2
// and kLanes - 1, then a null pointer, then the allocation, then a zero lane. A null pointer is
// refused even for a count of 0, which uses no seed.
TEST_F(Streams, ExtendedConstructionRejectsInTheDocumentedOrder) {
  for (const Congruential &kind : kCongruentialKinds) {
    const std::vector<uint64_t> valid = lane_seeds(kind, kLanes + 1);
    std::vector<uint64_t> zero_last = valid;
    zero_last[kLanes - 1] = 0;
    const std::vector<uint64_t> none;  // a null pointer
    struct Case {
      int32_t count;
      std::vector<uint64_t> seeds;
      int failing_allocations;
      int32_t status;
    };
    std::vector<Case> cases = {
        {-1, none, 0, STATUS_BAD_COUNT},
        {INT_MIN, valid, 0, STATUS_BAD_COUNT},
        {0, none, 0, STATUS_BAD_ARGUMENT},
        {1, none, 0, STATUS_BAD_ARGUMENT},
        {kLanes, none, 1, STATUS_BAD_ARGUMENT},
        {0, valid, 1, STATUS_NO_MEMORY},
        {kLanes, valid, 1, STATUS_NO_MEMORY},
        // The zero lane is found after the allocation, which fails first.
        {kLanes, zero_last, 1, STATUS_NO_MEMORY},
        {kLanes, zero_last, 0, STATUS_BAD_ARGUMENT},
    };
    // With two lanes there is no count between 1 and kLanes, and the loop adds nothing.
    for (int count = 2; count < kLanes; ++count) {
      cases.push_back({count, none, 0, STATUS_BAD_COUNT});
      cases.push_back({count, valid, 0, STATUS_BAD_COUNT});
    }
    // Puts each form of zero into each lane in turn, so a check that misses one lane or compares
    // with a literal 0 before reducing is caught.
    for (uint64_t zero : zero_residues(kind)) {
      for (int j = 0; j < kLanes; ++j) {
        std::vector<uint64_t> seeds = valid;
        seeds[j] = zero;
        cases.push_back({kLanes + 1, seeds, 0, STATUS_BAD_ARGUMENT});
      }
    }
    // Baseline for the leak check. It matters most for a zero lane, where the record has already
    // been allocated when the call fails and has to be released again.
    const long live = live_records();
    for (const Case &c : cases) {
      const kt::Seeds seeds(kind, c.seeds);
      V(set_status)(STATUS_OK);
      fail_next_allocations(c.failing_allocations);
      EXPECT_EQ(kt::make_ex(kind, c.count, c.seeds.empty() ? nullptr : seeds.data()), nullptr)
          << kind.name << " count " << c.count;
      // Disarms the failure, because a call refused before it allocates, such as the one with a
      // null pointer, leaves it pending for a later allocation.
      fail_next_allocations(0);
      EXPECT_EQ(V(get_status)(), c.status) << kind.name << " count " << c.count;
      EXPECT_EQ(live_records(), live) << kind.name << " count " << c.count;
    }
  }
}

TEST_F(Streams, ExtendedConstructionFromAtMostOneSeedIsTheSingleSeedEngine) {
  for (const Congruential &kind : kCongruentialKinds) {
    // Zero residues belong in this list: with a count of 1 they are taken as 1, although the same
    // value in a lane of a multi-seed construction is refused.
    std::vector<uint64_t> seeds = zero_residues(kind);
    for (uint64_t seed : {1ull, 12345ull, 2147483646ull, 2147483648ull, 4294967295ull,
                          (1ull << 59) - 1, ~0ull}) {
      seeds.push_back(seed);
    }
    kestrel_engine one = kt::make(kind, 1);
    for (uint64_t seed : seeds) {
      const kt::Seeds array(kind, {seed});
      kestrel_engine single = kt::make(kind, seed);
      kestrel_engine from_one = kt::make_ex(kind, 1, array.data());
      // With a count of 0 the array must be non-null but its content has no effect: the engine
      // equals the one made from seed 1 whatever seed the array holds.
      kestrel_engine from_none = kt::make_ex(kind, 0, array.data());
      EXPECT_EQ(kt::record_of(from_one), kt::record_of(single)) << kind.name << " " << seed;
      EXPECT_EQ(kt::record_of(from_none), kt::record_of(one)) << kind.name << " " << seed;
      for (kestrel_engine e : {single, from_one, from_none}) V(delete_engine)(e);
    }
    V(delete_engine)(one);
  }
  EXPECT_EQ(V(get_status)(), STATUS_OK);
}

TEST_F(Streams, ExtendedConstructionFromLSeedsStartsEveryLaneAtItsSeed) {
  std::mt19937 random(17);
  for (const Congruential &kind : kCongruentialKinds) {
    // Seeds after the first kLanes must not influence the stream, so all three counts are held to
    // the same model.
    for (int count : {kLanes, kLanes + 1, 100}) {
      const std::vector<uint64_t> seeds = lane_seeds(kind, count);
      kestrel_engine engine = kt::make_ex(kind, count, kt::Seeds(kind, seeds).data());
      ASSERT_NE(engine, nullptr);
      std::vector<uint64_t> lanes;
      // The first vector hands out residues and not the raw seeds: a 31-bit seed of 4294967295
      // comes out as 1.
      for (int j = 0; j < kLanes; ++j) lanes.push_back(kt::residue(kind, seeds[j]));
      const std::vector<uint64_t> model = interleaved(kind, lanes, kind.multiplier, 40 * kLanes);
      EXPECT_EQ(kt::draw(kind, engine, model.size(), &random), model) << kind.name << " " << count;
      V(delete_engine)(engine);
    }
  }
}

TEST_F(Streams, CheckValuesOfExtendedConstruction) {
  struct Case {
    Congruential kind;
    int lanes;  // the variant the case holds for; 0: all
    int32_t count;
    std::vector<uint64_t> seeds;  // empty: a null pointer
    int32_t status;
    std::vector<uint64_t> first;
  };
  // Vector steps for two lanes: a2 leads to the second vector and a4 to the third. Plain products
  // such as 5 * a2 stay below 5 * 2^59 and do not wrap in 64 bits.
  const uint64_t a2 = kt::pow_mod(a59, 2, kt::kModulus59), a4 = kt::pow_mod(a59, 4, kt::kModulus59);
  const uint64_t m59 = kt::kModulus59;
  // For four lanes seeded {1, 2, 3, 4} the vector step is 16807^4, that is 984943658 modulo
  // 2^31-1. Lane 2 therefore continues with 3 * 984943658 - 2147483647 = 807347327. A count may
  // exceed the array, as in the row with 100 and {3, 5}, because two lanes use two seeds. The zero
  // in {7, 9, 0} is accepted since it lies beyond the lanes.
  const Case cases[] = {
      {kt::kRand0, 0, 1, {12345}, 0, {207482415}},
      {kt::kRand0, 0, 0, {999}, 0, {16807, 282475249}},
      {kt::kRand0, 0, 0, {}, STATUS_BAD_ARGUMENT, {}},
      {kt::kRand0, 0, -1, {}, STATUS_BAD_COUNT, {}},
      {kt::kRand, 0, 1, {0}, 0, {48271, 182605794}},
      {kt::kRand0, 2, 2, {3, 5}, 0, {3, 5, 847425747, 1412376245, 807347327, 629750996}},
      {kt::kRand0, 2, 3, {3, 5, 7}, 0, {3, 5, 847425747, 1412376245, 807347327, 629750996}},
      {kt::kRand0, 2, 100, {3, 5}, 0, {3, 5, 847425747, 1412376245, 807347327, 629750996}},
      {kt::kRand0, 4, 4, {1, 2, 3, 4}, 0,
       {1, 2, 3, 4, 984943658, 1969887316, 807347327, 1792290985}},
      {kt::kRand0, 4, 2, {1, 2, 3, 4}, STATUS_BAD_COUNT, {}},
      {kt::kRand0, 4, 3, {1, 2, 3, 4}, STATUS_BAD_COUNT, {}},
      {kt::kMcg31m1, 8, 7, {1, 2, 3, 4, 5, 6, 7, 8}, STATUS_BAD_COUNT, {}},
      {kt::kMcg31m1, 8, 2, {1, 2, 3, 4, 5, 6, 7, 8}, STATUS_BAD_COUNT, {}},
      {kt::kMcg31m1, 8, 8, {9, 2147483648, 4294967295, 2147483646, 5, 6, 7, 8}, 0,
       {9, 1, 1, 2147483646, 5, 6, 7, 8}},
      {kt::kMcg31m1, 2, 2, {7, 2147483647}, STATUS_BAD_ARGUMENT, {}},
      {kt::kMcg31m1, 2, 3, {7, 9, 0}, 0, {7, 9}},
      {kt::kMcg59, 0, 0, {}, STATUS_BAD_ARGUMENT, {}},
      {kt::kMcg59, 0, 0, {5}, 0, {1, a59}},
      {kt::kMcg59, 0, 1, {0}, 0, {1, a59}},
      {kt::kMcg59, 0, -3, {}, STATUS_BAD_COUNT, {}},
      {kt::kMcg59, 2, 2, {5, 0}, STATUS_BAD_ARGUMENT, {}},
      {kt::kMcg59, 2, 3, {3, 5, 0}, 0, {3, 5}},
      {kt::kMcg59, 4, 3, {3, 5, 7}, STATUS_BAD_COUNT, {}},
      {kt::kMcg59, 8, 3, {3, 5, 7}, STATUS_BAD_COUNT, {}},
      {kt::kMcg59, 2, 2, {3, 5}, 0,
       {3, 5, 3 * a2 % m59, 5 * a2 % m59, kt::mul_mod(3, a4, m59), kt::mul_mod(5, a4, m59)}},
  };
  for (const Case &c : cases) {
    if (c.lanes != 0 && c.lanes != kLanes) continue;
    V(set_status)(STATUS_OK);
    const kt::Seeds seeds(c.kind, c.seeds);
    kestrel_engine engine = kt::make_ex(c.kind, c.count, c.seeds.empty() ? nullptr : seeds.data());
    EXPECT_EQ(V(get_status)(), c.status) << c.kind.name << " count " << c.count;
    // A null engine and a nonzero status must come together; either one without the other fails
    // here.
    EXPECT_EQ(engine == nullptr, c.status != 0) << c.kind.name << " count " << c.count;
    if (engine == nullptr) continue;
    EXPECT_EQ(kt::draw(c.kind, engine, c.first.size()), c.first) << c.kind.name << " count " << c.count;
    V(delete_engine)(engine);
  }
}

// The seeds end where a page that cannot be read begins: reading one more
// would fault.
TEST_F(Streams, ExtendedConstructionReadsNoSeedBeyondThoseItUses) {
  // Protection applies to whole pages, so the boundary has to follow the page size of the running
  // system.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  auto *memory = static_cast<unsigned char *>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(memory, MAP_FAILED);
  ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
  unsigned char *guard = memory + page;
  // `values` placed so that the last of them ends at the guard page.
  auto place = [&](const Congruential &kind, const std::vector<uint64_t> &values) {
    // The size follows the seed width of the kind, so the byte after the last value is the first
    // of the guard page. Every call overwrites the same area, and an earlier pointer no longer
    // finds its seeds there.
    const size_t bytes = values.size() * kt::seed_bytes(kind);
    memcpy(guard - bytes, kt::Seeds(kind, values).data(), bytes);
    return static_cast<const void *>(guard - bytes);
  };
  for (const Congruential &kind : kCongruentialKinds) {
    const std::vector<uint64_t> seeds = lane_seeds(kind, kLanes);
    // Only kLanes seeds are readable whatever count is passed. With 1000, a constructor that
    // trusted the count would run into the guard page.
    for (int count : {kLanes, kLanes + 1, 1000}) {
      kestrel_engine engine = kt::make_ex(kind, count, place(kind, seeds));
      ASSERT_NE(engine, nullptr) << kind.name;
      EXPECT_EQ(kt::draw(kind, engine, 1)[0], kt::residue(kind, seeds[0]));
      V(delete_engine)(engine);
    }
    kestrel_engine one = kt::make_ex(kind, 1, place(kind, {12}));
    kestrel_engine twelve = kt::make(kind, 12);
    // The pointer is not null but nothing behind it can be read, so this succeeds only if a count
    // of 0 touches no seed.
    kestrel_engine none = kt::make_ex(kind, 0, guard);
    EXPECT_EQ(kt::record_of(one), kt::record_of(twelve));
    EXPECT_NE(none, nullptr);
    for (kestrel_engine e : {one, twelve, none}) V(delete_engine)(e);
    // The 31-bit kinds stop at a zero lane: the seeds after it are not read.
    if (kind.is_mcg59()) continue;
    // The zero is the last readable seed and seed j + 1 would lie in the guard page. The loop ends
    // before the last lane, since a zero there has no further lane seed after it.
    for (int j = 0; j + 1 < kLanes; ++j) {
      std::vector<uint64_t> up_to_zero(seeds.begin(), seeds.begin() + j + 1);
      up_to_zero[j] = 2147483647;
      V(set_status)(STATUS_OK);
      EXPECT_EQ(kt::make_ex(kind, kLanes, place(kind, up_to_zero)), nullptr);
      EXPECT_EQ(V(get_status)(), STATUS_BAD_ARGUMENT);
    }
  }
  munmap(memory, 2 * page);
}
