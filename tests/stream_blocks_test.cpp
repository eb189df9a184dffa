// SPDX-License-Identifier: Apache-2.0
// The stream interface run on the variant under test gives, for every fill
// and every length, the values of the variant's own blocks for the same
// engine state, however the fill is split, and moves the engine exactly as
// far as it filled.
#include <kestrel_stream.h>

#include <cfenv>
#include <cmath>
#include <functional>

#include "simd/processor.h"
#include "support/test_allocation.h"
#include "support/variant_under_test.h"

namespace {

// Copies the value's bytes into a 64-bit word, so that values of four and of eight bytes share one
// vector type and compare bit for bit: +0 and -0 differ, and two NaNs with the same bits are
// equal. The type must be no wider than eight bytes, or the copy runs past the word.
template <class T>
uint64_t bits_of(T value) {
  // Has to start at zero: a four-byte value overwrites only half of the word, and leftovers in the
  // other half would make equal values differ.
  uint64_t bits = 0;
  memcpy(&bits, &value, sizeof value);
  return bits;
}

// One kind of fill: the stream call, and the same values drawn one at a
// time from an engine of this variant, both as bit patterns.
struct Fill {
  // Used in the failure traces, and also matched by the first test, which picks the entry called
  // "normal double" for its longest length. Renaming that entry drops it from that run without an
  // error.
  const char *name;
  bool raw64;  // u64 (mcg59 only) rather than a value every kind has
  bool raw32;  // u32 (every kind but mcg59)
  // Appends its values to the vector instead of replacing the contents, so successive calls build
  // up one sequence.
  std::function<int(kestrel_stream, size_t, std::vector<uint64_t> &)> stream_fill;
  // Makes a new record at each call, which the caller deletes. The raw entries return null, and
  // the tests hand that null to the same delete call.
  std::function<kestrel_distribution()> make_record;
  // Draws a single value and advances the engine it is given, so the calls have to be made in
  // sequence order. The raw entries ignore the record.
  std::function<uint64_t(kestrel_engine, kestrel_distribution)> one;
};

// Turns a fill of one value type into the common signature of the table. The value type is named
// by the caller because it cannot be deduced from the fill; the type of the fill itself is
// deduced.
template <class T, class F>
std::function<int(kestrel_stream, size_t, std::vector<uint64_t> &)> filler(F fill) {
  // Captured by copy, since the returned function outlives this call.
  return [fill](kestrel_stream s, size_t n, std::vector<uint64_t> &out) {
    std::vector<T> values(n);
    // For n = 0 the vector is empty and its data pointer may be null, so a fill of no values must
    // not touch the array.
    const int status = fill(s, n, values.data());
    // Runs whatever the status was: a failed fill still appends n values, so callers check the
    // status before they look at the vector.
    for (T v : values) out.push_back(bits_of(v));
    return status;
  };
}

// A fill of a transformed distribution: the stream call and the record of
// the same parameters.
template <class T>
Fill transformed(const char *name, std::function<int(kestrel_stream, size_t, T *)> fill,
                 std::function<kestrel_distribution()> record) {
  // With both raw flags false, applies() accepts the fill for every kind. The size of the type
  // alone chooses the generator below, so only float and double belong here: an int32_t would be
  // drawn as a float.
  return {name, false, false, filler<T>(fill), record,
          [](kestrel_engine e, kestrel_distribution d) {
            if constexpr (sizeof(T) == 4) return bits_of(V(generate_float)(e, d));
            else return bits_of(V(generate_double)(e, d));
          }};
}
// Builds an entry by pasting the name and the type into both calls: (exponential, float, 2.0f)
// becomes kestrel_stream_fill_exponential_float(s, 2.0f, n, out) and
// new_exponential_distribution_float given 2.0f, labelled "exponential float". The parameters are
// written once, so the two sides cannot drift apart. At least one is needed, as an empty list
// would leave two commas together; open_uniform therefore calls transformed directly.
#define KT_TRANSFORMED(name, T, ...)                                          \
  transformed<T>(                                                          \
      #name " " #T,                                                        \
      [](kestrel_stream s, size_t n, T *out) {                             \
        return kestrel_stream_fill_##name##_##T(s, __VA_ARGS__, n, out);   \
      },                                                                   \
      [] { return V(new_##name##_distribution_##T)(__VA_ARGS__); })

// Built at the first call and then shared by the tests that loop over it. In the entries written
// out by hand the parameters appear twice, in the fill and in the record, and the two must stay
// the same or the comparison is between different distributions.
const std::vector<Fill> &fills() {
  static const std::vector<Fill> table = {
      {"u32", false, true, filler<uint32_t>(kestrel_stream_fill_u32), [] { return nullptr; },
       [](kestrel_engine e, kestrel_distribution) { return bits_of(V(generate_uint)(e)); }},
      {"u64", true, false, filler<uint64_t>(kestrel_stream_fill_u64), [] { return nullptr; },
       [](kestrel_engine e, kestrel_distribution) { return bits_of(V(generate_ulong)(e)); }},
      {"uniform int", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_uniform_int(s, -5, 1000, n, out);
       }),
       [] { return V(new_uniform_distribution_int)(-5, 1000); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"uniform float", false, false,
       filler<float>([](kestrel_stream s, size_t n, float *out) {
         // 0.2f, like the 0.1 of the double entry below, has no exact binary form, unlike the
         // bounds -1 and 2 used further down.
         return kestrel_stream_fill_uniform_float(s, -3.0f, 0.2f, n, out);
       }),
       [] { return V(new_uniform_distribution_float)(-3.0f, 0.2f); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_float)(e, d)); }},
      {"uniform double", false, false,
       filler<double>([](kestrel_stream s, size_t n, double *out) {
         return kestrel_stream_fill_uniform_double(s, -3.0, 0.1, n, out);
       }),
       [] { return V(new_uniform_distribution_double)(-3.0, 0.1); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_double)(e, d)); }},
      // Parameters whose offset takes up the double conversion's bias exactly.
      {"uniform double (-1, 2)", false, false,
       filler<double>([](kestrel_stream s, size_t n, double *out) {
         return kestrel_stream_fill_uniform_double(s, -1.0, 2.0, n, out);
       }),
       [] { return V(new_uniform_distribution_double)(-1.0, 2.0); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_double)(e, d)); }},
      {"normal float", false, false,
       filler<float>([](kestrel_stream s, size_t n, float *out) {
         return kestrel_stream_fill_normal_float(s, 1.0f, 2.0f, n, out);
       }),
       [] { return V(new_normal_distribution_float)(1.0f, 2.0f); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_float)(e, d)); }},
      {"normal double", false, false,
       filler<double>([](kestrel_stream s, size_t n, double *out) {
         return kestrel_stream_fill_normal_double(s, -1.0, 0.5, n, out);
       }),
       [] { return V(new_normal_distribution_double)(-1.0, 0.5); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_double)(e, d)); }},
      transformed<float>("open_uniform float", kestrel_stream_fill_open_uniform_float,
                         [] { return V(new_open_uniform_distribution_float)(); }),
      transformed<double>("open_uniform double", kestrel_stream_fill_open_uniform_double,
                          [] { return V(new_open_uniform_distribution_double)(); }),
      KT_TRANSFORMED(exponential, float, 2.0f),
      KT_TRANSFORMED(exponential, double, 0.5),
      KT_TRANSFORMED(rayleigh, float, 3.0f),
      KT_TRANSFORMED(rayleigh, double, 1.5),
      KT_TRANSFORMED(laplace, float, -1.0f, 2.0f),
      KT_TRANSFORMED(laplace, double, 4.0, 0.25),
      KT_TRANSFORMED(logistic, float, 1.0f, 0.5f),
      KT_TRANSFORMED(logistic, double, -2.0, 3.0),
      KT_TRANSFORMED(gumbel, float, 0.5f, 2.0f),
      KT_TRANSFORMED(gumbel, double, -1.0, 0.75),
      KT_TRANSFORMED(cauchy, float, 0.0f, 1.0f),
      KT_TRANSFORMED(cauchy, double, 3.0, 0.1),
      KT_TRANSFORMED(lognormal, float, 0.5f, 0.25f),
      KT_TRANSFORMED(lognormal, double, -1.0, 2.0),
      KT_TRANSFORMED(weibull, float, 0.5f, 2.0f),
      KT_TRANSFORMED(weibull, double, 3.0, 1.0),
      KT_TRANSFORMED(pareto, float, 2.5f, 1.0f),
      KT_TRANSFORMED(pareto, double, 0.75, 3.0),
      {"poisson 3.5", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_poisson_int32(s, 3.5, n, out);
       }),
       [] { return V(new_poisson_distribution_int)(3.5); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"poisson 250", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_poisson_int32(s, 250, n, out);
       }),
       [] { return V(new_poisson_distribution_int)(250); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"binomial 20 0.3", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_binomial_int32(s, 20, 0.3, n, out);
       }),
       [] { return V(new_binomial_distribution_int)(20, 0.3); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"binomial 1000 0.7", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_binomial_int32(s, 1000, 0.7, n, out);
       }),
       [] { return V(new_binomial_distribution_int)(1000, 0.7); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"bernoulli 0.3", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_bernoulli_int32(s, 0.3, n, out);
       }),
       [] { return V(new_bernoulli_distribution_int)(0.3); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"geometric 0.05", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_geometric_int32(s, 0.05, n, out);
       }),
       [] { return V(new_geometric_distribution_int)(0.05); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      KT_TRANSFORMED(gamma, float, 0.5f, 2.0f),
      KT_TRANSFORMED(gamma, double, 2.5, 1.0),
      KT_TRANSFORMED(chi_square, float, 3.0f),
      KT_TRANSFORMED(chi_square, double, 0.5),
      // the far branch below nu = 0.2
      KT_TRANSFORMED(student_t, float, 2.5f),
      KT_TRANSFORMED(student_t, double, 0.1),
      // BC, then BB
      KT_TRANSFORMED(beta, float, 0.5f, 3.0f),
      KT_TRANSFORMED(beta, double, 0.2, 0.3),
      KT_TRANSFORMED(beta, double, 2.5, 4.0),
      KT_TRANSFORMED(fisher_f, float, 3.0f, 7.0f),
      KT_TRANSFORMED(fisher_f, double, 0.4, 2.0),
      {"negative binomial 2.5 0.4", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_negative_binomial_int32(s, 2.5, 0.4, n, out);
       }),
       [] { return V(new_negative_binomial_distribution_int)(2.5, 0.4); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"negative binomial 0.5 0.01 (boost, rejection)", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_negative_binomial_int32(s, 0.5, 0.01, n, out);
       }),
       [] { return V(new_negative_binomial_distribution_int)(0.5, 0.01); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"hypergeometric 20 30 10 (inversion)", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_hypergeometric_int32(s, 20, 30, 10, n, out);
       }),
       [] { return V(new_hypergeometric_distribution_int)(20, 30, 10); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
      {"hypergeometric 500 300 600 (rejection, both mapped back)", false, false,
       filler<int32_t>([](kestrel_stream s, size_t n, int32_t *out) {
         return kestrel_stream_fill_hypergeometric_int32(s, 500, 300, 600, n, out);
       }),
       [] { return V(new_hypergeometric_distribution_int)(500, 300, 600); },
       [](kestrel_engine e, kestrel_distribution d) { return bits_of(V(generate_int)(e, d)); }},
  };
  return table;
}

