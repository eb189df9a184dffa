// SPDX-License-Identifier: Apache-2.0
// kestrel.hpp against the standard library's requirements on engines and
// distributions, each requirement used in a static_assert or a call, with
// the standard library's own engines as the oracle; compiled by g++ and by
// clang++.  The wrapper needs none of the short STATUS_* names.
#define KESTREL_NO_SHORT_STATUS_NAMES
#include <kestrel.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// `using namespace kestrel;` leaves the C library's rand() callable, and the
// kind can still be named by kestrel's rand.
namespace with_kestrel_names {
using namespace kestrel;
// After the using-directive, unqualified lookup sees both the global rand and kestrel's, so this
// call compiles only if the two can stand side by side. The fixed seed 7 lets the test below
// compare the result with std::srand(7) followed by std::rand().
int c_library_rand() {
  srand(7);
  return rand();
}
// Here the same unqualified rand must resolve to kestrel's, as the argument that picks the
// engine's kind. The temporary engine, seeded with 1, gives its first value only.
std::uint32_t first_of_tagged_engine() { return engine(rand, 1)(); }
}  // namespace with_kestrel_names

namespace {

using mcg31m1_twin = std::linear_congruential_engine<std::uint32_t, 1132489760u, 0, 2147483647u>;
using mcg59_twin = std::linear_congruential_engine<std::uint64_t, 302875106592253u, 0,
                                                   std::uint64_t(1) << 59>;

// Every requirement on a RandomNumberEngine E, checked by type here and by
// value against its std twin in check_engine.
template <class E>
constexpr bool meets_engine_requirements() {
  using T = typename E::result_type;
  using namespace std;
  // All the checks work on types through declval, so no engine is built or run here, and a
  // requirement that is not met stops the build instead of failing a test.
  static_assert(is_unsigned_v<T>);
  static_assert(is_same_v<decltype(E::min()), T> && is_same_v<decltype(E::max()), T>);
  static_assert(E::min() < E::max(), "min() and max() usable in constant expressions");
  static_assert(is_default_constructible_v<E> && is_copy_constructible_v<E> &&
                is_copy_assignable_v<E>);
  static_assert(is_constructible_v<E, T> && is_constructible_v<E, seed_seq &>);
  // Constructible but not convertible: an integer or a seed sequence must not turn into an engine
  // silently, say when passed to a function that takes an engine.
  static_assert(!is_convertible_v<T, E> && !is_convertible_v<seed_seq &, E>, "explicit");
  static_assert(is_same_v<decltype(declval<E &>()()), T>);
  static_assert(is_same_v<decltype(declval<E &>().seed()), void> &&
                is_same_v<decltype(declval<E &>().seed(T())), void> &&
                is_same_v<decltype(declval<E &>().seed(declval<seed_seq &>())), void>);
  static_assert(is_same_v<decltype(declval<E &>().discard(1ull)), void>);
  // Both operands are const, so comparing may not need to advance or otherwise change an engine.
  static_assert(is_same_v<decltype(declval<const E &>() == declval<const E &>()), bool> &&
                is_same_v<decltype(declval<const E &>() != declval<const E &>()), bool>);
  static_assert(is_same_v<decltype(declval<ostream &>() << declval<const E &>()), ostream &> &&
                is_same_v<decltype(declval<istream &>() >> declval<E &>()), istream &>);
  // The value carries nothing; returning true lets check_engine put the call in a static_assert,
  // which forces the template to be instantiated.
  return true;
}

// Both engines come by reference, so successive calls carry on where the last one stopped.
// ASSERT_EQ leaves only this helper at the first difference: a wrong engine gives one message per
// call, not thousands, and the caller goes on to its next comparison.
template <class E, class Twin>
void expect_same_values(E &eng, Twin &twin, int count) {
  for (int i = 0; i < count; ++i) ASSERT_EQ(eng(), twin()) << "value " << i;
}

// Runs E beside its twin from the default seed, from each given seed and from seed sequences, then
// tests E against itself for comparison, copying, discard and text. The twin's template arguments
// or typedef fix the expected values, so none are listed here.
template <class E, class Twin>
void check_engine(const std::vector<typename E::result_type> &seeds) {
  static_assert(meets_engine_requirements<E>());
  // Distributions and adaptors scale by min() and max(), so equal values with a different declared
  // range would still give different results.
  static_assert(E::min() == Twin::min() && E::max() == Twin::max());
  static_assert(E::default_seed == Twin::default_seed);
  {
    E eng;
    Twin twin;
    // 3000 values pass the 624-word state of mt19937 more than four times, so its regeneration
    // step is compared as well as its seeding.
    expect_same_values(eng, twin, 3000);
    // Reseeding comes in mid-sequence on purpose: anything left over from the 3000 values already
    // drawn would show in the next ten.
    eng.seed();
    twin.seed();
    expect_same_values(eng, twin, 10);
  }
  for (auto seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    E eng(seed);
    // The twin's result_type can be wider than E's, since the std typedefs use uint_fast32_t, so
    // the seed is converted to the twin's own type.
    Twin twin(static_cast<typename Twin::result_type>(seed));
    expect_same_values(eng, twin, 2000);
    eng.seed(seed);
    twin.seed(static_cast<typename Twin::result_type>(seed));
    expect_same_values(eng, twin, 10);
  }
  // No words, a single zero, a few words, and 700 words, which is more than the 624 that mt19937
  // asks of a seed sequence, so that inputs both shorter and longer than the state are covered.
  const std::vector<std::vector<std::uint32_t>> sequences = {
      {}, {0}, {1, 2, 3}, std::vector<std::uint32_t>(700, 0xDEADBEEFu)};
  for (const auto &words : sequences) {
    SCOPED_TRACE(std::to_string(words.size()) + " words of seed sequence");
    // Engine and twin each get a sequence of their own with the same words, so neither result can
    // depend on what the other did with its sequence.
    std::seed_seq q(words.begin(), words.end()), same(words.begin(), words.end());
    E eng(q);
    Twin twin(same);
    expect_same_values(eng, twin, 2000);
    std::seed_seq again(words.begin(), words.end()), twin_again(words.begin(), words.end());
    eng.seed(again);
    twin.seed(twin_again);
    expect_same_values(eng, twin, 10);
  }

  // ==, copies, discard and the text form.
  E x(12345u), y(12345u);
  // x moves ahead by calls and y catches up by discard, so equality shows that discard(n) leaves
  // the same state as n calls: first for 1 step, then for 700 more, which for mt19937 crosses the
  // end of a 624-word block.
  EXPECT_TRUE(x == y);
  x();
  EXPECT_TRUE(x != y);
  y.discard(1);
  EXPECT_TRUE(x == y);
  for (int i = 0; i < 700; ++i) x();
  E copy(x);
  EXPECT_TRUE(copy == x);
  y.discard(700);
  EXPECT_TRUE(x == y);
  std::stringstream text;
  // The stream is set to hexadecimal with a base prefix before writing, as a caller's might be.
  // The engine's text must not depend on that and must still read back.
  text << std::hex << std::showbase << x;
  // A new stream has skipws and dec, and std::hex replaces dec, so these three flags are exactly
  // what the caller had before the engine was written.
  EXPECT_EQ(text.flags(), std::ios::hex | std::ios::showbase | std::ios::skipws);
  E read;
  // The stream is still in hexadecimal here, so reading has to set its own base and then put the
  // caller's flags back, as the next check requires.
  ASSERT_TRUE(text >> read);
  EXPECT_EQ(text.flags(), std::ios::hex | std::ios::showbase | std::ios::skipws);
  EXPECT_TRUE(read == x);
  // Beyond comparing equal, the engine read from text must go on giving the same values, through
  // several regenerations of the state for mt19937.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(read(), x());
}

// Seeds sit around each modulus, where reduction matters. A multiplicative engine whose seed
// reduces to 0 would give 0 for ever, so the standard starts it from 1 instead.
TEST(WrapperRequirements, EnginesAreTheirStdTwinsFromEverySeed) {
  check_engine<kestrel::mt19937_engine, std::mt19937>({0, 1, 5489, 0xFFFFFFFFu});
  // The modulus is 2^31 - 1 = 2147483647: that seed reduces to 0 and so acts as 1, while
  // 2147483648 and 0xFFFFFFFF both reduce to 1 directly.
  check_engine<kestrel::minstd_rand0, std::minstd_rand0>(
      {0, 1, 2147483646u, 2147483647u, 2147483648u, 0xFFFFFFFFu});
  check_engine<kestrel::minstd_rand, std::minstd_rand>({0, 1, 2147483647u, 0xFFFFFFFFu});
  // 4294967294 is twice the modulus 2147483647, so it reduces to 0 and takes the same path as seed
  // 0.
  check_engine<kestrel::mcg31m1_engine, mcg31m1_twin>({0, 1, 2147483646u, 4294967294u});
  // The multiplier is odd and the modulus a power of two, so a factor of two in the seed stays in
  // every value: from 2 all values are even, from 2^58 + 4 all are multiples of 4. 2^59 reduces to
  // 0, and the all-ones seed to 2^59 - 1.
  check_engine<kestrel::mcg59_engine, mcg59_twin>(
      {0, 1, 2, (std::uint64_t(1) << 58) + 4, (std::uint64_t(1) << 59) - 1,
       std::uint64_t(1) << 59, ~std::uint64_t(0)});
}

// The standard's check values: the 10000th value of a default-constructed
// engine.
TEST(WrapperRequirements, TenThousandthValuesOfDefaultEngines) {
  // Skipping 9999 values leaves the 10000th for the next call, so these constants test long
  // discards as well as the default seeds.
  kestrel::mt19937_engine twister;
  kestrel::minstd_rand0 minstd0;
  kestrel::minstd_rand minstd;
  twister.discard(9999);
  minstd0.discard(9999);
  minstd.discard(9999);
  EXPECT_EQ(twister(), 4123659995u);
  EXPECT_EQ(minstd0(), 1043618065u);
  EXPECT_EQ(minstd(), 399268537u);
}

TEST(WrapperRequirements, Mt19937FromASeedSequenceIsStdMt19937ForAMillionValues) {
  std::seed_seq seq{1, 2, 3}, same{1, 2, 3};
  // Naming sse2 beside automatic holds both choices to the same million values, some 1600 blocks
  // of 624 words. The sequences are made anew for each variant, so both start from the same words.
  for (kestrel::variant v : {kestrel::variant::automatic, kestrel::variant::sse2}) {
    std::seed_seq q{1, 2, 3}, twin_q{1, 2, 3};
    kestrel::mt19937_engine eng(q, v);
    std::mt19937 twin(twin_q);
    expect_same_values(eng, twin, 1000000);
  }
}

// Seeds as Python's and the command line's: numpy's MT19937(seed), from
// /usr/bin/python3 with numpy 1.24 (MT19937(seed).random_raw(3)).
TEST(WrapperRequirements, EnginesFromEntropyAreNumpysMt19937) {
  // One seed with the first two words expected from it.
  struct case_ {
    std::uint64_t seed;
    std::uint32_t first, second;
  };
  // 2^40 + 5 does not fit in 32 bits: if the upper half were dropped it would act as seed 5, so
  // this case shows that both halves count.
  for (const case_ &c : {case_{42, 2327846034u, 3904886566u}, case_{0, 2058676884u, 2606108953u},
                         case_{(std::uint64_t(1) << 40) + 5, 167773965u, 1471263259u}}) {
    // from_seed is a different seeding from the constructor's: mt19937_engine(seed) follows
    // std::mt19937, as check_engine requires, while from_seed(42) must give numpy's words for 42.
    auto eng = kestrel::mt19937_engine::from_seed(c.seed);
    EXPECT_EQ(eng(), c.first) << c.seed;
    EXPECT_EQ(eng(), c.second) << c.seed;
  }
  // Words passed in by the caller are used as they are, and entropy() hands back the same list.
  auto listed = kestrel::mt19937_engine::from_entropy({1, 2, 3});
  EXPECT_EQ(listed(), 3088909719u);
  EXPECT_EQ(listed.entropy(), (std::vector<std::uint32_t>{1, 2, 3}));

  // The operating system's entropy, read back, makes the same engine.
  auto fresh = kestrel::mcg59_engine::from_entropy();
  // With no argument the engine gathers four 32-bit words, 128 bits, itself. Keeping them is what
  // makes a run repeatable.
  const std::vector<std::uint32_t> words = fresh.entropy();
  EXPECT_EQ(words.size(), 4u);
  // The rebuilt engine names sse2 while the first left the choice open, so equality has to hold
  // whichever variant the first one runs.
  auto again = kestrel::mcg59_engine::from_entropy(words, kestrel::variant::sse2);
  EXPECT_TRUE(again == fresh);
  // After an ordinary seed the old words no longer describe the engine, so entropy() must be empty
  // rather than return words that would rebuild another sequence.
  again.seed(1);
  EXPECT_TRUE(again.entropy().empty());
}

// The standard's engine adaptors take kestrel's engines as their base.
TEST(WrapperRequirements, StdAdaptorsOverKestrelEnginesGiveTheirValuesOverStdEngines) {
  // Each 64-bit value takes two 32-bit words of the base, so the 5000 values compare 10000 words,
  // and the order in which the halves are joined.
  std::independent_bits_engine<kestrel::mt19937_engine, 64, std::uint64_t> wide;
  std::independent_bits_engine<std::mt19937, 64, std::uint64_t> wide_twin;
  std::seed_seq q{4, 5}, twin_q{4, 5};
  wide.seed(q);
  wide_twin.seed(twin_q);
  expect_same_values(wide, wide_twin, 5000);

  // std::knuth_b is by definition this adaptor over minstd_rand0 with a table of 256 values, so it
  // serves as the twin.
  std::shuffle_order_engine<kestrel::minstd_rand0, 256> shuffled(7);
  std::knuth_b shuffled_twin(7);
  expect_same_values(shuffled, shuffled_twin, 5000);

  // Of each 11 base values 3 are used and 8 skipped, so the 5000 values reach about 18300 steps
  // into the base engine.
  std::discard_block_engine<kestrel::mcg59_engine, 11, 3> blocks;
  std::discard_block_engine<mcg59_twin, 11, 3> blocks_twin;
  expect_same_values(blocks, blocks_twin, 5000);
}

TEST(WrapperRequirements, UsingNamespaceKestrelKeepsTheCLibrarysRand) {
  // std::srand and the helper's srand set the same hidden state. The expected value is drawn
  // first, and the helper then seeds again before its own draw.
  std::srand(7);
  const int expected = std::rand();
  EXPECT_EQ(with_kestrel_names::c_library_rand(), expected);
  EXPECT_EQ(with_kestrel_names::first_of_tagged_engine(), std::minstd_rand(1)());
}

// Every requirement on a RandomNumberDistribution D, and std's ranges, with
// a std engine, a kestrel engine and a generator of a range that is not a
// power of two.
template <class D>
void check_distribution(const typename D::param_type &p, const typename D::param_type &other,
                        const char *unreadable = "1 0 nonsense") {
  using P = typename D::param_type;
  using T = typename D::result_type;
  using namespace std;
  // As for the engines, the first part is settled at compile time; the calls that follow need p
  // and other to be different parameters.
  static_assert(is_same_v<typename P::distribution_type, D>);
  static_assert(is_copy_constructible_v<P> && is_copy_assignable_v<P>);
  static_assert(is_same_v<decltype(declval<const P &>() == declval<const P &>()), bool> &&
                is_same_v<decltype(declval<const P &>() != declval<const P &>()), bool>);
  static_assert(is_default_constructible_v<D> && is_constructible_v<D, const P &>);
  static_assert(is_same_v<decltype(declval<D &>().reset()), void>);
  // param() must return a param_type by value: decltype would keep a reference, and is_same would
  // then fail.
  static_assert(is_same_v<decltype(declval<const D &>().param()), P>);
  static_assert(is_same_v<decltype(declval<D &>().param(declval<const P &>())), void>);
  static_assert(is_same_v<decltype(declval<D &>()(declval<mt19937 &>())), T> &&
                is_same_v<decltype(declval<D &>()(declval<mt19937 &>(), declval<const P &>())), T>);
  static_assert(is_same_v<decltype(declval<const D &>().min()), T> &&
                is_same_v<decltype(declval<const D &>().max()), T>);
  static_assert(is_same_v<decltype(declval<const D &>() == declval<const D &>()), bool> &&
                is_same_v<decltype(declval<const D &>() != declval<const D &>()), bool>);
  static_assert(is_same_v<decltype(declval<ostream &>() << declval<const D &>()), ostream &> &&
                is_same_v<decltype(declval<istream &>() >> declval<D &>()), istream &>);

  D d(p);
  EXPECT_TRUE(d.param() == p);
  EXPECT_TRUE(d == D(p));
  // This is where p and other must differ: equal ones would fail here, and the later check that
  // reading replaces the parameters would prove nothing.
  EXPECT_TRUE(d != D(other));
  D changed;
  // Setting the parameters of a default-constructed distribution has to leave the same object as
  // constructing from them.
  changed.param(p);
  EXPECT_TRUE(changed == d);

  // Values of d(g) and d(g, other) are those of D(p)(g) and D(other)(g)
  // from equal generators, in [min(), max()].
  mt19937 g(11), g2(11);
  // Each generator has a copy in step with it. minstd_rand gives 2^31 - 2 different values, the
  // range that is no power of two.
  kestrel::mt19937_engine k(11), k2(11);
  minstd_rand odd(11), odd2(11);
  D with_p(p), with_other(other), given_other(p);
  for (int i = 0; i < 1000; ++i) {
    // d and with_p draw from the three kinds of generator in the same order each round, so
    // anything a distribution keeps between calls stays alike in both.
    const T x = d(g), z = d(k), u = d(odd);
    ASSERT_EQ(x, with_p(g2));
    ASSERT_EQ(z, with_p(k2));
    ASSERT_EQ(u, with_p(odd2));
    for (T value : {x, z, u}) ASSERT_TRUE(value >= d.min() && value <= d.max()) << value;
  }
  for (int i = 0; i < 1000; ++i) {
    // given_other was built from p, yet passing other must override that for the call. g and g2
    // are still in step here only because the loop above drew equally from both.
    ASSERT_EQ(given_other(g, other), with_other(g2));
    ASSERT_EQ(given_other(k, other), with_other(k2));
  }

  // The text holds the parameters and the state for other generators.
  D fresh(p);
  // One value is drawn before writing, so that a distribution which keeps something for its next
  // call has it to save.
  fresh(g);
  std::stringstream text;
  text << std::hex << fresh;
  // Starting from other means that equality below can only come from the parameters read from the
  // text.
  D read(other);
  ASSERT_TRUE(text >> read);
  EXPECT_TRUE(read == fresh);
  // The two distributions draw from separate copies of the generator, so each starts from the same
  // point.
  mt19937 g3(g);
  EXPECT_EQ(read(g), fresh(g3));
  // Failed extraction must leave the object as it was: a partly read text may not leave it with
  // some new parameters and some old.
  std::stringstream refused(unreadable);
  D unchanged(p);
  EXPECT_FALSE(refused >> unchanged);
  EXPECT_TRUE(unchanged == D(p));

  // A copy continues as the original; reset() forgets what the values so
  // far leave behind.
  D used(p);
  for (int i = 0; i < 5; ++i) used(g), used(k);
  D copy(used);
  EXPECT_TRUE(copy == used);
  mt19937 g4(g);
  // The copy gets its own copy of the generator, so 300 equal values show that it took over the
  // state left by the ten draws as well as the parameters.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(copy(g4), used(g));
  used.reset();
  EXPECT_TRUE(used == D(p));
}

// Each call gives the parameters under test and a second, different set. Integer, real and float
// results are mixed, and the extremes of a family are used where they are cheap to name.
TEST(WrapperRequirements, DistributionsMeetTheRequirements) {
  using kestrel::normal_distribution;
  using kestrel::uniform_int_distribution;
  using kestrel::uniform_real_distribution;
  using int_d = uniform_int_distribution<int>;
  using short_d = uniform_int_distribution<short>;
  using wide_d = uniform_int_distribution<unsigned long long>;
  using double_d = uniform_real_distribution<double>;
  using float_d = uniform_real_distribution<float>;
  using normal_d = normal_distribution<double>;
  using normal_f = normal_distribution<float>;
  check_distribution<int_d>(int_d::param_type(1, 6), int_d::param_type(-5, 5));
  // The second range holds the single value 0.
  check_distribution<short_d>(short_d::param_type(-3, 3), short_d::param_type(0, 0));
  // This range has 2^64 values, a count that wraps to 0 in 64 bits, so b - a + 1 cannot be used
  // unguarded.
  check_distribution<wide_d>(wide_d::param_type(0, ~0ull), wide_d::param_type(10, 1000));
  check_distribution<double_d>(double_d::param_type(0, 1), double_d::param_type(-2, 5));
  check_distribution<float_d>(float_d::param_type(1, 2), float_d::param_type(-1, 0));
  check_distribution<normal_d>(normal_d::param_type(0, 1), normal_d::param_type(5, 0.5));
  check_distribution<normal_f>(normal_f::param_type(-1, 2), normal_f::param_type(0, 1));
  using chi_d = kestrel::chi_squared_distribution<double>;
  using t_f = kestrel::student_t_distribution<float>;
  using f_d = kestrel::fisher_f_distribution<double>;
  using beta_d = kestrel::beta_distribution<double>;
  using laplace_f = kestrel::laplace_distribution<float>;
  using pareto_d = kestrel::pareto_distribution<double>;
  check_distribution<chi_d>(chi_d::param_type(1), chi_d::param_type(7.5));
  check_distribution<t_f>(t_f::param_type(1), t_f::param_type(0.5f));
  check_distribution<f_d>(f_d::param_type(1, 1), f_d::param_type(3, 20));
  check_distribution<beta_d>(beta_d::param_type(1, 1), beta_d::param_type(0.3, 7));
  check_distribution<laplace_f>(laplace_f::param_type(0, 1), laplace_f::param_type(-2, 3));
  check_distribution<pareto_d>(pareto_d::param_type(1, 1), pareto_d::param_type(2.5, 4));
  using bernoulli_d = kestrel::bernoulli_distribution;
  using geometric_d = kestrel::geometric_distribution<long long>;
  // One parameter: a readable value, then nothing std's distribution reads.
  check_distribution<bernoulli_d>(bernoulli_d::param_type(0.3), bernoulli_d::param_type(0.9),
                                  "0.5 nonsense");
  check_distribution<geometric_d>(geometric_d::param_type(0.2), geometric_d::param_type(0.01),
                                  "0.5 nonsense");
  using negative_binomial_d = kestrel::negative_binomial_distribution<int>;
  using hypergeometric_d = kestrel::hypergeometric_distribution<unsigned long>;
  check_distribution<negative_binomial_d>(negative_binomial_d::param_type(1, 0.5),
                                          negative_binomial_d::param_type(7, 0.05));
  // This distribution takes three numbers, so its text has three before the word that is no
  // number.
  check_distribution<hypergeometric_d>(hypergeometric_d::param_type(10, 20, 5),
                                       hypergeometric_d::param_type(400, 300, 500),
                                       "4 5 10 nonsense");
  using discrete_d = kestrel::discrete_distribution<int>;
  // Weights need not add up to 1: here 1, 2 and 3 stand for 1/6, 1/3 and 1/2. The second set has a
  // weight of 0, so only index 0 can come out.
  check_distribution<discrete_d>(discrete_d::param_type({1.0, 2.0, 3.0}),
                                 discrete_d::param_type({5.0, 0.0}), "2 0.5 0.5 nonsense");
}

// A generator that always gives the same word: its lowest or highest.
template <std::uint32_t Word>
struct constant_generator {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }
  // The word never changes, so a distribution that refused it and drew again would never return;
  // the tests below rely on these two words being accepted.
  result_type operator()() { return Word; }
};
using lowest_words = constant_generator<0>;
using highest_words = constant_generator<0xFFFFFFFFu>;

