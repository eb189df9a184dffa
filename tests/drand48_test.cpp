// SPDX-License-Identifier: Apache-2.0
// kestrel's drand48 family, checked against fixed values and against glibc's
// reentrant *_r functions driven alongside with their own drand48_data.
//
// The process-wide state is shared by every test here, so each test seeds it
// before use.  The unseeded start is checked by drand48_fresh_test.
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kestrel_drand48.h"

namespace {

constexpr uint64_t kMask48 = (uint64_t{1} << 48) - 1;

uint64_t assemble(const unsigned short v[3]) {
  return uint64_t{v[0]} | uint64_t{v[1]} << 16 | uint64_t{v[2]} << 32;
}

void disassemble(uint64_t x, unsigned short v[3]) {
  v[0] = static_cast<unsigned short>(x);
  v[1] = static_cast<unsigned short>(x >> 16);
  v[2] = static_cast<unsigned short>(x >> 32);
}

// Reads the shared state through seed48's saved value and puts it back.
// seed48 also selects the standard parameters, so callers read it last.
uint64_t current_x() {
  unsigned short probe[3] = {0, 0, 0};
  const uint64_t x = assemble(seed48(probe));
  unsigned short back[3];
  disassemble(x, back);
  seed48(back);
  return x;
}

// lcong48 with the given state, multiplier and addend.
void set_lcong48(uint64_t x, uint64_t a, unsigned short c) {
  unsigned short p[7];
  disassemble(x, p);
  disassemble(a, p + 3);
  p[6] = c;
  lcong48(p);
}

// glibc's counterpart of the saved value: the drand48_data member that
// seed48_r fills with the state it replaces (public in <stdlib.h>).
uint64_t oracle_saved(const drand48_data &d) { return assemble(d.__old_x); }
uint64_t oracle_x(const drand48_data &d) { return assemble(d.__x); }

// The test's calls must reach kestrel's definitions, not libc's; otherwise
// every comparison below would test glibc against itself.
TEST(Drand48Binding, CallsResolveIntoKestrel) {
  struct Export {
    const char *name;
    void *address;
  };
  const Export exports[] = {
      {"srand48", reinterpret_cast<void *>(&srand48)},
      {"seed48", reinterpret_cast<void *>(&seed48)},
      {"lcong48", reinterpret_cast<void *>(&lcong48)},
      {"drand48", reinterpret_cast<void *>(&drand48)},
      {"erand48", reinterpret_cast<void *>(&erand48)},
      {"lrand48", reinterpret_cast<void *>(&lrand48)},
      {"nrand48", reinterpret_cast<void *>(&nrand48)},
      {"mrand48", reinterpret_cast<void *>(&mrand48)},
      {"jrand48", reinterpret_cast<void *>(&jrand48)},
  };
  for (const Export &e : exports) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.address, dlsym(RTLD_DEFAULT, e.name));
    Dl_info info;
    ASSERT_NE(dladdr(e.address, &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    EXPECT_NE(std::string(info.dli_fname).find("kestrel"), std::string::npos)
        << e.name << " resolves into " << info.dli_fname
        << ": link libkestrel ahead of libc";
  }
}

TEST(Drand48, Srand48State) {
  struct Case {
    long seed;
    uint64_t x;
  };
  const Case cases[] = {
      {0, 0x330E},
      {1, 0x1330E},
      {-1, 0xFFFFFFFF330E},
      {0x7FFFFFFF, 0x7FFFFFFF330E},
      {static_cast<long>(0x80000000L), 0x80000000330E},
      {static_cast<long>(0x123456789ABCDEF0L), 0x9ABCDEF0330E},  // high half dropped
      {static_cast<long>(0x8000000000000001UL), 0x1330E},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seed);
    srand48(c.seed);
    EXPECT_EQ(current_x(), c.x);
  }
}