// Ties a kind to the function that makes the bare engine of that kind in this variant. The stream
// is given the seed as 64 bits while several of the makers narrow it to 32, so the seeds of those
// kinds must fit in 32 bits for both sides to start from the same state.
struct Kind {
  int kind;
  kestrel_engine (*make)(uint64_t seed);
  uint64_t seed;
};
// Some seeds sit at the edge of their generator's range: 2147483646 is 2^31 - 2, the largest state
// below the modulus 2^31 - 1, and 2^59 - 1 is the largest below 2^59. The philox seed has bits set
// in both 32-bit halves.
const Kind kKinds[] = {
    {KESTREL_ENGINE_RAND0, [](uint64_t s) { return V(new_rand0_engine)(uint32_t(s)); }, 2026},
    {KESTREL_ENGINE_RAND, [](uint64_t s) { return V(new_rand_engine)(uint32_t(s)); }, 7},
    {KESTREL_ENGINE_MCG31M1, [](uint64_t s) { return V(new_mcg31m1_engine)(uint32_t(s)); },
     2147483646u},
    {KESTREL_ENGINE_MCG59, [](uint64_t s) { return V(new_mcg59_engine)(s); },
     (uint64_t(1) << 59) - 1},
    {KESTREL_ENGINE_MT19937, [](uint64_t s) { return V(new_mt19937_engine)(uint32_t(s)); },
     5489},
    {KESTREL_ENGINE_PHILOX4X32_10, [](uint64_t s) { return V(new_philox4x32_10_engine)(s); },
     0xFEDCBA9876543210u},
};
// Stops the build when a kind is added to the library without a row here. It compares counts only,
// so a row entered twice in place of another would pass.
static_assert(sizeof kKinds / sizeof kKinds[0] == KESTREL_ENGINE_KIND_COUNT, "every kind");