// One draw at each extreme fixes the ends of the mapping. Taking a word modulo the range would
// fail: for 1 to 6, 0xFFFFFFFF modulo 6 is 3, which gives 4 instead of 6.
template <class IntType>
void expect_both_ends(IntType a, IntType b) {
  SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
  kestrel::uniform_int_distribution<IntType> d(a, b);
  lowest_words low;
  highest_words high;
  EXPECT_EQ(d(low), a);
  EXPECT_EQ(d(high), b);
}

// [a, b] for every integer type, the bounds included: the lowest words give
// a, the highest b.
TEST(WrapperRanges, UniformIntegersReachBothBounds) {
  expect_both_ends<int>(1, 6);
  expect_both_ends<short>(-3, 3);
  expect_both_ends<unsigned short>(0, 65535);
  expect_both_ends<unsigned>(0, 0);
  expect_both_ends<long>(-1, 1);
  // b - a is 2^64 - 1 here, which overflows a signed 64-bit subtraction, so the width has to be
  // worked out unsigned.
  expect_both_ends<long long>(INT64_MIN, INT64_MAX);
  expect_both_ends<unsigned long long>(0, UINT64_MAX);
  // Only two values wide, but placed above 32 bits: a narrow draw is enough, while adding it to a
  // needs the full width.
  expect_both_ends<unsigned long long>(1ull << 32, (1ull << 32) + 1);
  expect_both_ends<int>(INT32_MIN, INT32_MAX);
}

