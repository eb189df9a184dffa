// SPDX-License-Identifier: Apache-2.0
// The variant-independent engine state: read from this variant's records
// after draws, skip-ahead and leapfrog it equals the state the standard
// library's engines reach; written into this variant's records and into
// those of every other variant this processor runs, it continues the same
// raw sequence; impossible states and multi-seed records are refused, with
// nothing changed.
#include <random>
#include <sstream>

#include "engines/mt19937/mt19937.h"
#include "support/congruential.h"
#include "support/engine_state_calls.h"
#include "support/test_allocation.h"

using kestrel::EngineState;
using kt::Congruential;
using kt::kCongruentialKinds;

namespace {

// Also the position of a freshly seeded engine: all 624 words count as used, so the next draw has
// to refill them first.
constexpr int kWords = 624;

// memset clears the padding as well as the fields, which expect_same relies on when it compares
// whole objects with memcmp. Every state that is read or built here starts from this function for
// that reason.
EngineState blank_state() {
  EngineState state;
  memset(&state, 0, sizeof state);
  return state;
}

// The state of a single sequence whose next value is `next`.
EngineState congruential_state(const Congruential &kind, uint64_t next, uint64_t step) {
  EngineState state = blank_state();
  state.kind = kind.kind;
  state.next = next;
  // Modulo 2^59, a next value divisible by 2^k makes the top k bits of the step irrelevant, so a
  // state keeps the step reduced. With next = 2^57 just the low two bits matter: steps 5 and 1
  // lead to the same sequence, and 1 is the form kept.
  state.step = step & kestrel::step_mask(kind.kind, next);
  return state;
}

// Field by field, then every byte (the unused fields are zero in both).
void expect_same(const EngineState &found, const EngineState &expected) {
  // The separate field checks name the field that differs; the memcmp at the end would report just
  // that something does.
  EXPECT_EQ(found.kind, expected.kind);
  EXPECT_EQ(found.next, expected.next);
  EXPECT_EQ(found.step, expected.step);
  EXPECT_EQ(found.position, expected.position);
  EXPECT_EQ(std::vector<uint32_t>(found.words, found.words + kWords),
            std::vector<uint32_t>(expected.words, expected.words + kWords));
  EXPECT_EQ(memcmp(&found, &expected, sizeof found), 0);
}

// Moves `state` into every variant that runs here: each continues with
// `expected`, and reads back the same state.
void expect_every_variant_continues(const EngineState &state, const std::vector<uint64_t> &expected) {
  for (const kt::VariantStateCalls &v : kt::variants_here()) {
    SCOPED_TRACE(v.name);
    // A value the call has to overwrite, so that a status left unset is not taken for success.
    int32_t status = -99;
    kestrel_engine engine = v.from_state(state, &status);
    // A fatal failure returns from this helper alone: the remaining variants are skipped, but the
    // calling test goes on and still deletes its own engine.
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(status, STATUS_OK);
    // The state is read back before any value is drawn, since drawing advances the engine.
    EngineState back = blank_state();
    EXPECT_EQ(v.read(engine, &back), STATUS_OK);
    expect_same(back, state);
    EXPECT_EQ(kt::draw_values(v, engine, state.kind == KESTREL_ENGINE_MCG59, expected.size()),
              expected);
    v.destroy(engine);
  }
}

// `count` raw values in blocks of random sizes that end exactly there.
std::vector<uint64_t> draw_exactly(const Congruential &kind, kestrel_engine engine, size_t count,
                                   std::mt19937 &sizes) {
  std::vector<uint64_t> out;
  while (out.size() < count) {
    // A block too large for what is left is halved until it fits: with 5 values to go, 16 becomes
    // 8, then 4, and the next round supplies the last one. Ending exactly at `count` lets the
    // caller name the next value as reference[count].
    int size = kt::kBlockSizes[sizes() % 6];
    while (out.size() + size > count) size /= 2;
    // MCG59 values can exceed 32 bits and need the 64-bit generator. The other kinds are drawn as
    // 32-bit values and widened, so that every kind compares against the same vector type.
    if (kind.is_mcg59()) {
      kt::append_ulong_block(engine, size, out);
    } else {
      std::vector<uint32_t> narrow;
      kt::append_uint_block(engine, size, narrow);
      out.insert(out.end(), narrow.begin(), narrow.end());
    }
  }
  return out;
}

struct CongruentialCase {
  uint64_t seed;
  size_t draws;  // before the state is read, in blocks of random sizes
};
// The last two seeds do not fit in 32 bits and are multiples of high powers of two, 2^41 and 2^58.
const CongruentialCase kCongruentialCases[] = {
    {1, 0}, {12345, 1}, {12345, 37}, {2024, 1000}, {uint64_t{6} << 40, 77}, {uint64_t{1} << 58, 3}};

TEST(EngineState, CongruentialReadAfterDrawsIsTheSequenceAndMovesToEveryVariant) {
  std::mt19937 sizes(7);
  for (const Congruential &kind : kCongruentialKinds) {
    for (const CongruentialCase &c : kCongruentialCases) {
      SCOPED_TRACE(std::string(kind.name) + " seed " + std::to_string(c.seed) + " draws " +
                   std::to_string(c.draws));
      const uint64_t first = kt::first_output(kind, c.seed);
      // One stream serves three checks. With 37 draws it holds 137 values: 0 to 36 must be the
      // ones drawn, value 37 must be the state's next, and 37 to 136 are what each variant must
      // continue with.
      const std::vector<uint64_t> reference = kt::reference_stream(kind, first, c.draws + 100);
      kestrel_engine engine = kt::make(kind, c.seed);
      EXPECT_EQ(draw_exactly(kind, engine, c.draws, sizes),
                std::vector<uint64_t>(reference.begin(), reference.begin() + c.draws));
      EngineState state = blank_state();
      ASSERT_EQ(kt::variant::read_engine_state(engine, &state), STATUS_OK);
      expect_same(state, congruential_state(kind, reference[c.draws], kind.multiplier));
      // Without a leapfrog the step in the state is the kind's own multiplier, reduced for this
      // next value.
      EXPECT_EQ(state.step, kestrel::base_step(state));
      expect_every_variant_continues(
          state, std::vector<uint64_t>(reference.begin() + c.draws, reference.end()));
      V(delete_engine)(engine);
    }
  }
}

TEST(EngineState, LeapfroggedAndSkippedStatesCarryTheirStep) {
  struct Case {
    int32_t offset, stride;
    int64_t skip;
  };
  const Case cases[] = {{0, 1, 0}, {3, 7, 0}, {2, 4, 1000}, {5, 1000003, 11}};
  for (const Congruential &kind : kCongruentialKinds) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " offset " + std::to_string(c.offset) + " stride " +
                   std::to_string(c.stride));
      const uint64_t first = kt::first_output(kind, 99);
      kestrel_engine engine = kt::make(kind, 99);
      // The skip comes before the leapfrog, so the offset counts from the skipped position. Offset
      // 2, stride 4 and skip 1000 give the values at 1002, 1006, 1010 and so on.
      ASSERT_EQ(V(skipahead_engine)(engine, c.skip), engine);
      ASSERT_EQ(V(leapfrog_engine)(engine, c.offset, c.stride), engine);
      // Multiplying by the multiplier's power `stride` moves a whole stride at once, so a
      // leapfrogged sequence is again a plain congruential one with this step.
      const uint64_t step = kt::pow_mod(kind.multiplier, c.stride, kind.modulus);
      std::vector<uint64_t> expected;
      for (int t = 0; t < 50; ++t) {
        expected.push_back(kt::advance(kind, first, c.skip + c.offset + uint64_t(t) * c.stride));
      }
      EXPECT_EQ(kt::draw(kind, engine, 5), std::vector<uint64_t>(expected.begin(), expected.begin() + 5));
      EngineState state = blank_state();
      ASSERT_EQ(kt::variant::read_engine_state(engine, &state), STATUS_OK);
      // Five of the fifty values have been drawn, so expected[5] is the next one and the other 45
      // test the continuation.
      expect_same(state, congruential_state(kind, expected[5], step));
      EXPECT_EQ(state.step == kestrel::base_step(state), c.stride == 1);
      expect_every_variant_continues(state, std::vector<uint64_t>(expected.begin() + 5, expected.end()));
      V(delete_engine)(engine);
    }
  }
}

