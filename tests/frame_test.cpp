// SPDX-License-Identifier: Apache-2.0
// The frame of one variant: status words, handle checks, unsupported
// pairings, allocation failure, copy and delete.
#include <thread>

#include "support/test_allocation.h"
#include "support/variant_under_test.h"

using kt::record_bytes;
using kt::values_of;
using kestrel::testing::fail_next_allocations;
using kestrel::testing::live_records;
using CongruentialRecord = kt::variant::CongruentialEngine;

// Exercises the entries of one variant through V(...), mostly on the small congruential engines,
// and reads the outcome from three places: the returned value, the calling thread's status word
// and the raw bytes of the engine record. A failing call stores its code and a successful one
// leaves the word alone, so tests set it to STATUS_OK before a call whose code they want to see.
// Comparing record bytes before and after shows that a refused call has not advanced the engine.
// The record tests also follow the count of live records to catch leaks.
class Status : public VariantTest {};

TEST_F(Status, ANewThreadStartsAtZeroAndKeepsItsOwnWord) {
  // Set before the thread starts, so a word inherited from this thread would show up as -11
  // instead of STATUS_OK.
  V(set_status)(-11);
  // 99 is neither expected code, so the check also fails if the thread never stores what it read.
  int32_t seen_by_new_thread = 99;
  int32_t after_own_failure = 0;
  std::thread([&] {
    seen_by_new_thread = V(get_status)();
    V(copy_engine)(nullptr);
    after_own_failure = V(get_status)();
  }).join();
  EXPECT_EQ(seen_by_new_thread, STATUS_OK);
  EXPECT_EQ(after_own_failure, STATUS_NULL_ENGINE);
  EXPECT_EQ(V(get_status)(), -11);
}

TEST_F(Status, SetReturnsThePreviousWordAndStoresAnyValue) {
  // Needs the word to be STATUS_OK on entry to the test. Each later call returns what the one
  // before it stored: 5, then 0.
  EXPECT_EQ(V(set_status)(5), STATUS_OK);
  EXPECT_EQ(V(set_status)(0), 5);
  EXPECT_EQ(V(get_status)(), 0);
  V(set_status)(123456);
  EXPECT_EQ(V(get_status)(), 123456);
}

TEST_F(Status, SuccessLeavesTheLastFailureInPlace) {
  // Plants the failure that the successful create, draw, copy and delete calls below must not
  // clear.
  V(delete_engine)(nullptr);
  kestrel_engine engine = V(new_rand0_engine)(3);
  ASSERT_NE(engine, nullptr);
  V(generate8_uint)(engine);
  kestrel_engine copy = V(copy_engine)(engine);
  V(delete_engine)(copy);
  V(delete_engine)(engine);
  EXPECT_EQ(V(get_status)(), STATUS_NULL_ENGINE);
}

class Dispatch : public VariantTest {};

TEST_F(Dispatch, NullEngineGivesMinusElevenAndZeroResults) {
  struct Case {
    const char *name;
    // The entries return different types, so each lambda reduces its result to a bool; having no
    // captures, it converts to a plain function pointer.
    bool (*call_is_zero)();
  };
  const Case cases[] = {
      {"copy_engine", [] { return V(copy_engine)(nullptr) == nullptr; }},
      {"delete_engine", [] { return V(delete_engine)(nullptr) == nullptr; }},
      {"skipahead_engine", [] { return V(skipahead_engine)(nullptr, 5) == nullptr; }},
      {"leapfrog_engine", [] { return V(leapfrog_engine)(nullptr, 0, 1) == nullptr; }},
      {"generate_uint", [] { return V(generate_uint)(nullptr) == 0; }},
      {"generate_ulong", [] { return V(generate_ulong)(nullptr) == 0; }},
      {"generate8_uint",
       [] { return kt::all_zero(V(generate8_uint)(nullptr)); }},
      {"generate32_uint",
       [] { return kt::all_zero(V(generate32_uint)(nullptr)); }},
      {"generate32_ulong",
       [] { return kt::all_zero(V(generate32_ulong)(nullptr)); }},
  };
  for (const Case &c : cases) {
    // Clears the code left by the previous row, which would otherwise satisfy the check for an
    // entry that sets nothing.
    V(set_status)(STATUS_OK);
    EXPECT_TRUE(c.call_is_zero()) << c.name;
    EXPECT_EQ(V(get_status)(), STATUS_NULL_ENGINE) << c.name;
  }
}

