// SPDX-License-Identifier: Apache-2.0
// The stream interface as its callers see it: compiled by g++ and by clang++
// against the shipped library, with no vector type in sight.
#include <Random123/philox.h>
#include <kestrel_stream.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "stream_support.h"

namespace {

using stream_support::runnable_variants;

struct Stream {
  kestrel_stream s;
  explicit Stream(kestrel_stream handle) : s(handle) {}
  Stream(int kind, uint64_t seed, int variant = KESTREL_VARIANT_AUTO)
      : s(kestrel_stream_new(kind, seed, variant)) {}
  ~Stream() { kestrel_stream_delete(s); }
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  std::vector<uint64_t> raw(size_t n) { return stream_support::raw_values(s, n); }
};

// The engine comes in by value, so the draws advance a copy and the caller's engine stays where it
// was.
template <class Engine>
std::vector<uint64_t> draws(Engine engine, size_t n) {
  std::vector<uint64_t> values(n);
  for (auto &v : values) v = engine();
  return values;
}

// Puts std::mt19937's words and position into an mt19937 stream, through
// the saved-state format (the words at byte 40, the position at byte 32).
void load_std_mt19937(kestrel_stream s, const std::mt19937 &engine) {
  std::stringstream text;
  text << engine;
  size_t size = 0;
  ASSERT_EQ(kestrel_stream_save(s, nullptr, 0, &size), STATUS_OK);
  std::vector<unsigned char> bytes(size);
  ASSERT_EQ(kestrel_stream_save(s, bytes.data(), size, &size), STATUS_OK);
  auto put = [&bytes](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  uint32_t word = 0;
  for (size_t j = 0; j < 624; ++j) {
    text >> word;
    put(40 + 4 * j, word);
  }
  text >> word;
  put(32, word);
  ASSERT_FALSE(text.fail());
  ASSERT_EQ(kestrel_stream_load(s, bytes.data(), size), STATUS_OK);
}

constexpr uint64_t kMcg59Multiplier = 302875106592253u;
// Masking with 2^59 - 1 is reduction modulo 2^59, which the models below use in place of a
// division.
constexpr uint64_t kMcg59Mask = (uint64_t(1) << 59) - 1;
using Mcg59 = std::linear_congruential_engine<uint64_t, kMcg59Multiplier, 0, uint64_t(1) << 59>;
using Mcg31m1 = std::linear_congruential_engine<uint_fast32_t, 1132489760, 0, 2147483647>;

// The raw streams equal the standard library's engines (the multiplicative
// ones hand out their reduced seed first) and numpy's RandomState([seed]),
// in every variant that runs here.
TEST(StreamKnownAnswers, RawStreamsEqualTheirIndependentModels) {
  const size_t n = 10000;
  for (int variant : runnable_variants()) {
    SCOPED_TRACE(kestrel_variant_name(variant));
    EXPECT_EQ(Stream(KESTREL_ENGINE_RAND0, 2026, variant).raw(n),
              draws(std::minstd_rand0(2026), n));
    EXPECT_EQ(Stream(KESTREL_ENGINE_RAND, 7, variant).raw(n), draws(std::minstd_rand(7), n));
    // A standard engine steps before it returns, so its first value is already multiplier * seed.
    // The stream returns the seed itself first; the model therefore draws n - 1 values and puts
    // 12345 in front to line the two up.
    std::vector<uint64_t> mcg31m1 = draws(Mcg31m1(12345), n - 1);
    mcg31m1.insert(mcg31m1.begin(), 12345);
    EXPECT_EQ(Stream(KESTREL_ENGINE_MCG31M1, 12345, variant).raw(n), mcg31m1);
    // The seed lies below 2^59 = 0x0800000000000000, so the mask leaves it as it is. It is applied
    // all the same, to keep the model right for a wider seed.
    const uint64_t seed59 = 0x0123456789abcdefu;
    std::vector<uint64_t> mcg59 = draws(Mcg59(seed59 & kMcg59Mask), n - 1);
    mcg59.insert(mcg59.begin(), seed59 & kMcg59Mask);
    EXPECT_EQ(Stream(KESTREL_ENGINE_MCG59, seed59, variant).raw(n), mcg59);

    // numpy.random.RandomState([5489]).randint(0, 2**32, 10**6, dtype=np.uint32)
    const std::vector<uint64_t> mt = Stream(KESTREL_ENGINE_MT19937, 5489, variant).raw(1000000);
    EXPECT_EQ(std::vector<uint64_t>(mt.begin(), mt.begin() + 5),
              (std::vector<uint64_t>{3382763572u, 956215839u, 417760592u, 166104981u,
                                     4181578304u}));
    // The generator's state has 624 words: index 623 is the last value of the first block and 624
    // the first one after the state is regenerated. The value at 999999 would show an error that
    // builds up over many blocks.
    EXPECT_EQ(mt[623], 2520172305u);
    EXPECT_EQ(mt[624], 3103970926u);
    EXPECT_EQ(mt[999999], 2476508595u);
    const uint64_t key[] = {1, 2, 3};  // RandomState([1, 2, 3])
    // The second argument counts the key words, so all three go into one mt19937 key.
    Stream keyed(kestrel_stream_new_ex(KESTREL_ENGINE_MT19937, 3, key, variant));
    EXPECT_EQ(keyed.raw(3), (std::vector<uint64_t>{2619334238u, 1552691353u, 3808334787u}));
  }
}

// Integer fills, and real values whose arithmetic is exact, agree across
// the variants; multi-seed congruential streams are the documented exception.
TEST(StreamVariants, IntegerFillsAgreeAcrossVariants) {
  const std::vector<int> variants = runnable_variants();
  for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    // The length is no multiple of a power-of-two block: 4099 = 4096 + 3, so the fill must also
    // get its last few values right. The same holds for the 777 doubles below.
    const std::vector<uint64_t> first = Stream(kind, 99, variants[0]).raw(4099);
    for (int variant : variants) {
      SCOPED_TRACE(std::to_string(kind) + " " + kestrel_variant_name(variant));
      EXPECT_EQ(Stream(kind, 99, variant).raw(4099), first);
      std::vector<double> a(777), b(777);
      Stream x(kind, 99, variants[0]), y(kind, 99, variant);
      ASSERT_EQ(kestrel_stream_fill_uniform_double(x.s, 0.0, 2.0, a.size(), a.data()), STATUS_OK);
      ASSERT_EQ(kestrel_stream_fill_uniform_double(y.s, 0.0, 2.0, b.size(), b.data()), STATUS_OK);
      // Comparing bytes is stricter than comparing doubles: it also tells 0.0 from -0.0.
      EXPECT_EQ(memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
    }
  }
}

// Every refused call: its status returned and stored, the output untouched,
// the stream where it was.
TEST(StreamErrors, RefusedCallsWriteNothingAndMoveNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One refused call: the kind of stream it needs, the status it must give, and a closure that
  // gets the stream and a 64-byte output buffer.
  struct Case {
    const char *what;
    int kind;
    int expected;
    std::function<int(kestrel_stream, void *)> call;
  };
  // The codes follow the parameter at fault: unfit bounds of a uniform fill give
  // STATUS_BAD_PARAMETERS, an unfit mean or sigma STATUS_BAD_ARGUMENT. Where two things are wrong,
  // the order of the checks is fixed too: leapfrog with offset -1 and stride 0 reports the offset,
  // not the stride.
  const Case cases[] = {
      {"u64 from a 32-bit kind", KESTREL_ENGINE_RAND0, STATUS_UNSUPPORTED,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_u64(s, 8, static_cast<uint64_t *>(out));
       }},
      {"u32 from mcg59", KESTREL_ENGINE_MCG59, STATUS_UNSUPPORTED,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_u32(s, 8, static_cast<uint32_t *>(out));
       }},
      {"null output", KESTREL_ENGINE_MT19937, STATUS_BAD_ARGUMENT,
       [](kestrel_stream s, void *) { return kestrel_stream_fill_u32(s, 1, nullptr); }},
      {"null output of a normal", KESTREL_ENGINE_RAND, STATUS_BAD_ARGUMENT,
       [](kestrel_stream s, void *) {
         return kestrel_stream_fill_normal_double(s, 0, 1, 5, nullptr);
       }},
      {"int a == b", KESTREL_ENGINE_RAND, STATUS_BAD_PARAMETERS,
       [](kestrel_stream s, void *out) {
         // Equal integer bounds are refused just like reversed ones, so a valid call needs a < b.
         return kestrel_stream_fill_uniform_int(s, 3, 3, 8, static_cast<int32_t *>(out));
       }},
      {"int a > b", KESTREL_ENGINE_MT19937, STATUS_BAD_PARAMETERS,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_uniform_int(s, 4, -4, 8, static_cast<int32_t *>(out));
       }},
      {"double a > b", KESTREL_ENGINE_MCG59, STATUS_BAD_PARAMETERS,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_uniform_double(s, 1.0, 0.5, 8, static_cast<double *>(out));
       }},
      {"double NaN bound", KESTREL_ENGINE_MCG31M1, STATUS_BAD_PARAMETERS,
       [nan](kestrel_stream s, void *out) {
         return kestrel_stream_fill_uniform_double(s, 0.0, nan, 8, static_cast<double *>(out));
       }},
      {"double infinite bound", KESTREL_ENGINE_MCG31M1, STATUS_BAD_PARAMETERS,
       [inf](kestrel_stream s, void *out) {
         return kestrel_stream_fill_uniform_double(s, -inf, 0, 8, static_cast<double *>(out));
       }},
      {"float spread overflows", KESTREL_ENGINE_MT19937, STATUS_BAD_PARAMETERS,
       [](kestrel_stream s, void *out) {
         // Both bounds are finite floats, but their difference of 6e38 is above the largest float,
         // about 3.4e38. Checking each bound alone would let this through.
         return kestrel_stream_fill_uniform_float(s, -3e38f, 3e38f, 8, static_cast<float *>(out));
       }},
      {"float NaN bound", KESTREL_ENGINE_RAND0, STATUS_BAD_PARAMETERS,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_uniform_float(s, std::nanf(""), 1.0f, 8,
                                                  static_cast<float *>(out));
       }},
      {"sigma 0", KESTREL_ENGINE_MT19937, STATUS_BAD_ARGUMENT,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_normal_double(s, 0.0, 0.0, 8, static_cast<double *>(out));
       }},
      {"sigma negative", KESTREL_ENGINE_RAND0, STATUS_BAD_ARGUMENT,
       [](kestrel_stream s, void *out) {
         return kestrel_stream_fill_normal_float(s, 0.0f, -1.0f, 8, static_cast<float *>(out));
       }},
      {"sigma NaN", KESTREL_ENGINE_MCG59, STATUS_BAD_ARGUMENT,
       [nan](kestrel_stream s, void *out) {
         return kestrel_stream_fill_normal_double(s, 0.0, nan, 8, static_cast<double *>(out));
       }},
      {"mean infinite", KESTREL_ENGINE_MCG59, STATUS_BAD_ARGUMENT,
       [inf](kestrel_stream s, void *out) {
         return kestrel_stream_fill_normal_double(s, inf, 1.0, 8, static_cast<double *>(out));
       }},
      {"leapfrog mt19937", KESTREL_ENGINE_MT19937, STATUS_UNSUPPORTED,
       [](kestrel_stream s, void *) { return kestrel_stream_leapfrog(s, 0, 2); }},
      {"leapfrog offset -1", KESTREL_ENGINE_RAND, STATUS_BAD_ARGUMENT,
       [](kestrel_stream s, void *) { return kestrel_stream_leapfrog(s, -1, 0); }},
      {"leapfrog stride 0", KESTREL_ENGINE_MCG59, STATUS_BAD_STRIDE,
       [](kestrel_stream s, void *) { return kestrel_stream_leapfrog(s, 0, 0); }},
  };
  for (int variant : runnable_variants()) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + kestrel_variant_name(variant));
      // The twin has the same kind, seed and variant but never sees the refused call, so it shows
      // where the stream has to be afterwards.
      Stream stream(c.kind, 42, variant), twin(c.kind, 42, variant);
      // Eight doubles fill these 64 bytes exactly, and the eight 32-bit values of the other fills
      // take half of them, so a write by any of the fills given this buffer lands in bytes that
      // are checked.
      unsigned char canary[64];
      memset(canary, 0xA5, sizeof canary);
      // Resetting the stored status first means that the code read back below was stored by this
      // call and not by the case before it.
      kestrel_stream_set_status(STATUS_OK);
      EXPECT_EQ(c.call(stream.s, canary), c.expected);
      EXPECT_EQ(kestrel_stream_get_status(), c.expected);
      for (unsigned char byte : canary) ASSERT_EQ(byte, 0xA5);
      // Equal draws show that the refused call used up no values, since even one step would shift
      // the whole sequence.
      EXPECT_EQ(stream.raw(3), twin.raw(3));
    }
  }
}

