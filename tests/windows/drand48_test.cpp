// SPDX-License-Identifier: Apache-2.0
// The drand48 family of kestrel.dll, where long has 32 bits: fixed values
// (the POSIX examples, and sequences recorded from glibc's implementation),
// the sign of mrand48/jrand48 against bit 47 of the state, and calls that
// bind into kestrel.dll.  The state as loaded is drand48_fresh_test's.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "kestrel_drand48.h"

namespace {

// v[0] holds the low 16 bits, so {0x330E, 0xFFFF, 0xFFFF} gives 0xFFFFFFFF330E. Widening to
// uint64_t comes before the shifts because an unsigned short promotes to a 32-bit int, which
// cannot be shifted by 32.
uint64_t assemble(const unsigned short v[3]) {
  return uint64_t{v[0]} | uint64_t{v[1]} << 16 | uint64_t{v[2]} << 32;
}

// The shared state, read through seed48's saved value and put back.
uint64_t current_x() {
  // seed48 has no read-only form: it installs its argument and hands back the previous state. It
  // also resets the multiplier and addend to the standard ones, so after lcong48 this helper would
  // restore x but not the parameters.
  unsigned short probe[3] = {0, 0, 0};
  // The returned words are assembled at once, since the next seed48 call reuses the buffer they
  // lie in.
  const uint64_t x = assemble(seed48(probe));
  unsigned short back[3] = {static_cast<unsigned short>(x), static_cast<unsigned short>(x >> 16),
                            static_cast<unsigned short>(x >> 32)};
  seed48(back);
  return x;
}

template <class Draw>
std::vector<long> draws(int count, Draw draw) {
  std::vector<long> values;
  for (int i = 0; i < count; ++i) values.push_back(draw());
  return values;
}

}  // namespace

TEST(Drand48Windows, LongHas32Bits) { EXPECT_EQ(sizeof(long), 4u); }

// UNCHANGED_REFCOUNT leaves the module's reference count alone, so no FreeLibrary has to follow.
TEST(Drand48Windows, CallsBindIntoKestrelDll) {
  const HMODULE kestrel = GetModuleHandleA("kestrel.dll");
  ASSERT_NE(kestrel, nullptr);
  for (void *function : {reinterpret_cast<void *>(&srand48), reinterpret_cast<void *>(&seed48),
                         reinterpret_cast<void *>(&lcong48), reinterpret_cast<void *>(&drand48),
                         reinterpret_cast<void *>(&erand48), reinterpret_cast<void *>(&lrand48),
                         reinterpret_cast<void *>(&nrand48), reinterpret_cast<void *>(&mrand48),
                         reinterpret_cast<void *>(&jrand48)}) {
    HMODULE owner = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   static_cast<LPCSTR>(function), &owner));
    EXPECT_EQ(owner, kestrel);
  }
}

// srand48 places the seed above the low word 0x330E. After one step from seed 0, x is
// 0x2BBB62DC5101, and x >> 17 is 366850414.
TEST(Drand48Windows, ThePosixExamples) {
  srand48(0);
  EXPECT_EQ(lrand48(), 366850414);
  EXPECT_EQ(current_x(), 0x2BBB62DC5101u);
  srand48(1);
  EXPECT_EQ(lrand48(), 89400484);
  // Seeding again replays the same step: mrand48 keeps one bit more than lrand48, and 178800969 is
  // 2 * 89400484 + 1.
  srand48(1);
  EXPECT_EQ(mrand48(), 178800969);
  srand48(1);
  EXPECT_EQ(drand48(), 0.041630344771878214);
}

TEST(Drand48Windows, ANegativeSeedIsTakenAsItsUnsigned32Bits) {
  srand48(-1);
  EXPECT_EQ(current_x(), 0xFFFFFFFF330Eu);
  srand48(-123456789);
  EXPECT_EQ(draws(4, lrand48), (std::vector<long>{621025653, 1018679794, 200728094, 654553822}));
}

TEST(Drand48Windows, MrandAndJrandReturnNegative32BitValues) {
  srand48(-123456789);
  EXPECT_EQ(draws(12, mrand48),
            (std::vector<long>{1242051307, 2037359588, 401456188, 1309107645, -743601248,
                               -1072040072, -756364694, -1205273432, -536653724, -697096405,
                               -1510032745, -423453326}));
  // The caller's array is the state and advances in place. The last draw is the top 32 bits of the
  // final words: 0xF763664D, read as signed, is -144480691.
  unsigned short x[3] = {0x1234, 0xABCD, 0x8765};
  EXPECT_EQ(draws(12, [&] { return jrand48(x); }),
            (std::vector<long>{-1870773093, 1641902464, -1738086332, -1641331948, 835466437,
                               1986506642, -1835796883, 740013532, 1274231829, -458877040,
                               -1806287491, -144480691}));
  EXPECT_EQ(x[0], 0x8bc0);
  EXPECT_EQ(x[1], 0x664d);
  EXPECT_EQ(x[2], 0xf763);
}

TEST(Drand48Windows, LcongParametersReachEveryForm) {
  // Low words come first: x = 0x000300020001, multiplier 0x9ABC56781234, addend 0x7777. One step
  // gives 0x7E487AE089AB, whose top 32 bits are 2118679264.
  unsigned short p[7] = {1, 2, 3, 0x1234, 0x5678, 0x9ABC, 0x7777};
  lcong48(p);
  EXPECT_EQ(draws(6, mrand48), (std::vector<long>{2118679264, -1099908750, 1266003, -969935949,
                                                  -1147206042, -1134158331}));
  unsigned short y[3] = {5, 6, 7};
  EXPECT_EQ(draws(6, [&] { return jrand48(y); }),
            (std::vector<long>{-1947591280, -192009249, -65695995, 1233312089, -1386005260,
                               -1703892109}));
  // Same start as y, so each value is the top 31 bits of the state whose top 32 jrand48 returned.
  unsigned short w[3] = {5, 6, 7};
  EXPECT_EQ(draws(6, [&] { return nrand48(w); }),
            (std::vector<long>{1173688008, 2051479023, 2114635650, 616656044, 1454481018,
                               1295537593}));
  srand48(0);
  EXPECT_EQ(lrand48(), 366850414);  // the standard parameters again
}

TEST(Drand48Windows, SignFollowsBit47AndLrandNeverGoesNegative) {
  int negatives = 0;
  srand48(2026);
  for (int i = 0; i < 2000; ++i) {
    const long m = mrand48();
    // Reading the state here does not disturb the sequence, because srand48 left the standard
    // parameters that seed48 sets again.
    const uint64_t x = current_x();
    EXPECT_EQ(m < 0, ((x >> 47) & 1) == 1) << i;
    EXPECT_EQ(static_cast<uint32_t>(m), static_cast<uint32_t>(x >> 16)) << i;
    EXPECT_GE(lrand48(), 0) << i;
    negatives += m < 0;
  }
  // A fair bit 47 gives 1000 negatives in 2000 draws with a deviation of about 22, so the bounds
  // lie some 4.5 deviations out.
  EXPECT_GT(negatives, 900);
  EXPECT_LT(negatives, 1100);
}