TEST_F(Dispatch, DistributionEntriesTestTheEngineThenTheDistribution) {
  // The entry looks at neither record when a handle is null, so any
  // non-null address stands for a valid handle here.
  alignas(64) static unsigned char placeholder[256] = {};
  auto *some_distribution = reinterpret_cast<kestrel_distribution>(placeholder);
  kestrel_engine engine = V(new_rand0_engine)(1);
  const auto before = record_bytes(engine, sizeof(CongruentialRecord));

  // With both handles null the distribution's code is the one that remains: the later test
  // overwrites the engine's code.
  EXPECT_TRUE(kt::all_zero(V(generate4_float)(nullptr, nullptr)));
  EXPECT_EQ(V(get_status)(), STATUS_NULL_DISTRIBUTION);
  EXPECT_EQ(V(generate_double)(nullptr, some_distribution), 0.0);
  EXPECT_EQ(V(get_status)(), STATUS_NULL_ENGINE);
  V(set_status)(STATUS_OK);
  EXPECT_EQ(V(generate_int)(engine, nullptr), 0);
  EXPECT_EQ(V(get_status)(), STATUS_NULL_DISTRIBUTION);
  EXPECT_TRUE(kt::all_zero(V(generate32_int)(engine, nullptr)));
  EXPECT_EQ(record_bytes(engine, sizeof(CongruentialRecord)), before);

  EXPECT_EQ(V(delete_distribution)(nullptr), nullptr);
  EXPECT_EQ(V(get_status)(), STATUS_NULL_DISTRIBUTION);
  V(delete_engine)(engine);
}

TEST_F(Dispatch, UlongBlocksOnA31BitEngineAreUnsupportedAndTouchNothing) {
  for (kt::MakeEngine make : {V(new_rand0_engine), V(new_rand_engine), V(new_mcg31m1_engine)}) {
    kestrel_engine engine = make(12345);
    // The reference never sees the refused calls, so an equal next value from both engines shows
    // that those calls consumed nothing.
    kestrel_engine reference = make(12345);
    const auto before = record_bytes(engine, sizeof(CongruentialRecord));
    V(set_status)(STATUS_OK);
    EXPECT_TRUE(kt::all_zero(V(generate8_ulong)(engine)));
    EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
    V(set_status)(STATUS_OK);
    EXPECT_EQ(V(generate_ulong)(engine), 0u);
    EXPECT_TRUE(kt::all_zero(V(generate32_ulong)(engine)));
    EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
    EXPECT_EQ(record_bytes(engine, sizeof(CongruentialRecord)), before);
    EXPECT_EQ(V(generate_uint)(engine), V(generate_uint)(reference));
    V(delete_engine)(engine);
    V(delete_engine)(reference);
  }
}

TEST_F(Dispatch, SingleValueEntriesAndTheirBlocksOfOne) {
  // The compiler takes two declared functions to be distinct: compare the
  // addresses only after hiding them from it.
  auto address = [](const void *function) {
    // An empty instruction that claims to read and change the pointer, so the compiler can no
    // longer decide the comparison from the names.
    asm volatile("" : "+r"(function));
    return function;
  };
  EXPECT_EQ(address((const void *)&V(generate_float)), address((const void *)&V(generate1_float)));
  EXPECT_EQ(address((const void *)&V(generate_double)),
            address((const void *)&V(generate1_double)));
  EXPECT_NE(address((const void *)&V(generate_uint)), address((const void *)&V(generate1_uint)));
  kestrel_engine a = V(new_rand_engine)(99);
  kestrel_engine b = V(new_rand_engine)(99);
  for (int i = 0; i < 10; ++i) {
    // The outer parentheses keep the comma of the template arguments from splitting the macro's
    // arguments. Drawing in step also shows that a block of one advances the engine by one value.
    EXPECT_EQ(V(generate_uint)(a), (values_of<uint32_t, 1>(V(generate1_uint)(b))[0]));
  }
  V(delete_engine)(a);
  V(delete_engine)(b);
}