TEST(Drand48, CheckValues) {
  struct Case {
    const char *what;
    long seed;
    long (*generate)();
    long expected;
  };
  const Case cases[] = {
      {"lrand48", 0, lrand48, 366850414},
      {"lrand48", 1, lrand48, 89400484},
      {"mrand48", 1, mrand48, 178800969},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.what) + " after srand48(" + std::to_string(c.seed) + ")");
    srand48(c.seed);
    EXPECT_EQ(c.generate(), c.expected);
  }

  srand48(0);
  lrand48();
  EXPECT_EQ(current_x(), uint64_t{0x2BBB62DC5101});

  srand48(1);
  EXPECT_EQ(drand48(), 0.041630344771878214);
}

// A zero multiplier makes every step yield the addend.
TEST(Drand48, ZeroMultiplierYieldsAddend) {
  for (unsigned short c : {0, 1, 0xB, 0x8000, 0xFFFF}) {
    SCOPED_TRACE(c);
    set_lcong48(0x123456789ABC, 0, c);
    EXPECT_EQ(drand48(), c * 0x1p-48);
    EXPECT_EQ(drand48(), c * 0x1p-48);
    EXPECT_EQ(lrand48(), 0);
    EXPECT_EQ(mrand48(), 0);
    unsigned short xsubi[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(erand48(xsubi), c * 0x1p-48);
    EXPECT_EQ(assemble(xsubi), c);
    EXPECT_EQ(current_x(), c);
  }
}

// With multiplier 1 and addend 0 the step keeps the state, so the results are
// the chosen state's bits: mrand48/jrand48 are negative exactly when bit 47 is
// set, widened with their sign to the 64-bit long.
TEST(Drand48, SignedResultsAreSignExtended) {
  static_assert(sizeof(long) == 8, "the widening checked here is for 64-bit long");
  struct Case {
    uint64_t x;
    long signed_bits;      // mrand48 / jrand48
    long nonnegative_bits; // lrand48 / nrand48
  };
  const Case cases[] = {
      {0x000000000000, 0, 0},
      {0x00000001FFFF, 1, 0},
      {0x7FFFFFFFFFFF, 2147483647, 0x3FFFFFFF},
      {0x800000000000, -2147483647L - 1, 0x40000000},
      {0x8000FFFF0000, -2147418113, 0x40007FFF},
      {0xFFFFFFFFFFFF, -1, 0x7FFFFFFF},
      {0xFFFFFFFE0000, -2, 0x7FFFFFFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    set_lcong48(c.x, 1, 0);
    EXPECT_EQ(mrand48(), c.signed_bits);
    EXPECT_EQ(lrand48(), c.nonnegative_bits);
    unsigned short xsubi[3];
    disassemble(c.x, xsubi);
    EXPECT_EQ(jrand48(xsubi), c.signed_bits);
    EXPECT_EQ(nrand48(xsubi), c.nonnegative_bits);
    EXPECT_EQ(assemble(xsubi), c.x);
  }
}

// lcong48's parameters reach the caller-state functions, and srand48/seed48
// bring back the standard ones.  Expected values come from glibc with the same
// parameters.
TEST(Drand48, ParameterSelection) {
  using Reset = void (*)(drand48_data &);
  struct ResetCase {
    const char *what;
    Reset reset;
  };
  const ResetCase resets[] = {
      {"srand48",
       [](drand48_data &d) {
         srand48(77);
         srand48_r(77, &d);
       }},
      {"seed48",
       [](drand48_data &d) {
         unsigned short v[3] = {1, 2, 3}, w[3] = {1, 2, 3};
         seed48(v);
         seed48_r(w, &d);
       }},
  };
  unsigned short params[7] = {0x1111, 0x2222, 0x3333, 0x0003, 0x0000, 0x0000, 0x0007};
  const unsigned short start[3] = {0x1234, 0x5678, 0x9ABC};

  // Runs erand48, nrand48 and jrand48 from `start` against glibc's *_r.
  auto check_caller_state = [&](drand48_data &d, const char *phase) {
    SCOPED_TRACE(phase);
    unsigned short ours[3], theirs[3];
    memcpy(ours, start, sizeof ours);
    memcpy(theirs, start, sizeof theirs);
    double dr;
    erand48_r(theirs, &d, &dr);
    EXPECT_EQ(erand48(ours), dr);
    long lr;
    nrand48_r(theirs, &d, &lr);
    EXPECT_EQ(nrand48(ours), lr);
    jrand48_r(theirs, &d, &lr);
    EXPECT_EQ(jrand48(ours), lr);
    EXPECT_EQ(assemble(ours), assemble(theirs));
    return assemble(ours);
  };

  for (const ResetCase &r : resets) {
    SCOPED_TRACE(r.what);
    drand48_data d;
    memset(&d, 0, sizeof d);
    unsigned short p[7];
    memcpy(p, params, sizeof p);
    lcong48(p);
    lcong48_r(p, &d);
    const uint64_t after_lcong = check_caller_state(d, "after lcong48");
    // 3 steps of x -> 3x + 7.
    uint64_t x = assemble(start);
    for (int i = 0; i < 3; ++i) x = (3 * x + 7) & kMask48;
    EXPECT_EQ(after_lcong, x);
    // The caller-state functions leave the shared state alone.
    EXPECT_EQ(current_x(), uint64_t{0x333322221111});

    // current_x's seed48 already went back to the standard set; lcong48
    // again so the reset under test is the one that does it.
    lcong48(p);
    r.reset(d);
    const uint64_t after_reset = check_caller_state(d, "after reset");
    EXPECT_NE(after_reset, after_lcong);
  }
}

TEST(Drand48, Seed48SavedValue) {
  srand48(7);
  unsigned short v1[3] = {0xAAAA, 0xBBBB, 0xCCCC};
  unsigned short *saved = seed48(v1);
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(saved, v1);  // library-owned
  EXPECT_EQ(assemble(saved), uint64_t{0x7330E});
  EXPECT_EQ(assemble(v1), uint64_t{0xCCCCBBBBAAAA});  // read, not written

  unsigned short v2[3] = {0x0001, 0x0002, 0x0003};
  EXPECT_EQ(seed48(v2), saved);  // the same storage every time
  EXPECT_EQ(assemble(saved), uint64_t{0xCCCCBBBBAAAA});

  // Only seed48 writes the saved value.
  srand48(9);
  drand48();
  set_lcong48(0x123, 5, 6);
  lrand48();
  EXPECT_EQ(assemble(saved), uint64_t{0xCCCCBBBBAAAA});

  // Passing the saved value back: it is overwritten with the state before
  // being read, so the state stays put.
  unsigned short v3[3] = {0x4444, 0x5555, 0x6666};
  seed48(v3);
  EXPECT_EQ(seed48(saved), saved);
  EXPECT_EQ(assemble(saved), uint64_t{0x666655554444});
  EXPECT_EQ(current_x(), uint64_t{0x666655554444});

  // glibc's seed48_r given its own saved value behaves the same way.
  drand48_data d;
  memset(&d, 0, sizeof d);
  seed48_r(v3, &d);
  seed48_r(d.__old_x, &d);
  EXPECT_EQ(oracle_x(d), uint64_t{0x666655554444});
}

// Long interleaved runs of all nine functions against glibc's *_r family.
//
// glibc's reentrant family has no parameter selector: lcong48_r stores its
// multiplier and addend in the drand48_data, and srand48_r and seed48_r put
// the standard ones back.  That is the same behaviour as selecting between a
// fixed standard set and lcong48's set.  seed48_r returns a status and keeps
// the replaced state in the drand48_data, where seed48 returns a pointer to
// library storage; the contents are compared after every seed48.
TEST(Drand48, MatchesGlibcReentrant) {
  std::mt19937_64 rng(0x6b657374726c3438);
  auto word = [&] { return static_cast<unsigned short>(rng()); };
  auto below = [&](uint64_t n) { return rng() % n; };

  drand48_data d;
  memset(&d, 0, sizeof d);
  srand48(12345);
  srand48_r(12345, &d);

  constexpr int kArrays = 3;
  unsigned short ours[kArrays][3], theirs[kArrays][3];
  auto refill = [&](int i) {
    for (int k = 0; k < 3; ++k) ours[i][k] = theirs[i][k] = word();
  };
  for (int i = 0; i < kArrays; ++i) refill(i);

  unsigned short *saved = nullptr;
  int counts[10] = {};
  int negatives = 0, aliased_seeds = 0;
  constexpr int kCalls = 100000;
  for (int n = 0; n < kCalls; ++n) {
    SCOPED_TRACE(n);
    // Seeding is rarer than drawing, so runs of draws follow each seed.
    const unsigned op = static_cast<unsigned>(below(100) < 6 ? below(4) : 4 + below(6));
    ++counts[op];
    const int i = static_cast<int>(below(kArrays));
    switch (op) {
      case 0: {
        long seed = static_cast<long>(rng());
        if (below(4) == 0) seed = static_cast<long>(static_cast<int32_t>(seed));
        srand48(seed);
        srand48_r(seed, &d);
        break;
      }
      case 1: {
        const uint64_t before = oracle_x(d);
        unsigned short *result;
        if (saved != nullptr && below(8) == 0) {
          ++aliased_seeds;
          result = seed48(saved);
          seed48_r(d.__old_x, &d);
        } else {
          unsigned short v[3] = {word(), word(), word()}, w[3];
          memcpy(w, v, sizeof w);
          result = seed48(v);
          seed48_r(w, &d);
        }
        ASSERT_TRUE(saved == nullptr || result == saved);
        saved = result;
        ASSERT_EQ(assemble(saved), oracle_saved(d));
        ASSERT_EQ(assemble(saved), before);
        break;
      }
      case 2: {
        unsigned short p[7], q[7];
        for (unsigned short &w : p) w = word();
        switch (below(5)) {  // multipliers worth hitting on purpose
          case 0: p[3] = p[4] = p[5] = 0; break;
          case 1: p[3] = 1, p[4] = p[5] = 0; break;
          case 2: disassemble(0x5DEECE66D, p + 3); break;
          case 3: p[3] &= 0xFFFE; break;  // even
          default: break;
        }
        memcpy(q, p, sizeof q);
        lcong48(p);
        lcong48_r(q, &d);
        break;
      }
      case 3:
        refill(i);
        break;
      case 4: {
        double r;
        drand48_r(&d, &r);
        ASSERT_EQ(drand48(), r);
        break;
      }
      case 5: {
        double r;
        erand48_r(theirs[i], &d, &r);
        ASSERT_EQ(erand48(ours[i]), r);
        break;
      }
      case 6: {
        long r;
        lrand48_r(&d, &r);
        ASSERT_EQ(lrand48(), r);
        ASSERT_GE(r, 0);
        break;
      }
      case 7: {
        long r;
        nrand48_r(theirs[i], &d, &r);
        ASSERT_EQ(nrand48(ours[i]), r);
        ASSERT_GE(r, 0);
        break;
      }
      case 8: {
        long r;
        mrand48_r(&d, &r);
        ASSERT_EQ(mrand48(), r);
        ASSERT_EQ(r < 0, (oracle_x(d) >> 47) != 0);
        negatives += r < 0;
        break;
      }
      case 9: {
        long r;
        jrand48_r(theirs[i], &d, &r);
        ASSERT_EQ(jrand48(ours[i]), r);
        ASSERT_EQ(r < 0, (assemble(theirs[i]) >> 47) != 0);
        negatives += r < 0;
        break;
      }
      default:
        FAIL() << "no op " << op;
    }
    for (int k = 0; k < kArrays; ++k)
      ASSERT_EQ(assemble(ours[k]), assemble(theirs[k])) << "array " << k;
  }
  for (int op = 0; op < 10; ++op) EXPECT_GT(counts[op], 100) << "op " << op;
  EXPECT_GT(negatives, 1000);
  EXPECT_GT(aliased_seeds, 10);
}

}  // namespace