// Says whether a kind can produce a fill, so that the loops skip pairs the library refuses, such
// as u32 from mcg59, which the status test below shows to be STATUS_UNSUPPORTED. philox4x32_10
// passes both raw tests and so runs u32 and u64.
bool applies(const Fill &fill, int kind) {
  // philox4x32_10 fills u64 as well, two words a value.
  if (fill.raw64) return kind == KESTREL_ENGINE_MCG59 || kind == KESTREL_ENGINE_PHILOX4X32_10;
  // Reached only by fills that are not u64, so the order of the two tests matters only if an entry
  // sets both flags.
  if (fill.raw32) return kind != KESTREL_ENGINE_MCG59;
  return true;
}

class StreamBlocks : public VariantTest {};

// Starts a stream and a bare engine from the same seed and compares n + 1 values. The extra one
// shows where the fill left the engine: had it moved one step too far or too few, the first n
// values could still agree but the last would not.
TEST_F(StreamBlocks, FillsEqualTheBlocksAndMoveTheEngineExactlyNValues) {
  // Nothing, a single value, both sides of 32, and lengths that are not multiples of 32: 1000
  // leaves 8 over, and 2^20 + 7 leaves 7.
  const size_t kLengths[] = {0, 1, 31, 32, 33, 1000, (size_t(1) << 20) + 7};
  for (const Kind &kind : kKinds) {
    for (const Fill &fill : fills()) {
      if (!applies(fill, kind.kind)) continue;
      for (size_t n : kLengths) {
        // The longest length once per kind, through one fill of each width.
        if (n > 1000 && !(fill.raw32 || fill.raw64 || fill.name == std::string("normal double")))
          continue;
        SCOPED_TRACE(std::string(fill.name) + ", kind " + std::to_string(kind.kind) + ", n " +
                     std::to_string(n));
        // Made afresh for each length, so that each comparison begins at the seeded state and a
        // failure at one length cannot disturb the next.
        kestrel_stream stream = kestrel_stream_new(kind.kind, kind.seed, kt::kThisVariant);
        ASSERT_NE(stream, nullptr);
        kestrel_engine engine = kind.make(kind.seed);
        kestrel_distribution record = fill.make_record();
        std::vector<uint64_t> got, expected;
        ASSERT_EQ(fill.stream_fill(stream, n, got), STATUS_OK);
        ASSERT_EQ(fill.stream_fill(stream, 1, got), STATUS_OK);  // the value after them
        // The bound is i <= n on purpose: n values for the fill and one for the single draw after
        // it. For n = 0 that still compares one value, the first of the sequence.
        for (size_t i = 0; i <= n; ++i) expected.push_back(fill.one(engine, record));
        ASSERT_EQ(got, expected);
        V(delete_distribution)(record);
        V(delete_engine)(engine);
        kestrel_stream_delete(stream);
      }
    }
  }
}