TEST(StreamErrors, NullStreamsAndBadConstructionAreRefused) {
  uint32_t word = 7;
  kestrel_stream_set_status(STATUS_OK);
  EXPECT_EQ(kestrel_stream_fill_u32(nullptr, 1, &word), STATUS_NULL_ENGINE);
  EXPECT_EQ(word, 7u);
  EXPECT_EQ(kestrel_stream_skip_ahead(nullptr, 1), STATUS_NULL_ENGINE);
  EXPECT_EQ(kestrel_stream_leapfrog(nullptr, 0, 1), STATUS_NULL_ENGINE);
  // The variant and the error share one int return value, so a caller has to check for a status
  // before using the result as a variant.
  EXPECT_EQ(kestrel_stream_variant(nullptr), STATUS_NULL_ENGINE);
  EXPECT_EQ(kestrel_stream_copy(nullptr), nullptr);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_NULL_ENGINE);
  kestrel_stream_delete(nullptr);
  // Parameters come before the stream, so an empty fill checks them alone.
  EXPECT_EQ(kestrel_stream_fill_normal_double(nullptr, 0, -1, 0, nullptr), STATUS_BAD_ARGUMENT);
  // Sigma 1 is valid, so this call gets past the parameter check and the null stream decides the
  // status.
  EXPECT_EQ(kestrel_stream_fill_normal_double(nullptr, 0, 1, 0, nullptr), STATUS_NULL_ENGINE);

  struct Case {
    const char *what;
    std::function<kestrel_stream()> make;
    int expected;
  };
  // The second word is 2^32, one bit too wide for an mt19937 key word. The same array is accepted
  // by mcg59 at the end of this test, so the limit belongs to the kind and not to the function.
  const uint64_t wide[] = {1, uint64_t(1) << 32};
  // The array has three words while its case claims 2^31 of them. The count has to be refused
  // before any seed is read, or the read would run past the end.
  const uint64_t three[] = {1, 2, 3};
  const Case cases[] = {
      {"unknown kind", [] { return kestrel_stream_new(KESTREL_ENGINE_KIND_COUNT, 1, 0); },
       STATUS_BAD_ARGUMENT},
      {"negative kind", [] { return kestrel_stream_new(-1, 1, 0); }, STATUS_BAD_ARGUMENT},
      {"unknown variant", [] { return kestrel_stream_new(KESTREL_ENGINE_RAND, 1, 9); },
       STATUS_BAD_ARGUMENT},
      {"seed of 33 bits", [] { return kestrel_stream_new(KESTREL_ENGINE_RAND, 1ull << 32, 0); },
       STATUS_BAD_ARGUMENT},
      {"key word of 33 bits",
       [&] { return kestrel_stream_new_ex(KESTREL_ENGINE_MT19937, 2, wide, 0); },
       STATUS_BAD_ARGUMENT},
      {"null seeds", [] { return kestrel_stream_new_ex(KESTREL_ENGINE_MT19937, 0, nullptr, 0); },
       STATUS_BAD_ARGUMENT},
      {"count beyond 2^31 - 1",
       [&] { return kestrel_stream_new_ex(KESTREL_ENGINE_MCG59, size_t(1) << 31, three, 0); },
       STATUS_BAD_COUNT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    kestrel_stream_set_status(STATUS_OK);
    // A failed construction returns only null, so the reason has to be read from the stored
    // status. There is no handle to delete.
    EXPECT_EQ(c.make(), nullptr);
    EXPECT_EQ(kestrel_stream_get_status(), c.expected);
  }
  // mcg59 takes 64-bit seeds.
  Stream wide59(kestrel_stream_new_ex(KESTREL_ENGINE_MCG59, 2, wide, KESTREL_VARIANT_SSE2));
  EXPECT_NE(wide59.s, nullptr);
}