// A range of 3 x 2^(w - 2) for w-bit words: each value equally likely puts
// a third of them below 2^(w - 2); taking a word modulo the range would put
// half there.  From generators of full words, of 31-bit and of 59-bit
// values, kestrel's and std's.
template <class U, class G>
void expect_unbiased(G g) {
  // For 32 bits quarter is 2^30 and the range is 0 to 3 x 2^30 - 1. Under a plain modulo the top
  // quarter of the words would fold onto the lowest, giving it two quarters of the draws.
  const U quarter = U(1) << (std::numeric_limits<U>::digits - 2);
  kestrel::uniform_int_distribution<U> d(0, U(3 * quarter - 1));
  const int draws = 100000;
  int low = 0;
  for (int i = 0; i < draws; ++i) low += d(g) < quarter;
  EXPECT_NEAR(double(low) / draws, 1.0 / 3, 0.01);  // 6.7 standard deviations
}

TEST(WrapperRanges, UniformIntegersAreUnbiased) {
  expect_unbiased<std::uint32_t>(std::mt19937(1));
  expect_unbiased<std::uint64_t>(std::mt19937(2));
  expect_unbiased<std::uint64_t>(std::mt19937_64(3));
  // minstd_rand has fewer values than the 3 x 2^30 of this range, so one draw cannot reach them
  // all and several must be combined. The 64-bit cases from 31-bit and 59-bit engines need the
  // same.
  expect_unbiased<std::uint32_t>(std::minstd_rand(4));
  expect_unbiased<std::uint64_t>(kestrel::minstd_rand(5));
  expect_unbiased<std::uint64_t>(kestrel::mcg59_engine(6));
  expect_unbiased<std::uint32_t>(kestrel::engine(kestrel::mcg31m1, 7));

  // Faces of a die by chi-square (5 degrees of freedom; 35.9 is p = 1e-6).
  std::mt19937 g(2027);
  kestrel::uniform_int_distribution<long long> die(1, 6);
  // Seven slots let a face index its own count; slot 0 must stay empty. With 60000 rolls each face
  // is expected 10000 times.
  long long counts[7] = {};
  for (int i = 0; i < 60000; ++i) ++counts[die(g)];
  double chi_square = 0;
  for (int face = 1; face <= 6; ++face) chi_square += std::pow(counts[face] - 10000.0, 2) / 10000;
  EXPECT_EQ(counts[0], 0);
  EXPECT_LT(chi_square, 35.9);

  // Every bit of full words made from the 2^31 - 2 values of minstd_rand.
  std::minstd_rand odd(9);
  kestrel::uniform_int_distribution<std::uint32_t> words(0, UINT32_MAX);
  int ones[32] = {};
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t w = words(odd);
    for (int bit = 0; bit < 32; ++bit) ones[bit] += w >> bit & 1;
  }
  // The share of ones has a standard deviation of about 0.0016 over 100000 words, so 0.01 leaves
  // some six of them.
  for (int bit = 0; bit < 32; ++bit) EXPECT_NEAR(ones[bit] / 100000.0, 0.5, 0.01) << "bit " << bit;
}