// Raw and uniform real fills larger than the last-level cache store past
// the caches.  With that size set to a few bytes they take the path at every
// length (the other fills keep ordinary stores): the values are still the
// blocks', wherever the array starts, and nothing past its end is written.
TEST_F(StreamBlocks, FillsStoredPastTheCachesEqualTheBlocks) {
  // Sets the size for the whole test and puts it back to 0 in the destructor. A failed ASSERT
  // returns from the test function early, and the destructor still runs then, so the tiny size
  // does not carry over into later tests.
  struct StreamingFrom {
    explicit StreamingFrom(size_t bytes) { kestrel::platform::set_streaming_store_bytes(bytes); }
    ~StreamingFrom() { kestrel::platform::set_streaming_store_bytes(0); }
  } streaming(16);
  for (const Kind &kind : kKinds) {
    for (const Fill &fill : fills()) {
      if (!applies(fill, kind.kind)) continue;
      // Even the smallest array, 64 values of four bytes, is 256 bytes and so well over the 16 set
      // above. 95 is odd, so it leaves a remainder for any vector width.
      for (size_t n : {size_t(64), size_t(95), size_t(1000)}) {
        SCOPED_TRACE(std::string(fill.name) + ", kind " + std::to_string(kind.kind) + ", n " +
                     std::to_string(n));
        kestrel_stream stream = kestrel_stream_new(kind.kind, kind.seed, kt::kThisVariant);
        kestrel_engine engine = kind.make(kind.seed);
        kestrel_distribution record = fill.make_record();
        std::vector<uint64_t> got, expected;
        ASSERT_EQ(fill.stream_fill(stream, n, got), STATUS_OK);
        for (size_t i = 0; i < n; ++i) expected.push_back(fill.one(engine, record));
        EXPECT_EQ(got, expected);
        V(delete_distribution)(record);
        V(delete_engine)(engine);
        kestrel_stream_delete(stream);
      }
    }
  }
  // Every start within a vector; the words around the array stay as they were.
  for (size_t start = 0; start < 16; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    // Aligned to 64 bytes, or 16 words, so the starts 0 to 15 cover each word offset within such a
    // block. The last start ends at 15 + 1100 = 1115, which leaves 85 guard words behind the
    // array.
    alignas(64) uint32_t words[1200];
    // Fills each byte, so an untouched word reads 0xA5A5A5A5 in the checks on both sides of the
    // array.
    memset(words, 0xA5, sizeof words);
    kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 9, kt::kThisVariant);
    kestrel_engine engine = V(new_mt19937_engine)(9);
    // More than the 624 words of an mt19937 state, so the state is renewed in the middle of the
    // fill.
    const size_t n = 1100;
    ASSERT_EQ(kestrel_stream_fill_u32(stream, n, words + start), STATUS_OK);
    for (size_t i = 0; i < start; ++i) EXPECT_EQ(words[i], 0xA5A5A5A5u) << i;
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(words[start + i], V(generate_uint)(engine)) << i;
    for (size_t i = start + n; i < 1200; ++i) EXPECT_EQ(words[i], 0xA5A5A5A5u) << i;
    V(delete_engine)(engine);
    kestrel_stream_delete(stream);
  }
}