class Records : public VariantTest {};

TEST_F(Records, ACopyContinuesTheSourceAndIsIndependent) {
  kestrel_engine source = V(new_rand0_engine)(1);
  for (int i = 0; i < 3; ++i) V(generate_uint)(source);
  // Taken with the source already alive, so it counts as one: the copy makes +1, the witness +2,
  // and deleting all three ends at -1.
  const long live_before = live_records();
  kestrel_engine copy = V(copy_engine)(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(live_records(), live_before + 1);
  EXPECT_EQ(record_bytes(copy, sizeof(CongruentialRecord)),
            record_bytes(source, sizeof(CongruentialRecord)));
  // The copy is compared with a second copy, because drawing from the source would move it off the
  // 4th value expected below.
  kestrel_engine witness = V(copy_engine)(source);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(V(generate_uint)(copy), V(generate_uint)(witness));
  }
  // The three draws above were 16807, 282475249 and 1622650073; the 200 draws from the copies must
  // not have moved the source past them.
  EXPECT_EQ(V(generate_uint)(source), 984943658u);  // the source's own 4th value
  // Deleting returns null on success as well as for a null handle, so the result alone does not
  // tell the two apart.
  EXPECT_EQ(V(delete_engine)(copy), nullptr);
  EXPECT_EQ(live_records(), live_before + 1);
  EXPECT_EQ(V(generate_uint)(source), 1144108930u);
  V(delete_engine)(witness);
  V(delete_engine)(source);
  EXPECT_EQ(live_records(), live_before - 1);
}

TEST_F(Records, AllocationFailureGivesNoMemoryANullHandleAndNoLeak) {
  kestrel_engine source = V(new_mcg31m1_engine)(77);
  const auto before = record_bytes(source, sizeof(CongruentialRecord));
  const long live_before = live_records();
  struct Case {
    const char *name;
    // Only copy_engine uses the argument; the constructors take and ignore it so that one
    // signature serves every row.
    kestrel_engine (*make)(kestrel_engine);
  };
  const Case cases[] = {
      {"new_rand0_engine", [](kestrel_engine) { return V(new_rand0_engine)(1); }},
      {"new_rand_engine", [](kestrel_engine) { return V(new_rand_engine)(1); }},
      {"new_mcg31m1_engine", [](kestrel_engine) { return V(new_mcg31m1_engine)(1); }},
      {"copy_engine", [](kestrel_engine s) { return V(copy_engine)(s); }},
  };
  for (const Case &c : cases) {
    V(set_status)(STATUS_OK);
    // Armed anew for each row, after the source was made, so the failure falls on the call under
    // test.
    fail_next_allocations(1);
    EXPECT_EQ(c.make(source), nullptr) << c.name;
    EXPECT_EQ(V(get_status)(), STATUS_NO_MEMORY) << c.name;
    EXPECT_EQ(live_records(), live_before) << c.name;
  }
  // Leaves no failure pending for later allocations, even if a row did not use up its own.
  fail_next_allocations(0);
  EXPECT_EQ(record_bytes(source, sizeof(CongruentialRecord)), before);
  V(delete_engine)(source);
}

TEST_F(Records, RecordsAreAlignedToTheVectorWidth) {
  kestrel_engine engine = V(new_rand0_engine)(1);
  // The required alignment depends on the variant: with 32 bytes, an address ending in 0x20 passes
  // and one ending in 0x10 fails. The copy is checked as well, being a record of its own.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(engine) % kestrel::KESTREL_VARIANT::kVectorBytes, 0u);
  kestrel_engine copy = V(copy_engine)(engine);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % kestrel::KESTREL_VARIANT::kVectorBytes, 0u);
  V(delete_engine)(copy);
  V(delete_engine)(engine);
}