TEST(EngineState, MultiSeedRecordsHaveNone) {
  std::vector<uint64_t> seeds;
  // One distinct seed per lane: 1000, 1017, 1034 and so on. The lanes then hold unrelated
  // sequences, which one next value and one step cannot describe.
  for (int j = 0; j < kt::variant::kLanes; ++j) seeds.push_back(1000 + 17 * j);
  for (const Congruential &kind : kCongruentialKinds) {
    SCOPED_TRACE(kind.name);
    const kt::Seeds data(kind, seeds);
    kestrel_engine engine = kt::make_ex(kind, kt::variant::kLanes, data.data());
    ASSERT_NE(engine, nullptr);
    EngineState state = blank_state();
    // A marker: the refused read must leave the caller's state as it was.
    state.next = 5;
    EXPECT_EQ(kt::variant::read_engine_state(engine, &state), STATUS_UNSUPPORTED);
    EXPECT_EQ(state.next, 5u);
    V(delete_engine)(engine);
  }
}

// libstdc++'s std::mt19937 written as text: the 624 words, then the position.
EngineState standard_state(const std::mt19937 &engine) {
  std::stringstream text;
  text << engine;
  EngineState state = blank_state();
  // next and step keep the zeros of blank_state, as the byte comparison in expect_same requires
  // for this kind.
  state.kind = KESTREL_ENGINE_MT19937;
  for (uint32_t &word : state.words) text >> word;
  text >> state.position;
  return state;
}