// Uniform doubles from mt19937 are a + (b - a) 2^-32 w, w the raw word,
// rounded once in the thread's mode, whatever shortcut a fill takes: in
// every rounding mode, for offsets the conversion's bias folds into exactly
// and one it does not, from a seeded state and from one whose next 623 words
// are zero, so that sums come out exactly zero (compared by value: rounding
// down, the conversion of a zero word gives -0, and so does a zero sum).
TEST_F(StreamBlocks, Mt19937UniformDoublesRoundOnceInEveryMode) {
  kestrel_stream seeded = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, kt::kThisVariant);
  // Copied only to get a stream of the right kind; its state is replaced below through save and
  // load.
  kestrel_stream zeros = kestrel_stream_copy(seeded);
  size_t size = 0;
  // With no buffer the call only reports the size needed; the second call writes the bytes.
  ASSERT_EQ(kestrel_stream_save(zeros, nullptr, 0, &size), STATUS_OK);
  std::vector<unsigned char> bytes(size);
  ASSERT_EQ(kestrel_stream_save(zeros, bytes.data(), size, &size), STATUS_OK);
  // The words at byte 40, the position at byte 32: word 0 its top bit only,
  // the others zero, the next word word 1.
  std::fill(bytes.begin() + 40, bytes.begin() + 40 + 4 * 624, 0);
  // The fourth byte of a little-endian word is its highest, so word 0 becomes 0x80000000. It
  // cannot be zero as well: mt19937 never leaves an all-zero state. With this bit set, the next
  // renewal makes the new word 0 equal to 0x40000000, and nonzero words follow.
  bytes[40 + 3] = 0x80;
  bytes[32] = 1;
  ASSERT_EQ(kestrel_stream_load(zeros, bytes.data(), size), STATUS_OK);
  const int kModes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  struct Range {
    double a, b;
  };
  // The widths b - a are 1, 1, 3 and 1, all exact, since 0.75 + 2^-40 and 1.75 + 2^-40 fit in a
  // double. The last range has the offset that does not fold into the bias. With a zero word, the
  // first two give a sum of zero.
  const Range kRanges[] = {{0.0, 1.0}, {-0.0, 1.0}, {-1.0, 2.0}, {0.75 + 0x1p-40, 1.75 + 0x1p-40}};
  // Goes through the 624-word state more than three times, so the zero start also reaches words
  // that are not zero.
  const size_t n = 2000;
  for (kestrel_stream start : {seeded, zeros}) {
    for (int mode : kModes) {
      for (const Range &range : kRanges) {
        SCOPED_TRACE("mode " + std::to_string(mode) + ", a " + std::to_string(range.a) +
                     (start == zeros ? ", zero words" : ""));
        // One copy supplies the doubles and the other the raw words behind them. Both start at the
        // same point, and the original stays unmoved for the next mode and range.
        kestrel_stream values = kestrel_stream_copy(start), words = kestrel_stream_copy(start);
        std::vector<uint32_t> w(n);
        std::vector<double> got(n);
        // Worked out before the rounding mode changes; multiplying by a power of two only shifts
        // the exponent.
        const double factor = (range.b - range.a) * 0x1p-32;  // exact for these ranges
        ASSERT_EQ(kestrel_stream_fill_u32(words, n, w.data()), STATUS_OK);
        // A 32-bit word fits in the 53 bits of a double, so this conversion never rounds and adds
        // no error to the expected values.
        std::vector<double> x(w.begin(), w.end()), expected(n);
        // The fill and the reference below must both run in this mode. Drawing the words,
        // allocating and comparing stay outside it.
        std::fesetround(mode);
        const int status = kestrel_stream_fill_uniform_double(values, range.a, range.b, n, got.data());
        // Adds the exact product to a and rounds once in the current mode. For a = -1, b = 2 and a
        // word of 2^31 the product is 1.5 and the result 0.5.
        for (size_t i = 0; i < n; ++i) expected[i] = std::fma(factor, x[i], range.a);
        // Restored before the first check, because a failed ASSERT leaves the function and would
        // otherwise leave the thread in another mode.
        std::fesetround(FE_TONEAREST);
        ASSERT_EQ(status, STATUS_OK);
        for (size_t i = 0; i < n; ++i) {
          // Accepts either sign of zero. Any other value must match in every bit, and a nonzero
          // result where zero is expected fails in the second branch.
          if (got[i] == 0.0) ASSERT_EQ(expected[i], 0.0) << i;
          else ASSERT_EQ(bits_of(got[i]), bits_of(expected[i])) << i << ": " << got[i];
        }
        kestrel_stream_delete(values);
        kestrel_stream_delete(words);
      }
    }
  }
  kestrel_stream_delete(zeros);
  kestrel_stream_delete(seeded);
}