TEST(StreamVariants, AutoPicksTheWidestRunnableVariantUnlessTheEnvironmentSaysOtherwise) {
  const std::vector<int> variants = runnable_variants();
  // The variable belongs to the whole process and steers every stream made with AUTO, the default
  // of the Stream helper. It is cleared here so that an outside setting cannot decide the result,
  // and again below so that later tests are not bound to one variant.
  unsetenv("KESTREL_VARIANT");
  EXPECT_EQ(kestrel_variant_auto(), variants.back());
  // The temporary Stream lives until the end of the full expression, so its handle is still valid
  // while the variant is read.
  EXPECT_EQ(kestrel_stream_variant(Stream(KESTREL_ENGINE_RAND, 1).s), variants.back());
  for (int variant : variants) {
    // Changing the variable between constructions must take effect each time, so the choice cannot
    // be made once and kept for the process.
    setenv("KESTREL_VARIANT", kestrel_variant_name(variant), 1);
    EXPECT_EQ(kestrel_stream_variant(Stream(KESTREL_ENGINE_RAND, 1).s), variant);
  }
  // A name that is no variant makes AUTO fail with a null stream; it does not fall back to the
  // widest variant.
  setenv("KESTREL_VARIANT", "sse4", 1);
  kestrel_stream_set_status(STATUS_OK);
  EXPECT_EQ(kestrel_stream_new(KESTREL_ENGINE_RAND, 1, KESTREL_VARIANT_AUTO), nullptr);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_ARGUMENT);
  // An explicit variant is not overridden.
  EXPECT_EQ(kestrel_stream_variant(Stream(KESTREL_ENGINE_RAND, 1, KESTREL_VARIANT_SSE2).s),
            KESTREL_VARIANT_SSE2);
  unsetenv("KESTREL_VARIANT");
  // Covers the variants this processor lacks; where it runs all three, the loop body is never
  // reached. Asking for such a variant directly or through the environment gives
  // STATUS_UNSUPPORTED, unlike the unknown name above, which is a bad argument.
  for (int v : {KESTREL_VARIANT_SSE2, KESTREL_VARIANT_ARCHAVX2, KESTREL_VARIANT_ARCHAVX512}) {
    if (kestrel_variant_supported(v)) continue;
    SCOPED_TRACE(kestrel_variant_name(v));
    kestrel_stream_set_status(STATUS_OK);
    EXPECT_EQ(kestrel_stream_new(KESTREL_ENGINE_RAND, 1, v), nullptr);
    EXPECT_EQ(kestrel_stream_get_status(), STATUS_UNSUPPORTED);
    setenv("KESTREL_VARIANT", kestrel_variant_name(v), 1);
    EXPECT_EQ(kestrel_variant_auto(), STATUS_UNSUPPORTED);
    unsetenv("KESTREL_VARIANT");
  }
}