// The stream's bounded fills (from a kestrel engine) and the path for other
// generators (here std::mt19937 over the same words) are two makings of
// the same values.
template <class IntType>
void expect_same_from_both_paths(IntType a, IntType b) {
  SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
  kestrel::uniform_int_distribution<IntType> d(a, b);
  std::mt19937 words(77);
  kestrel::mt19937_engine same_words(77);
  std::vector<IntType> generic(3000), streamed(3000);
  d.fill(words, generic.data(), generic.size());
  d.fill(same_words, streamed.data(), streamed.size());
  EXPECT_EQ(generic, streamed);
  // Equal values are not enough: both paths must also have used the same number of words, or
  // whatever is drawn after the fill would differ.
  EXPECT_EQ(words(), same_words());
}

TEST(WrapperRanges, UniformIntegersFromTheStreamAndFromOtherGeneratorsAgree) {
  expect_same_from_both_paths<int>(1, 6);
  expect_same_from_both_paths<short>(-300, 300);
  expect_same_from_both_paths<unsigned>(0, UINT32_MAX);
  expect_same_from_both_paths<long long>(-5, 1000000007);
  // 2^32 + 1 values, one more than a single 32-bit word can tell apart.
  expect_same_from_both_paths<long long>(0, 1ll << 32);
  expect_same_from_both_paths<long long>(INT64_MIN, INT64_MAX);
  // 3 x 2^62 + 1 where long has 64 bits, 3 x 2^30 + 1 where it has 32 (Windows).
  expect_same_from_both_paths<unsigned long>(
      3, (3ul << (std::numeric_limits<unsigned long>::digits - 2)) + 1);
}