// Compares the stream with itself and draws nothing from a bare engine: one fill of 1000 values
// against two that add up to 1000 on a new stream with the same seed. Values held over or dropped
// between calls would show up in the second part.
TEST_F(StreamBlocks, AFillSplitAnywhereGivesTheValuesOfOneFill) {
  const size_t n = 1000;
  for (const Kind &kind : kKinds) {
    for (const Fill &fill : fills()) {
      if (!applies(fill, kind.kind)) continue;
      kestrel_stream whole = kestrel_stream_new(kind.kind, kind.seed, kt::kThisVariant);
      std::vector<uint64_t> expected;
      ASSERT_EQ(fill.stream_fill(whole, n, expected), STATUS_OK);
      // Leaves second parts of 999, 983, 968, 967 and 1 values, so the split falls inside a run of
      // 32, exactly on its end and just past it, and each part is once a single value.
      for (size_t first : {size_t(1), size_t(17), size_t(32), size_t(33), size_t(999)}) {
        SCOPED_TRACE(std::string(fill.name) + ", kind " + std::to_string(kind.kind) +
                     ", split at " + std::to_string(first));
        kestrel_stream split = kestrel_stream_new(kind.kind, kind.seed, kt::kThisVariant);
        std::vector<uint64_t> got;
        ASSERT_EQ(fill.stream_fill(split, first, got), STATUS_OK);
        ASSERT_EQ(fill.stream_fill(split, n - first, got), STATUS_OK);
        EXPECT_EQ(got, expected);
        kestrel_stream_delete(split);
      }
      kestrel_stream_delete(whole);
    }
  }
}