// Skip-ahead is drawing and discarding for every stream; mcg59's jump is
// also checked against the modular power for counts beyond 2^63.
TEST(StreamControl, SkipAheadIsDrawingAndDiscarding) {
  for (int variant : runnable_variants()) {
    for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
      for (uint64_t skip : {uint64_t(0), uint64_t(1), uint64_t(31), uint64_t(1000), uint64_t(70001)}) {
        SCOPED_TRACE(std::to_string(kind) + " skip " + std::to_string(skip));
        Stream drawn(kind, 5, variant), skipped(kind, 5, variant);
        const std::vector<uint64_t> all = drawn.raw(skip + 40);
        ASSERT_EQ(kestrel_stream_skip_ahead(skipped.s, skip), STATUS_OK);
        EXPECT_EQ(skipped.raw(40), std::vector<uint64_t>(all.begin() + skip, all.end()));
        // A leapfrogged stream skips in its own steps.
        if (kind == KESTREL_ENGINE_MT19937) continue;
        Stream frog(kind, 5, variant), frog_skipped(kind, 5, variant);
        ASSERT_EQ(kestrel_stream_leapfrog(frog.s, 1, 3), STATUS_OK);
        ASSERT_EQ(kestrel_stream_leapfrog(frog_skipped.s, 1, 3), STATUS_OK);
        const std::vector<uint64_t> strided = frog.raw(skip + 10);
        ASSERT_EQ(kestrel_stream_skip_ahead(frog_skipped.s, skip), STATUS_OK);
        EXPECT_EQ(frog_skipped.raw(10), std::vector<uint64_t>(strided.begin() + skip, strided.end()));
      }
    }
    // mt19937 jumps long skips by a polynomial and draws short ones: both
    // reach where std::mt19937 discarding does, on either side of the
    // threshold and far past it.
    std::mt19937 standard(5489);
    standard.discard(100);
    for (uint64_t skip : {(uint64_t(1) << 21) - 1, uint64_t(1) << 21, (uint64_t(1) << 21) + 12345,
                          (uint64_t(1) << 26) + 1, (uint64_t(1) << 27) + 7}) {
      SCOPED_TRACE("mt19937 skip " + std::to_string(skip));
      Stream jumped(KESTREL_ENGINE_MT19937, 1, variant);
      load_std_mt19937(jumped.s, standard);
      ASSERT_EQ(kestrel_stream_skip_ahead(jumped.s, skip), STATUS_OK);
      std::mt19937 discarded = standard;
      discarded.discard(skip);
      EXPECT_EQ(jumped.raw(700), draws(discarded, 700));
    }
    Stream far(KESTREL_ENGINE_MCG59, 3, variant);
    const uint64_t skip = (uint64_t(1) << 63) + 12345;
    ASSERT_EQ(kestrel_stream_skip_ahead(far.s, skip), STATUS_OK);
    unsigned __int128 power = 1, base = kMcg59Multiplier;
    for (uint64_t e = skip; e != 0; e >>= 1, base = (base * base) & kMcg59Mask)
      if (e & 1) power = (power * base) & kMcg59Mask;
    EXPECT_EQ(far.raw(1)[0], uint64_t((power * 3) & kMcg59Mask));
  }
}