// Takes the engine by value, so the caller's engine stays where it is.
std::vector<uint64_t> standard_values(std::mt19937 engine, size_t count) {
  std::vector<uint64_t> out(count);
  for (uint64_t &value : out) value = engine();
  return out;
}

TEST(EngineState, Mt19937ReadIsTheStandardEnginesStateAndMovesToEveryVariant) {
  std::mt19937 sizes(3);
  // The counts lie on both sides of the refill at 624 words, and 5000 runs through several
  // refills.
  for (size_t draws : {size_t{0}, size_t{1}, size_t{623}, size_t{624}, size_t{625}, size_t{5000}}) {
    SCOPED_TRACE("draws " + std::to_string(draws));
    kestrel_engine engine = V(new_mt19937_engine)(5489);
    // The key {5489}: std::mt19937 from the engine's fresh state.
    EngineState fresh = blank_state();
    ASSERT_EQ(kt::variant::read_engine_state(engine, &fresh), STATUS_OK);
    EXPECT_EQ(fresh.position, kWords);
    std::stringstream text;
    for (uint32_t word : fresh.words) text << word << ' ';
    text << fresh.position;
    // The default seeding is replaced by the words and position read from the text. The comparison
    // is therefore about how the state advances, not about how a seed is expanded.
    std::mt19937 standard;
    text >> standard;
    std::vector<uint32_t> drawn;
    while (drawn.size() < draws) {
      kt::append_uint_block(engine, kt::kBlockSizes[sizes() % 6], drawn);
    }
    // A block may draw past `draws`: the standard engine follows.
    standard.discard(drawn.size());
    EngineState state = blank_state();
    ASSERT_EQ(kt::variant::read_engine_state(engine, &state), STATUS_OK);
    // Words and position must both match, so the record has to refill when libstdc++ does: once
    // all words are used it stays at position 624 with the old words, rather than at 0 with new
    // ones.
    expect_same(state, standard_state(standard));
    expect_every_variant_continues(state, standard_values(standard, 2000));
    V(delete_engine)(engine);
  }
}