// [a, b): the largest u below 1 gives the largest value below b, also
// where a + (b - a) u rounds to b; the smallest gives a.
TEST(WrapperRanges, UniformRealsStayBelowB) {
  highest_words high;
  lowest_words low;
  // The largest float u is 1 - 2^-24, and 1 + u lies halfway between the last float below 2 and 2
  // itself, so it rounds to 2, which is outside [a, b). The result has to be brought back to the
  // neighbour below. The double case does the same with 2^-53.
  EXPECT_EQ(kestrel::uniform_real_distribution<float>(1, 2)(high), std::nextafter(2.0f, 1.0f));
  EXPECT_EQ(kestrel::uniform_real_distribution<double>(1, 2)(high), std::nextafter(2.0, 1.0));
  EXPECT_EQ(kestrel::uniform_real_distribution<double>(0, 1)(high), 1 - 0x1p-53);
  EXPECT_EQ(kestrel::uniform_real_distribution<float>(0, 1)(high), 1 - 0x1p-24f);
  EXPECT_EQ(kestrel::uniform_real_distribution<double>(-3, 5)(low), -3.0);
}

// numpy's doubles and floats of [0, 1) over the same mt19937 words: from
// /usr/bin/python3 with numpy 1.24,
//   RandomState(5489).random_sample(1000)      (std::mt19937(5489)'s state)
//   bg = MT19937(); bg._legacy_seeding(5489); Generator(bg).random(1000, dtype=float32)
TEST(WrapperRanges, UniformRealsAreNumpysOverMt19937) {
  // A double takes two words and a float one, so the third float opens with the same digits as the
  // second double: both start from the third word.
  const double doubles[] = {0x1.a1237688aba7bp-1, 0x1.cfc3f5f570c7dp-1, 0x1.0411a9f807b7cp-3};
  const float floats[] = {0x1.a12376p-1f, 0x1.1574fp-3f, 0x1.cfc3f4p-1f};
  // Doubles and floats get separate generators, since each fill moves its generator on.
  std::mt19937 g(5489), g_float(5489);
  kestrel::mt19937_engine k(5489), k_float(5489);
  kestrel::uniform_real_distribution<double> unit;
  kestrel::uniform_real_distribution<float> unit_float;
  std::vector<double> from_std(1000), from_kestrel(1000);
  std::vector<float> floats_std(1000), floats_kestrel(1000);
  unit.fill(g, from_std.data(), 1000);
  unit.fill(k, from_kestrel.data(), 1000);
  unit_float.fill(g_float, floats_std.data(), 1000);
  unit_float.fill(k_float, floats_kestrel.data(), 1000);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(from_std[i], doubles[i]);
    EXPECT_EQ(floats_std[i], floats[i]);
  }
  // The last of the thousand is pinned too, so a slip in the number of words used anywhere before
  // it would show.
  EXPECT_EQ(from_std[999], 0x1.bbc6a47ad8cd7p-1);
  EXPECT_EQ(floats_std[999], 0x1.3fb93cp-2f);
  // The listed constants vouch for the std generator's results, and comparing whole vectors
  // carries that over to the kestrel engine's path.
  EXPECT_EQ(from_kestrel, from_std);
  EXPECT_EQ(floats_kestrel, floats_std);
}