TEST(StreamControl, LeapfroggedCopiesShareTheSourceWithoutOverlapAndDoNotNest) {
  for (int variant : runnable_variants()) {
    SCOPED_TRACE(kestrel_variant_name(variant));
    Stream source(KESTREL_ENGINE_RAND, 11, variant);
    // Moving the source first shows that leapfrog counts from the current position and not from
    // the seed.
    ASSERT_EQ(kestrel_stream_skip_ahead(source.s, 3), STATUS_OK);
    // The source itself never draws again; each comparison works on a copy, so all of them start
    // at the same value.
    const std::vector<uint64_t> all = Stream(kestrel_stream_copy(source.s)).raw(400);
    for (int k = 0; k < 4; ++k) {
      Stream part(kestrel_stream_copy(source.s));
      ASSERT_EQ(kestrel_stream_leapfrog(part.s, k, 4), STATUS_OK);
      const std::vector<uint64_t> values = part.raw(100);
      // Part k holds the values k, k + 4, k + 8 and so on. Four parts of 100 values thus cover the
      // 400 reference values once each, with no overlap.
      for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], all[k + 4 * i]);
      // A second leapfrog, or one on a multi-seed stream, would not be a
      // substream of this one.
      EXPECT_EQ(kestrel_stream_leapfrog(part.s, 0, 2), STATUS_UNSUPPORTED);
    }
    const uint64_t lanes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Stream lanes_stream(kestrel_stream_new_ex(KESTREL_ENGINE_RAND0, 8, lanes, variant));
    EXPECT_EQ(kestrel_stream_leapfrog(lanes_stream.s, 0, 2), STATUS_UNSUPPORTED);
  }
}

TEST(StreamControl, CopiesContinueIndependentlyInTheSameVariant) {
  for (int variant : runnable_variants()) {
    Stream source(KESTREL_ENGINE_MT19937, 1, variant);
    double discard[10];
    // Ten normals move the source off its starting point, so a copy that merely restarted from the
    // seed would be noticed.
    ASSERT_EQ(kestrel_stream_fill_normal_double(source.s, 0, 1, 10, discard), STATUS_OK);
    Stream copy(kestrel_stream_copy(source.s));
    EXPECT_EQ(kestrel_stream_variant(copy.s), variant);
    EXPECT_EQ(kestrel_stream_kind(copy.s), KESTREL_ENGINE_MT19937);
    double a[700], b[700];
    // The copy draws first. If it shared state with the source, the source would go on 700 values
    // later and the arrays would differ.
    ASSERT_EQ(kestrel_stream_fill_normal_double(copy.s, 3, 2, 700, a), STATUS_OK);
    ASSERT_EQ(kestrel_stream_fill_normal_double(source.s, 3, 2, 700, b), STATUS_OK);
    EXPECT_EQ(memcmp(a, b, sizeof a), 0);
  }
}

TEST(StreamFills, AnyAlignmentAndChangingParametersGiveTheSameValues) {
  Stream aligned(KESTREL_ENGINE_MCG59, 77), shifted(KESTREL_ENGINE_MCG59, 77);
  std::vector<double> expected(1001);
  // The parameters change after 500 values, which is no multiple of 32, so the second fill has to
  // go on from a position inside such a block.
  ASSERT_EQ(kestrel_stream_fill_normal_double(aligned.s, 0, 1, 500, expected.data()), STATUS_OK);
  ASSERT_EQ(kestrel_stream_fill_normal_double(aligned.s, 5, 3, 501, expected.data() + 500),
            STATUS_OK);
  std::vector<unsigned char> bytes(1001 * sizeof(double) + 1);
  // One byte past the start of the allocation is an odd address, so no double written from here on
  // is aligned.
  void *odd = bytes.data() + 1;
  ASSERT_EQ(kestrel_stream_fill_normal_double(shifted.s, 0, 1, 500, static_cast<double *>(odd)),
            STATUS_OK);
  // The first 500 doubles take 500 * 8 = 4000 bytes, so the second fill starts right behind them,
  // still at an odd address.
  ASSERT_EQ(kestrel_stream_fill_normal_double(shifted.s, 5, 3, 501,
                                              reinterpret_cast<double *>(bytes.data() + 1 + 4000)),
            STATUS_OK);
  EXPECT_EQ(memcmp(bytes.data() + 1, expected.data(), 1001 * sizeof(double)), 0);
}

TEST(StreamMisc, NamesAndMessages) {
  EXPECT_STREQ(kestrel_variant_name(KESTREL_VARIANT_ARCHAVX2), "archavx2");
  EXPECT_EQ(kestrel_variant_name(17), nullptr);
  EXPECT_STREQ(kestrel_status_message(12345), "unknown status");
  for (int status : {STATUS_OK, STATUS_BAD_COUNT, STATUS_BAD_ARGUMENT, STATUS_BAD_STRIDE,
                     STATUS_BAD_PARAMETERS, STATUS_NULL_ENGINE, STATUS_NULL_DISTRIBUTION,
                     STATUS_NO_MEMORY, STATUS_UNSUPPORTED})
    EXPECT_STRNE(kestrel_status_message(status), "unknown status");
  EXPECT_NE(strchr(kestrel_version(), '.'), nullptr);
  // AUTO is a request to choose and not a variant that can run, so it counts as unsupported.
  EXPECT_EQ(kestrel_variant_supported(KESTREL_VARIANT_AUTO), 0);
  EXPECT_EQ(kestrel_variant_supported(KESTREL_VARIANT_SSE2), 1);
}

}  // namespace