TEST(EngineState, WriteIntoARecordOfTheSameKindOnly) {
  for (const Congruential &kind : kCongruentialKinds) {
    SCOPED_TRACE(kind.name);
    kestrel_engine source = kt::make(kind, 31337);
    V(skipahead_engine)(source, 123456);
    EngineState state = blank_state();
    ASSERT_EQ(kt::variant::read_engine_state(source, &state), STATUS_OK);
    kestrel_engine target = kt::make(kind, 1);
    // Gives the target another step as well as another next value, so the write has to replace
    // both for the records to match.
    V(leapfrog_engine)(target, 1, 3);
    ASSERT_EQ(kt::variant::write_engine_state(target, state), STATUS_OK);
    EXPECT_EQ(kt::record_of(target), kt::record_of(source));
    // Another congruential kind has the same record type, so the kind stored in the record is what
    // must cause the refusal.
    kestrel_engine other = kt::make(kind.kind == 0 ? kCongruentialKinds[1] : kCongruentialKinds[0], 1);
    const auto before = kt::record_of(other);
    EXPECT_EQ(kt::variant::write_engine_state(other, state), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(kt::record_of(other), before);
    for (kestrel_engine e : {source, target, other}) V(delete_engine)(e);
  }
  // The same refusal across record types: an MT19937 state offered to a congruential record.
  kestrel_engine mt = V(new_mt19937_engine)(1);
  kestrel_engine congruential = kt::make(kt::kRand0, 1);
  EngineState state = blank_state();
  ASSERT_EQ(kt::variant::read_engine_state(mt, &state), STATUS_OK);
  const auto before = kt::record_of(congruential);
  EXPECT_EQ(kt::variant::write_engine_state(congruential, state), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(kt::record_of(congruential), before);
  V(delete_engine)(mt);
  V(delete_engine)(congruential);
}

TEST(EngineState, ImpossibleStatesAreRefusedWithNothingChanged) {
  auto valid = [](int32_t kind) {
    EngineState state = blank_state();
    state.kind = kind;
    if (kind == KESTREL_ENGINE_MT19937) {
      // An odd factor times j + 1 is never 0 modulo 2^32, so the words are nonzero and the
      // recurrence has bits to work on.
      for (int j = 0; j < kWords; ++j) state.words[j] = 0x9E3779B9u * (j + 1);
      state.position = 100;
    } else {
      state.next = 12345;
      // The kind doubles as the index into kCongruentialKinds, 0 to 3, with 4 for MT19937. Since
      // 12345 is odd, the multiplier needs no reduction even for MCG59.
      state.step = kCongruentialKinds[kind].multiplier;
    }
    return state;
  };
  struct Case {
    const char *what;
    int32_t kind;
    void (*spoil)(EngineState &);
  };
  // Each entry breaks one rule. A next value or step of 0, or equal to the modulus, is no usable
  // residue. With next = 2^57 the step 5 should have been stored as 5 mod 4 = 1. In MT19937 the
  // low 31 bits of word 0 never enter the recurrence, so 0x7FFFFFFF followed by zeros would
  // produce zeros forever.
  const Case cases[] = {
      {"unknown kind", 0, [](EngineState &s) { s.kind = 5; }},
      {"negative kind", 0, [](EngineState &s) { s.kind = -1; }},
      {"rand0 next 0", 0, [](EngineState &s) { s.next = 0; }},
      {"rand next 2^31 - 1", 1, [](EngineState &s) { s.next = 2147483647; }},
      {"mcg31m1 step 0", 2, [](EngineState &s) { s.step = 0; }},
      {"mcg31m1 step 2^31 - 1", 2, [](EngineState &s) { s.step = 2147483647; }},
      {"mcg59 next 0", 3, [](EngineState &s) { s.next = 0; }},
      {"mcg59 next 2^59", 3, [](EngineState &s) { s.next = uint64_t{1} << 59; }},
      {"mcg59 step 3 mod 4", 3, [](EngineState &s) { s.step = 3; }},
      {"mcg59 step 2^59 + a", 3, [](EngineState &s) { s.step += uint64_t{1} << 59; }},
      {"mcg59 step unreduced for an even next", 3,
       [](EngineState &s) { s.next = uint64_t{1} << 57; s.step = 5; }},
      {"mt19937 position 625", 4, [](EngineState &s) { s.position = 625; }},
      {"mt19937 position -1", 4, [](EngineState &s) { s.position = -1; }},
      {"mt19937 no recurrence bits", 4,
       [](EngineState &s) { memset(s.words, 0, sizeof s.words); s.words[0] = 0x7FFFFFFFu; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EngineState state = valid(c.kind);
    // Shows that the state was acceptable before the spoiling, so the refusal below is due to that
    // one change.
    ASSERT_EQ(kestrel::check_engine_state(state), STATUS_OK);
    c.spoil(state);
    EXPECT_EQ(kestrel::check_engine_state(state), STATUS_BAD_ARGUMENT);
    // Built from the case's kind, not from the possibly spoiled state.kind, so the record matches
    // the state in every case but the two that spoil the kind itself.
    kestrel_engine engine = c.kind == 4 ? V(new_mt19937_engine)(1) : kt::make(kCongruentialKinds[c.kind], 1);
    const size_t size = c.kind == 4 ? sizeof(kt::variant::Mt19937Engine)
                                    : sizeof(kt::variant::CongruentialEngine);
    const auto before = kt::record_bytes(engine, size);
    EXPECT_EQ(kt::variant::write_engine_state(engine, state), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(kt::record_bytes(engine, size), before);
    int32_t status = 0;
    // An unchanged count shows that the refused creation leaves no record behind.
    const long records = kestrel::testing::live_records();
    EXPECT_EQ(kt::variant::new_engine_from_state(state, &status), nullptr);
    EXPECT_EQ(status, STATUS_BAD_ARGUMENT);
    EXPECT_EQ(kestrel::testing::live_records(), records);
    V(delete_engine)(engine);
  }
}

TEST(EngineState, NewEngineReportsAFailedAllocation) {
  // The state is valid, 77 being odd and the step the full multiplier, so the failed allocation is
  // the one reason left for the null result.
  EngineState state = congruential_state(kt::kMcg59, 77, kt::kMcg59Multiplier);
  kestrel::testing::fail_next_allocations(1);
  int32_t status = 0;
  EXPECT_EQ(kt::variant::new_engine_from_state(state, &status), nullptr);
  EXPECT_EQ(status, STATUS_NO_MEMORY);
}

}  // namespace