// Asks mcg59 for u32, the pair that applies() leaves out of the other tests, and expects the same
// code from the call and from the variant's own status.
TEST_F(StreamBlocks, StreamFailuresAlsoLandInThisVariantsStatusWord) {
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MCG59, 1, kt::kThisVariant);
  ASSERT_NE(stream, nullptr);
  // Makes sure the stream runs on the variant whose status is read below; on another variant the
  // error would be recorded elsewhere.
  EXPECT_EQ(kestrel_stream_variant(stream), kt::kThisVariant);
  uint32_t word = 0;
  EXPECT_EQ(kestrel_stream_fill_u32(stream, 1, &word), STATUS_UNSUPPORTED);
  EXPECT_EQ(V(get_status)(), STATUS_UNSUPPORTED);
  kestrel_stream_delete(stream);
}

// Records the library cannot allocate: the call fails with STATUS_NO_MEMORY,
// writes nothing, moves nothing, and leaks nothing.
TEST_F(StreamBlocks, AllocationFailuresAreReportedAndLeaveEverythingAsItWas) {
  // A baseline rather than zero, so records that were live before the test do not count. Each
  // stream made here has to be deleted before the last line compares against it.
  const long live = kestrel::testing::live_records();
  // Set directly before the call it is meant for, here and below, so that no other allocation uses
  // the failure up.
  kestrel::testing::fail_next_allocations(1);
  // A null result carries no code, so the reason is read from kestrel_stream_get_status.
  EXPECT_EQ(kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, kt::kThisVariant), nullptr);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_NO_MEMORY);

  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_RAND, 1, kt::kThisVariant);
  // Has the same seed as the stream above but is never part of a failing call. Equal words from
  // both at the end show that the failures did not move the stream.
  kestrel_stream twin = kestrel_stream_new(KESTREL_ENGINE_RAND, 1, kt::kThisVariant);
  ASSERT_NE(stream, nullptr);
  double values[40];
  memset(values, 0x5A, sizeof values);
  kestrel::testing::fail_next_allocations(1);  // the normal record
  EXPECT_EQ(kestrel_stream_fill_normal_double(stream, 0, 1, 40, values), STATUS_NO_MEMORY);
  // Compared as bits, so even one changed byte shows: each double still holds eight bytes of 0x5A.
  for (double v : values) EXPECT_EQ(bits_of(v), 0x5A5A5A5A5A5A5A5Au);
  kestrel::testing::fail_next_allocations(1);
  EXPECT_EQ(kestrel_stream_copy(stream), nullptr);
  kestrel_stream children[2];
  kestrel::testing::fail_next_allocations(1);  // the first child's record
  // The array is not initialised and, after the failure, neither read nor deleted here. A child
  // left behind would show in the final count.
  EXPECT_EQ(kestrel_stream_spawn(stream, 2, 1000, children), STATUS_NO_MEMORY);
  // mt19937's jumps and long skips need a table.
  kestrel_stream mt = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, kt::kThisVariant);
  // The untouched partner for the failed jump and the failed skip; one comparison of five words
  // covers both.
  kestrel_stream mt_twin = kestrel_stream_new(KESTREL_ENGINE_MT19937, 1, kt::kThisVariant);
  kestrel::testing::fail_next_allocations(1);
  EXPECT_EQ(kestrel_stream_jump(mt, 1), STATUS_NO_MEMORY);
  kestrel::testing::fail_next_allocations(1);
  EXPECT_EQ(kestrel_stream_skip_ahead(mt, uint64_t(1) << 40), STATUS_NO_MEMORY);
  // Clears any failure still pending, so the fills that follow cannot be hit by it.
  kestrel::testing::fail_next_allocations(0);
  uint32_t mt_words[5], twin_words[5];
  ASSERT_EQ(kestrel_stream_fill_u32(mt, 5, mt_words), STATUS_OK);
  ASSERT_EQ(kestrel_stream_fill_u32(mt_twin, 5, twin_words), STATUS_OK);
  EXPECT_EQ(memcmp(mt_words, twin_words, sizeof mt_words), 0);
  kestrel_stream_delete(mt);
  kestrel_stream_delete(mt_twin);
  uint32_t a[5], b[5];
  // By now the stream has been through a failed normal fill, a failed copy and a failed spawn, and
  // must still give the first five words of its seed.
  ASSERT_EQ(kestrel_stream_fill_u32(stream, 5, a), STATUS_OK);
  ASSERT_EQ(kestrel_stream_fill_u32(twin, 5, b), STATUS_OK);
  EXPECT_EQ(memcmp(a, b, sizeof a), 0);
  kestrel_stream_delete(stream);
  kestrel_stream_delete(twin);
  EXPECT_EQ(kestrel::testing::live_records(), live);
}

}  // namespace