namespace {

// Saved in one variant, loaded in another (into a stream seeded otherwise),
// a state continues the same raw sequence.
TEST(StreamStates, SaveThenLoadContinuesTheSequenceInEveryVariantPair) {
  for (int kind = 0; kind < KESTREL_ENGINE_KIND_COUNT; ++kind) {
    for (bool leapfrogged : {false, true}) {
      if (leapfrogged && kind == KESTREL_ENGINE_MT19937) continue;
      for (int from : runnable_variants()) {
        for (int to : runnable_variants()) {
          SCOPED_TRACE(std::to_string(kind) + (leapfrogged ? " leapfrogged " : " ") +
                       kestrel_variant_name(from) + " to " + kestrel_variant_name(to));
          Stream source(kind, 31337, from), target(kind, 1, to);
          if (leapfrogged) {
            ASSERT_EQ(kestrel_stream_leapfrog(source.s, 2, 5), STATUS_OK);
          }
          source.raw(1001);
          unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
          size_t size = 0;
          ASSERT_EQ(kestrel_stream_save(source.s, bytes, sizeof bytes, &size), STATUS_OK);
          EXPECT_EQ(size, kind == KESTREL_ENGINE_MT19937         ? 2536u
                          : kind == KESTREL_ENGINE_PHILOX4X32_10 ? 56u
                                                                 : 40u);
          ASSERT_EQ(kestrel_stream_load(target.s, bytes, size), STATUS_OK);
          EXPECT_EQ(target.raw(2000), source.raw(2000));
          EXPECT_EQ(kestrel_stream_skips_fast(target.s),
                    kind == KESTREL_ENGINE_PHILOX4X32_10 ||
                        (kind != KESTREL_ENGINE_MT19937 && !leapfrogged));
        }
      }
    }
  }
  const uint64_t lanes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  Stream multi(kestrel_stream_new_ex(KESTREL_ENGINE_RAND, 8, lanes, KESTREL_VARIANT_SSE2));
  size_t size = 0;
  EXPECT_EQ(kestrel_stream_save(multi.s, nullptr, 0, &size), STATUS_UNSUPPORTED);
}

TEST(StreamStates, DamagedStatesAreRefusedAndChangeNothing) {
  Stream rand_stream(KESTREL_ENGINE_RAND, 99), mt(KESTREL_ENGINE_MT19937, 99),
      philox(KESTREL_ENGINE_PHILOX4X32_10, 99);
  Stream *const streams[] = {&rand_stream, &mt, &philox};
  unsigned char good[3][KESTREL_STREAM_STATE_BYTES];
  size_t sizes[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(kestrel_stream_save(streams[k]->s, good[k], sizeof good[k], &sizes[k]), STATUS_OK);
  const size_t mt_size = sizes[1];
  const unsigned char *mt_good = good[1];
  unsigned char small[8];
  size_t small_size = 0;
  EXPECT_EQ(kestrel_stream_save(rand_stream.s, small, sizeof small, &small_size),
            STATUS_BAD_ARGUMENT);
  struct Case {
    const char *what;
    int stream;     // 0 rand, 1 mt19937, 2 philox4x32_10
    size_t offset;  // the byte changed, or SIZE_MAX for a size one short
    unsigned char value;
  };
  const Case cases[] = {
      {"size", 0, SIZE_MAX, 0},       {"magic", 0, 0, 'X'},
      {"version", 0, 8, 2},           {"kind", 0, 12, KESTREL_ENGINE_RAND0},
      {"next zero", 0, 16, 0},        {"next beyond the modulus", 0, 19, 0xFF},
      {"step zero", 0, 24, 0},        {"reserved", 0, 36, 1},
      {"mt19937 position 880", 1, 33, 3},  // 0x370
      {"mt19937 size", 1, SIZE_MAX, 0},
      {"philox4x32_10 size", 2, SIZE_MAX, 0},  {"philox4x32_10 word 4", 2, 32, 4},
      {"philox4x32_10 stride 0", 2, 24, 0},    {"philox4x32_10 reserved", 2, 39, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Stream &target = *streams[c.stream];
    unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
    memcpy(bytes, good[c.stream], sizeof bytes);
    size_t length = sizes[c.stream];
    if (c.offset == SIZE_MAX) {
      --length;
    } else if (c.offset == 16 || c.offset == 24) {
      memset(bytes + c.offset, 0, 8);
    } else {
      bytes[c.offset] = c.value;
    }
    Stream twin(kestrel_stream_copy(target.s));
    kestrel_stream_set_status(STATUS_OK);
    EXPECT_EQ(kestrel_stream_load(target.s, bytes, length), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(target.raw(5), twin.raw(5));
  }
  // A state of 19937 zero bits is none the recurrence can be in.
  unsigned char zero[KESTREL_STREAM_STATE_BYTES];
  memcpy(zero, mt_good, sizeof zero);
  memset(zero + 40, 0, sizeof zero - 40);
  EXPECT_EQ(kestrel_stream_load(mt.s, zero, mt_size), STATUS_BAD_ARGUMENT);
}

// Square and multiply modulo any modulus above 1, with 128-bit products so that 59-bit factors do
// not overflow. For 3^5 mod 7 the result goes from 1 to 3 while b becomes 2 and then 4, and the
// last bit gives 3 * 4 mod 7 = 5.
uint64_t modular_power(uint64_t base, uint64_t exponent, uint64_t modulus) {
  unsigned __int128 result = 1, b = base % modulus;
  for (; exponent != 0; exponent >>= 1, b = b * b % modulus)
    if (exponent & 1) result = result * b % modulus;
  return uint64_t(result);
}

// Spawned children start where the split puts them in the period, so no two
// of them (or the parent) share a value for `length` draws; splits that do
// not fit are refused.
TEST(StreamSpawn, ChildrenStartAtTheirPartsOfThePeriod) {
  for (int variant : runnable_variants()) {
    for (int kind : {KESTREL_ENGINE_RAND0, KESTREL_ENGINE_MCG31M1, KESTREL_ENGINE_MCG59}) {
      SCOPED_TRACE(std::to_string(kind) + " " + kestrel_variant_name(variant));
      const bool wide = kind == KESTREL_ENGINE_MCG59;
      const uint64_t modulus = wide ? uint64_t(1) << 59 : (uint64_t(1) << 31) - 1;
      const uint64_t multiplier = wide ? kMcg59Multiplier : kind == KESTREL_ENGINE_RAND0 ? 16807 : 1132489760;
      // With a modulus of 2^59 an odd seed, such as 12345, runs through at most a quarter of the
      // residues, 2^57. With the prime modulus 2^31 - 1 the period is 2^31 - 2.
      const uint64_t period = wide ? uint64_t(1) << 57 : modulus - 1;
      Stream parent(kind, 12345, variant);
      const uint64_t first = Stream(kind, 12345, variant).raw(1)[0];
      for (uint64_t length : {uint64_t(0), uint64_t(1000003)}) {
        kestrel_stream children[7];
        ASSERT_EQ(kestrel_stream_spawn(parent.s, 7, length, children), STATUS_OK);
        // Length 0 asks for an even split among the seven children and the parent, hence the 8.
        // For the period 2^31 - 2 a part is 268435455 values, rounded down.
        const uint64_t part = length == 0 ? period / 8 : length;
        for (int i = 0; i < 7; ++i) {
          Stream child(children[i]);
          // The parent keeps the first part, so child i starts i + 1 parts further on. Its first
          // value is the parent's first value times the multiplier to that power.
          EXPECT_EQ(child.raw(1)[0],
                    uint64_t((unsigned __int128)modular_power(multiplier, (i + 1) * part, modulus) *
                             first % modulus));
        }
      }
      EXPECT_EQ(parent.raw(1)[0], first);  // the parent did not move
      // 8 workers of 3 * 10^8 values do not fit in 2^31 - 2.
      kestrel_stream untouched[7] = {};
      const int expected = wide ? STATUS_OK : STATUS_BAD_COUNT;
      EXPECT_EQ(kestrel_stream_spawn(parent.s, 7, 300000000, untouched), expected);
      if (expected == STATUS_OK) {
        // These handles are in no Stream object, so they have to be deleted by hand.
        for (kestrel_stream child : untouched) kestrel_stream_delete(child);
      } else {
        for (kestrel_stream child : untouched) EXPECT_EQ(child, nullptr);
      }
      // One child and the parent need two parts, and 2 * (period / 2 + 1) is 2 more than the
      // period, so this split just fails to fit.
      EXPECT_EQ(kestrel_stream_spawn(parent.s, 1, period / 2 + 1, untouched), STATUS_BAD_COUNT);
    }
    Stream frog(KESTREL_ENGINE_RAND, 1, variant);
    ASSERT_EQ(kestrel_stream_leapfrog(frog.s, 0, 2), STATUS_OK);
    kestrel_stream child = nullptr;
    EXPECT_EQ(kestrel_stream_spawn(frog.s, 1, 0, &child), STATUS_UNSUPPORTED);
    // The null output is reported even though the leapfrogged stream would be refused too, so the
    // arguments are checked first.
    EXPECT_EQ(kestrel_stream_spawn(frog.s, 1, 0, nullptr), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(child, nullptr);
  }
}

TEST(StreamSpawn, Mt19937ChildrenAreJumpsOf2To128) {
  Stream parent(KESTREL_ENGINE_MT19937, 5489);
  // After 700 values the parent is inside its second block of 624 words, so the children must
  // start from its current position and not from the seed.
  parent.raw(700);
  kestrel_stream children[3];
  ASSERT_EQ(kestrel_stream_spawn(parent.s, 3, 0, children), STATUS_OK);
  for (int i = 0; i < 3; ++i) {
    Stream child(children[i]), jumped(kestrel_stream_copy(parent.s));
    // Child i equals the parent's copy after i + 1 jumps; the parent's own stretch comes before
    // the first child. The 1300 values compared span more than two blocks of 624.
    ASSERT_EQ(kestrel_stream_jump(jumped.s, i + 1), STATUS_OK);
    EXPECT_EQ(child.raw(1300), jumped.raw(1300));
  }
  // A jump is a jump of 2^128 values whatever the stream's position.
  Stream a(KESTREL_ENGINE_MT19937, 7), b(KESTREL_ENGINE_MT19937, 7);
  // Jumping twice and then drawing 5 must match drawing 5 and then jumping once, two times over.
  // This checks that jumps add up and that their order with draws does not matter.
  ASSERT_EQ(kestrel_stream_jump(a.s, 2), STATUS_OK);
  a.raw(5);
  b.raw(5);
  ASSERT_EQ(kestrel_stream_jump(b.s, 1), STATUS_OK);
  ASSERT_EQ(kestrel_stream_jump(b.s, 1), STATUS_OK);
  EXPECT_EQ(a.raw(1000), b.raw(1000));
  Stream congruential(KESTREL_ENGINE_MCG59, 1);
  EXPECT_EQ(kestrel_stream_jump(congruential.s, 1), STATUS_UNSUPPORTED);
}


// philox4x32_10 against Random123's philox4x32 with ten rounds: word j of
// counter c is value 4c + j, stream id s starts at counter s x 2^64.  The
// n values from word `word` of counter `c`, after `count` more (positions
// wrap modulo 2^130, counters modulo 2^128).
using u128 = unsigned __int128;
std::vector<uint64_t> philox_words(uint64_t key, u128 c, size_t n, u128 count = 0,
                                   unsigned word = 0) {
  const unsigned moved = word + unsigned(count & 3);
  c += (count >> 2) + (moved >> 2);
  r123::Philox4x32_R<10> philox;
  const r123::Philox4x32_R<10>::key_type k = {{uint32_t(key), uint32_t(key >> 32)}};
  r123::Philox4x32_R<10>::ctr_type counter = {
      {uint32_t(c), uint32_t(c >> 32), uint32_t(c >> 64), uint32_t(c >> 96)}};
  std::vector<uint64_t> words;
  while (words.size() < n + 4) {
    const auto out = philox(counter, k);
    for (int j = 0; j < 4; ++j) words.push_back(out[j]);
    counter.incr();
  }
  words.erase(words.begin(), words.begin() + (moved & 3));
  words.resize(n);
  return words;
}
u128 stream_counter(uint64_t id) { return u128(id) << 64; }

TEST(StreamPhilox, KeyAndStreamIdPlaceTheCounter) {
  const uint64_t key = 0x243F6A8885A308D3u;
  for (int variant : runnable_variants()) {
    SCOPED_TRACE(kestrel_variant_name(variant));
    for (uint64_t id : {uint64_t(0), uint64_t(1), uint64_t(63), ~uint64_t(0)}) {
      Stream s(kestrel_stream_new_philox(key, id, variant));
      ASSERT_NE(s.s, nullptr);
      EXPECT_EQ(s.raw(1001), philox_words(key, stream_counter(id), 1001));
      const uint64_t seeds[2] = {key, id};
      Stream same(kestrel_stream_new_ex(KESTREL_ENGINE_PHILOX4X32_10, 2, seeds, variant));
      same.raw(1001);
      // u64 values are pairs of words, the first the low half.
      std::vector<uint64_t> pairs(300);
      ASSERT_EQ(kestrel_stream_fill_u64(same.s, pairs.size(), pairs.data()), STATUS_OK);
      const std::vector<uint64_t> words = philox_words(key, stream_counter(id), 600, 1001);
      for (size_t k = 0; k < pairs.size(); ++k) ASSERT_EQ(pairs[k], words[2 * k + 1] << 32 | words[2 * k]);
    }
    Stream one_seed(KESTREL_ENGINE_PHILOX4X32_10, key, variant);
    EXPECT_EQ(one_seed.raw(10), philox_words(key, 0, 10));  // stream 0
  }
  const uint64_t four[4] = {1, 2, 3, 4};
  EXPECT_EQ(kestrel_stream_new_ex(KESTREL_ENGINE_PHILOX4X32_10, 4, four, KESTREL_VARIANT_AUTO), nullptr);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_BAD_COUNT);
}

TEST(StreamPhilox, SkipsOfAnyCountAndJumpsMoveTheCounter) {
  const uint64_t key = 77;
  const uint64_t all = ~uint64_t(0);
  struct Skip {
    uint64_t high, low;
  };
  const Skip skips[] = {{0, 5}, {0, all}, {1, 0}, {3, 12345}, {all, all}, {uint64_t(1) << 62, 3}};
  for (int variant : runnable_variants()) {
    for (const Skip &skip : skips) {
      SCOPED_TRACE(std::to_string(skip.high) + ":" + std::to_string(skip.low));
      Stream s(kestrel_stream_new_philox(key, 5, variant));
      s.raw(3);
      ASSERT_EQ(kestrel_stream_skip_ahead_u128(s.s, skip.high, skip.low), STATUS_OK);
      const u128 count = u128(skip.high) << 64 | skip.low;
      EXPECT_EQ(s.raw(50), philox_words(key, stream_counter(5), 50, count, 3));
    }
    // A jump of n is n stream ids on, leapfrogged or not.
    Stream jumped(kestrel_stream_new_philox(key, 2, variant));
    jumped.raw(9);
    ASSERT_EQ(kestrel_stream_leapfrog(jumped.s, 1, 3), STATUS_OK);
    ASSERT_EQ(kestrel_stream_jump(jumped.s, 5), STATUS_OK);
    EXPECT_EQ(kestrel_stream_skips_fast(jumped.s), 1);
    const std::vector<uint64_t> words = philox_words(key, stream_counter(7), 10 + 3 * 20);
    const std::vector<uint64_t> got = jumped.raw(20);
    for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], words[10 + 3 * k]) << k;
    Stream twister(KESTREL_ENGINE_MT19937, 1, variant);
    EXPECT_EQ(kestrel_stream_skip_ahead_u128(twister.s, 1, 0), STATUS_UNSUPPORTED);
    EXPECT_EQ(kestrel_stream_skip_ahead_u128(twister.s, 0, 10), STATUS_OK);
  }
}

TEST(StreamPhilox, SpawnTakesTheNextStreamIdsOrRanges) {
  const uint64_t key = 2026;
  Stream parent(kestrel_stream_new_philox(key, 10, KESTREL_VARIANT_AUTO));
  parent.raw(6);
  for (uint64_t length : {uint64_t(0), uint64_t(1000), uint64_t(1) << 63}) {
    SCOPED_TRACE(length);
    kestrel_stream children[7];
    ASSERT_EQ(kestrel_stream_spawn(parent.s, 7, length, children), STATUS_OK);
    for (int i = 0; i < 7; ++i) {
      Stream child(children[i]);
      const u128 start = stream_counter(length == 0 ? 10 + i + 1 : 10);
      EXPECT_EQ(child.raw(20), philox_words(key, start, 20, 6 + u128(i + 1) * length));
    }
  }
  EXPECT_EQ(parent.raw(3), philox_words(key, stream_counter(10), 3, 6));
}

// A jump of any count is one polynomial: 2^64 - 1 returns (given a minute,
// far beyond its milliseconds, before the test gives up on it) where the
// two jumps that make it up lead.
TEST(StreamSpawn, Mt19937JumpOfAnyCountReturns) {
  Stream whole(KESTREL_ENGINE_MT19937, 11), parts(KESTREL_ENGINE_MT19937, 11);
  whole.raw(3);
  parts.raw(3);
  auto jumping = std::async(std::launch::async, [&whole] {
    return kestrel_stream_jump(whole.s, UINT64_MAX);
  });
  if (jumping.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "kestrel_stream_jump(2^64 - 1) did not return within 60 s";
    fflush(stdout);
    _Exit(1);
  }
  ASSERT_EQ(jumping.get(), STATUS_OK);
  ASSERT_EQ(kestrel_stream_jump(parts.s, uint64_t(1) << 63), STATUS_OK);
  ASSERT_EQ(kestrel_stream_jump(parts.s, (uint64_t(1) << 63) - 1), STATUS_OK);
  EXPECT_EQ(whole.raw(1000), parts.raw(1000));
}

}  // namespace