// What each refusal says: the parameter and the value.
TEST(WrapperRefusals, EachNamesTheParameterAndItsValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The attempt is stored as a function so that the throwing constructor or call runs inside the
  // try block below, not while the table is built.
  struct refusal {
    std::function<void()> attempt;
    const char *message;
  };
  // Messages are compared in full, so the printed values matter: the float 0.1f must appear as
  // 0.1, and 2^40 as 1099511627776. In the case of -1e308 and 1e308 both bounds are finite, but
  // their difference, 2e308, is beyond the largest double.
  const refusal refusals[] = {
      {[] { kestrel::normal_distribution<double>(0, -1); },
       "kestrel::normal_distribution: sigma must be finite and > 0, got -1"},
      {[] { kestrel::normal_distribution<float>(0, 0); },
       "kestrel::normal_distribution: sigma must be finite and > 0, got 0"},
      {[=] { kestrel::normal_distribution<double>(0, nan); },
       "kestrel::normal_distribution: sigma must be finite and > 0, got nan"},
      {[=] { kestrel::normal_distribution<double>(inf, 1); },
       "kestrel::normal_distribution: mean must be finite, got inf"},
      {[] { kestrel::normal_distribution<double>::param_type(1, -0.5); },
       "kestrel::normal_distribution: sigma must be finite and > 0, got -0.5"},
      {[] { kestrel::uniform_real_distribution<double>(1, 1); },
       "kestrel::uniform_real_distribution: b must be > a, got a = 1, b = 1"},
      {[] { kestrel::uniform_real_distribution<float>(2.5f, 0.1f); },
       "kestrel::uniform_real_distribution: b must be > a, got a = 2.5, b = 0.1"},
      {[=] { kestrel::uniform_real_distribution<double>(-inf, 0); },
       "kestrel::uniform_real_distribution: a must be finite, got -inf"},
      {[=] { kestrel::uniform_real_distribution<double>(0, nan); },
       "kestrel::uniform_real_distribution: b must be finite, got nan"},
      {[] { kestrel::uniform_real_distribution<double>(-1e308, 1e308); },
       "kestrel::uniform_real_distribution: b - a must be finite, got a = -1e+308, b = 1e+308"},
      {[] { kestrel::uniform_int_distribution<int>(5, 4); },
       "kestrel::uniform_int_distribution: b must be >= a, got a = 5, b = 4"},
      {[] { kestrel::uniform_int_distribution<unsigned long long>(1, 0); },
       "kestrel::uniform_int_distribution: b must be >= a, got a = 1, b = 0"},
      {[] { kestrel::engine(kestrel::rand, std::uint64_t(1) << 40); },
       "kestrel::engine: seed must be below 2^32 for rand, got 1099511627776"},
      {[] { kestrel::engine(kestrel::mt19937, {1, std::uint64_t(1) << 32}); },
       "kestrel::engine: seeds[1] must be below 2^32 for mt19937, got 4294967296"},
      {[] { kestrel::mt19937_engine(1, kestrel::variant(9)); },
       "kestrel::engine: variant must be automatic, sse2, archavx2 or archavx512, got 9"},
      {[] { kestrel::engine(kestrel::mcg59, 1).leapfrog(-1, 2); },
       "kestrel::engine::leapfrog: offset must be >= 0, got -1"},
      {[] { kestrel::engine(kestrel::mcg59, 1).leapfrog(0, 0); },
       "kestrel::engine::leapfrog: stride must be >= 1, got 0"},
  };
  for (const refusal &r : refusals) {
    try {
      r.attempt();
      // This failure does not end the test, so the remaining refusals are still tried.
      ADD_FAILURE() << "not refused: " << r.message;
    } catch (const std::invalid_argument &e) {
      // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
      // addresses.
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

}  // namespace
