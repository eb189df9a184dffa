// SPDX-License-Identifier: Apache-2.0
// kestrel.hpp with the standard library's algorithms and distributions,
// compiled by g++ and by clang++.
#include <kestrel.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <system_error>
#include <thread>
#include <random>
#include <sstream>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {



// Holds kestrel's C++ engines and distributions to exact references: the standard library's
// engines, the C stream functions, and a second kestrel engine built from the same seed. The usual
// scheme drives two equally seeded engines along different routes (calls, bulk fills, threads,
// jumps, saved text) and compares the values, then often draws once more from both to show that
// they stopped at the same place. An engine advances with every draw, so the order of draws within
// a test is part of what it checks. check_twin packs this scheme for a distribution and the C fill
// of the same parameters. Where values come from a standard generator, the checks turn to ranges,
// constants, means and deviations.
TEST(Wrapper, EnginesWorkWithTheStandardAlgorithmsAndDistributions) {
  kestrel::engine eng(kestrel::mt19937, 5489);
  static_assert(std::is_same_v<decltype(eng), kestrel::engine<kestrel::mt19937_kind>>);
  static_assert(decltype(eng)::min() == 0 && decltype(eng)::max() == 0xFFFFFFFFu);
  EXPECT_EQ(eng(), 3382763572u);  // numpy RandomState([5489])

  std::vector<int> v(1000);
  std::iota(v.begin(), v.end(), 0);
  std::shuffle(v.begin(), v.end(), eng);
  EXPECT_FALSE(std::is_sorted(v.begin(), v.end()));
  std::sort(v.begin(), v.end());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(v[i], i);

  std::uniform_int_distribution<int> die(1, 6);
  std::normal_distribution<double> normal(0.0, 1.0);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    const int face = die(eng);
    ASSERT_TRUE(face >= 1 && face <= 6);
    sum += normal(eng);
  }
  EXPECT_LT(std::abs(sum / 10000), 0.05);
  std::vector<uint32_t> words(100);
  std::generate(words.begin(), words.end(), std::ref(eng));
}

TEST(Wrapper, KindsCarryTheRangesOfTheirStandardTwins) {
  // The names cross over: kestrel::rand is the twin of std::minstd_rand, while kestrel::rand0,
  // used further down, is the twin of std::minstd_rand0.
  kestrel::engine minstd(kestrel::rand, 1);
  static_assert(decltype(minstd)::min() == std::minstd_rand::min() &&
                decltype(minstd)::max() == std::minstd_rand::max());
  std::minstd_rand twin(1);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(minstd(), twin());
  kestrel::engine wide(kestrel::mcg59, 1);
  // The kind decides the result type: mcg59 values need 64 bits, so a caller that stores them in
  // uint32_t would cut them.
  static_assert(std::is_same_v<decltype(wide)::result_type, uint64_t>);
  // With seed 1 the first value drawn is 1 itself.
  EXPECT_EQ(wide(), 1u);
}

// operator(), fill and discard of one engine are one sequence in order.
TEST(Wrapper, OperatorCallFillAndDiscardInterleaveAsOneSequence) {
  // The variant picks an implementation, not a sequence: both passes must match the same standard
  // engine.
  for (kestrel::variant v : {kestrel::variant::automatic, kestrel::variant::sse2}) {
    kestrel::engine eng(kestrel::rand0, 2026, v);
    std::minstd_rand0 twin(2026);
    std::vector<uint32_t> block;
    // Forty steps run each of the four cases ten times. The lengths grow with step, so the
    // switches between calls, fills and discards fall at many different offsets into whatever the
    // engine has read ahead.
    for (size_t step = 0; step < 40; ++step) {
      switch (step % 4) {
        case 0:
          // Step 0 makes 1 call, step 4 makes 29 and step 36 makes 253.
          for (size_t i = 0; i < step * 7 + 1; ++i) ASSERT_EQ(eng(), twin());
          break;
        case 1:
          // Step 1 fills 40 values and step 37 fills 1372, so both short and long fills follow a
          // skip of one value.
          block.assign(step * 37 + 3, 0);
          eng.fill(block.data(), block.size());
          for (uint32_t x : block) ASSERT_EQ(x, twin());
          break;
        case 2:
          // Both engines have to skip the same count, 202 at step 2 and 3838 at step 38; one value
          // of difference would fail the comparisons of the following steps.
          eng.discard(step * 101);
          twin.discard(step * 101);
          break;
        default:
          eng.discard(1);
          twin.discard(1);
      }
    }
  }
}

TEST(Wrapper, DistributionCallsAndFillsAreOneSequenceOfTheirValues) {
  // Equal seeds: b supplies the reference in one fill of 3000, a supplies the same 3000 as 10
  // calls and a fill of 2990.
  kestrel::engine a(kestrel::mt19937, 9), b(kestrel::mt19937, 9);
  kestrel::normal_distribution<double> normal(2.0, 3.0);
  std::vector<double> expected(3000), got;
  // The reference fill runs before the first call on a, so nothing drawn for a can get into it.
  normal.fill(b, expected.data(), expected.size());
  for (int i = 0; i < 10; ++i) got.push_back(normal(a));
  std::vector<double> rest(2990);
  // This fill has to go on with the eleventh value even if the ten calls made the distribution
  // draw a larger batch; dropping the rest of a batch would shift all that follows.
  normal.fill(a, rest.data(), rest.size());
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);

  // The same with a stream that the C interface fills directly.
  kestrel_stream plain = kestrel_stream_new(KESTREL_ENGINE_MT19937, 9, KESTREL_VARIANT_AUTO);
  std::vector<double> c(3000);
  ASSERT_EQ(kestrel_stream_fill_normal_double(plain, 2.0, 3.0, c.size(), c.data()), STATUS_OK);
  EXPECT_EQ(c, expected);
  kestrel_stream_delete(plain);
}

TEST(Wrapper, DistributionsStayInRange) {
  kestrel::engine eng(kestrel::mcg59, 12345);
  // Both ends count, so 1 and 7 are legal faces.
  kestrel::uniform_int_distribution dice(1, 7);
  kestrel::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 5000; ++i) {
    const int32_t d = dice(eng);
    ASSERT_TRUE(d >= 1 && d <= 7);
    const float u = unit(eng);
    // 1.0f itself is accepted, so the test makes no claim that the float range is half-open.
    ASSERT_TRUE(u >= 0.0f && u <= 1.0f);
  }
}

TEST(Wrapper, BadParametersThrowAsTheStandardLibraryWould) {
  EXPECT_THROW(kestrel::normal_distribution<double>(0.0, -1.0), std::invalid_argument);
  // A deviation of zero is refused just like a negative one.
  EXPECT_THROW(kestrel::normal_distribution<float>(0.0f, 0.0f), std::invalid_argument);
  EXPECT_THROW(kestrel::uniform_real_distribution<double>(1.0, 1.0), std::invalid_argument);
  EXPECT_THROW(kestrel::uniform_int_distribution(5, 4), std::invalid_argument);
  // The seed 2^40 is refused with an exception for this kind rather than reduced without notice.
  EXPECT_THROW(kestrel::engine(kestrel::rand, uint64_t(1) << 40), std::invalid_argument);
  // An engine kind without leapfrog reports runtime_error, which sets it apart from bad arguments
  // (invalid_argument) and from a call at the wrong time (logic_error).
  EXPECT_THROW(kestrel::engine(kestrel::mt19937, 1).leapfrog(0, 2), std::runtime_error);
  kestrel::engine eng(kestrel::rand, 1);
  EXPECT_THROW(eng.leapfrog(-1, 2), std::invalid_argument);
  // Moves the engine off its start, which is what makes the next leapfrog, with arguments that are
  // valid in themselves, fail.
  eng();
  // std::invalid_argument derives from std::logic_error and EXPECT_THROW accepts derived types, so
  // this line would pass with either of them.
  EXPECT_THROW(eng.leapfrog(0, 2), std::logic_error);
  // The parameter checks leave the thread's status word alone.
  kestrel_stream_set_status(STATUS_OK);
  kestrel::normal_distribution<double> fine(0.0, 1.0);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_OK);
}

TEST(Wrapper, CopiesAndMovesKeepTheirPlaceInTheSequence) {
  kestrel::engine eng(kestrel::mcg31m1, 777);
  // Five draws put the engine inside its sequence, so the copy must carry the position and not
  // just the seed.
  for (int i = 0; i < 5; ++i) eng();
  auto copy = eng;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(copy(), eng());
  // After the loop copy and eng stand at the same place, so the moved engine owes the same next
  // value as eng.
  auto moved = std::move(copy);
  const auto next = eng();
  EXPECT_EQ(moved(), next);
}

}  // namespace

namespace {

// A fill from many threads is the fill from one, value for value, and
// leaves the engine where that fill does, for any length and thread count.
TEST(Wrapper, ParallelFillsEqualTheSerialFill) {
  kestrel::normal_distribution<double> normal(1.0, 2.0);
  kestrel::uniform_int_distribution dice(0, 6);
  // The lengths include none at all, fewer values than threads (3 values for 8 threads) and counts
  // that do not divide evenly: 2^20 + 3 leaves a remainder of 1 for 2 and for 3 threads and of 3
  // for 8.
  for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(7), size_t(100), size_t(1001),
                   (size_t(1) << 20) + 3}) {
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(n) + " values, " + std::to_string(threads) + " threads");
      // Fresh engines for each combination, so that a failure in one does not carry its wrong
      // position into the next.
      kestrel::engine serial(kestrel::mcg59, 2027), parallel(kestrel::mcg59, 2027);
      // The extra element takes the value drawn after the fill. It stays outside the first n, so a
      // parallel fill that left the engine too far on or too far back shows up in the last
      // element.
      std::vector<double> expected(n + 1), got(n + 1);
      normal.fill(serial, expected.data(), n);
      normal.parallel_fill(parallel, got.data(), n, threads);
      normal.fill(serial, expected.data() + n, 1);  // where each engine was left
      normal.fill(parallel, got.data() + n, 1);
      EXPECT_EQ(got, expected);

      kestrel::engine frog(kestrel::rand, 5), frog_serial(kestrel::rand, 5);
      // leapfrog has to come before the first draw, and both engines need the same arguments to be
      // on the same subsequence.
      frog.leapfrog(1, 3);
      frog_serial.leapfrog(1, 3);
      // For n = 0 these vectors are empty and data() may be null, so both fills have to cope with
      // a null pointer and a zero length.
      std::vector<int32_t> a(n), b(n);
      dice.fill(frog_serial, a.data(), n);
      dice.parallel_fill(frog, b.data(), n, threads);  // skips by drawing
      EXPECT_EQ(a, b);
    }
  }
  // mt19937's parts are reached by drawing (short) or jumping (long skips).
  kestrel::engine twister(kestrel::mt19937, 9), twister_serial(kestrel::mt19937, 9);
  // 100003 values over 5 threads leave a remainder of 3, so the parts cannot all have the same
  // length.
  std::vector<float> parallel_values(100003), serial_values(100003);
  kestrel::uniform_real_distribution<float> unit;
  unit.parallel_fill(twister, parallel_values.data(), parallel_values.size(), 5);
  unit.fill(twister_serial, serial_values.data(), serial_values.size());
  EXPECT_EQ(parallel_values, serial_values);
  // Compares raw engine words, which also catches a stop in the middle of the words belonging to
  // one value.
  EXPECT_EQ(twister(), twister_serial());
  // Doubles of [0, 1) take two mt19937 words each and one mcg59 value; the
  // 31-bit kinds' take a varying count (filled on one thread).
  kestrel::uniform_real_distribution<double> unit_double(-1, 1);
  // Takes the engines by value, so each call hands in two temporaries that must be built with the
  // same kind and seed. The 300001 values leave a remainder of 1 for the 3 threads.
  auto expect_serial_values = [&unit_double](auto parallel, auto serial) {
    std::vector<double> p(300001), q(300001);
    unit_double.parallel_fill(parallel, p.data(), p.size(), 3);
    unit_double.fill(serial, q.data(), q.size());
    EXPECT_EQ(p, q);
    EXPECT_EQ(parallel(), serial());
  };
  expect_serial_values(kestrel::engine(kestrel::mt19937, 4), kestrel::engine(kestrel::mt19937, 4));
  expect_serial_values(kestrel::engine(kestrel::mcg59, 4), kestrel::engine(kestrel::mcg59, 4));
  expect_serial_values(kestrel::engine(kestrel::mcg31m1, 4), kestrel::engine(kestrel::mcg31m1, 4));

  // The batch of operator() comes first.
  kestrel::engine a(kestrel::rand0, 1), b(kestrel::rand0, 1);
  std::vector<double> expected(5000), got(5000);
  normal.fill(b, expected.data(), expected.size());
  // A distribution object of its own, so that the values batched by its call cannot mix with those
  // of normal, which made the reference.
  kestrel::normal_distribution<double> batched(1.0, 2.0);
  got[0] = batched(a);
  // The call used up one value, so the fill must supply the second to the 5000th. Were the values
  // already batched skipped or drawn again, got would be shifted against expected.
  batched.parallel_fill(a, got.data() + 1, got.size() - 1, 4);
  EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

#if defined(__linux__)
// In a child process that may have `threads` more threads (RLIMIT_NPROC,
// as a user other than root, whom the limit does not bind): parallel_fill
// draws the parts of threads it cannot start on the calling thread, so it
// gives the serial fill's values and leaves the engine where that does.
void fill_with_at_most(rlim_t threads) {
  // The exit codes tell the outcomes apart: 0 for success, 1 for wrong values or a wrong engine
  // position, 2 for a limit that did not hold, 3 for a failed setuid and 4 for a failed setrlimit.
  // _exit ends the child at once, without running destructors or exit handlers.
  kestrel::normal_distribution<double> normal(1.0, 2.0);
  kestrel::engine serial(kestrel::mt19937, 3), parallel(kestrel::mt19937, 3);
  std::vector<double> expected(100001), got(100001);
  // The reference is made before the user and the limit change, so it does not depend on either.
  normal.fill(serial, expected.data(), expected.size());
  // Must come before setrlimit has its use: as root the child would not be bound by the limit. Any
  // other user stays as is.
  if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
  // Linux counts the processes and threads of the whole user id against this limit, so others
  // running under the same user use up the allowance too. That makes `threads` an upper bound, not
  // a promise.
  const rlimit limit{threads + 1, threads + 1};  // the process counts itself
  if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(4);
  // The probe makes sense just for 0: with an allowance of 1 a thread may start rightly, so its
  // success would say nothing.
  if (threads == 0) {
    try {
      std::thread([] {}).join();
      _exit(2);  // the limit did not hold: nothing would be tested
    } catch (const std::system_error &) {
    }
  }
  // Asks for 4 threads, more than either allowance of 0 or 1 lets it start, so some parts must
  // fall back to the calling thread.
  normal.parallel_fill(parallel, got.data(), got.size(), 4);
  // The engines are drawn from and compared after the values match, which checks the position the
  // parallel fill left behind.
  _exit(got == expected && parallel() == serial() ? 0 : 1);
}

// googletest runs suites whose names end in DeathTest before the others, so the child is forked
// before other tests of this program have started threads.
TEST(WrapperDeathTest, ParallelFillWithThreadsRefusedGivesTheSerialValues) {
  for (rlim_t threads : {0, 1}) {
    SCOPED_TRACE(std::to_string(threads) + " threads to be had");
    // EXPECT_EXIT runs the function in a child process. The change of user and the lowered limit
    // cannot be taken back there, and this way they die with the child instead of crippling the
    // later tests.
    EXPECT_EXIT(fill_with_at_most(threads), testing::ExitedWithCode(0), "");
  }
}
#endif

}  // namespace

namespace {

TEST(Wrapper, StatesWrittenAndReadContinueExactlyInAnyVariant) {
  kestrel::engine source(kestrel::mt19937, 42);
  for (int i = 0; i < 1000; ++i) source();  // part of a buffer read ahead
  std::stringstream text;
  text << source;
  // Seed and variant differ from the source on purpose: the values can agree only if reading
  // replaced the whole state, and the text must not depend on the variant that wrote it.
  kestrel::engine target(kestrel::mt19937, 1, kestrel::variant::sse2);
  ASSERT_TRUE(text >> target);
  // mt19937 renews its state every 624 words, so 3000 draws cross several renewals and would
  // expose a wrong word anywhere in the state.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(target(), source());

  kestrel::engine before(kestrel::rand, 5), after(kestrel::rand, 5);
  std::stringstream damaged("kestrel-engine 00zz 0");
  EXPECT_FALSE(damaged >> after);
  // A refused read must leave the engine as it was. Both engines draw once here and once more
  // below, so they stay in step for the second check.
  EXPECT_EQ(after(), before());
  std::stringstream other_kind;
  other_kind << kestrel::engine(kestrel::rand0, 5);
  // The text is well formed but comes from another kind, so the kind has to be checked and not
  // just the syntax.
  EXPECT_FALSE(other_kind >> after);
  EXPECT_EQ(after(), before());
}

TEST(Wrapper, SpawnedEnginesAndJumps) {
  kestrel::engine parent(kestrel::mcg59, 77);
  // Three children spaced 1000 values apart: child 0 starts at value 1000 of the parent's
  // sequence, child 1 at 2000 and child 2 at 3000, counting from 0. The reference therefore needs
  // more than 3000 values.
  std::vector<kestrel::engine<kestrel::mcg59_kind>> children = parent.spawn(3, 1000);
  kestrel::engine reference(kestrel::mcg59, 77);
  std::vector<uint64_t> all(4000);
  reference.fill(all.data(), all.size());
  for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i](), all[(i + 1) * 1000]);
  // A spacing that is too large for the kind is refused even for a single child.
  EXPECT_THROW(parent.spawn(1, uint64_t(1) << 58), std::invalid_argument);

  kestrel::engine twister(kestrel::mt19937, 1), jumped(kestrel::mt19937, 1);
  jumped.jump(2);
  auto spawned = twister.spawn(2);
  // Without a spacing, children of mt19937 are whole jumps apart: the first is one jump on and the
  // second two, hence the comparison of spawned[1] with jump(2).
  for (int i = 0; i < 100; ++i) ASSERT_EQ(spawned[1](), jumped());
  // One draw is enough to forbid a jump for this kind, as it is for leapfrog.
  twister();
  EXPECT_THROW(twister.jump(), std::logic_error);
}

// philox4x32_10: the tag's seed is the key, seed(value) and seed(sequence)
// start at counter 0 of that key (the sequence's first two words, low half
// first), a jump is the next stream id.
TEST(Wrapper, PhiloxSeedsAreKeysAndJumpsStreamIds) {
  // Takes over the stream and deletes it, so every call needs a newly made one. EXPECT is used
  // because ASSERT returns without a value, which does not compile in a lambda that returns a
  // vector.
  auto words_of = [](kestrel_stream s, size_t n) {
    std::vector<uint32_t> words(n);
    EXPECT_EQ(kestrel_stream_fill_u32(s, n, words.data()), STATUS_OK);
    kestrel_stream_delete(s);
    return words;
  };
  // Takes the engine by reference, so the caller's engine moves on; that lets the reseeding below
  // start from an engine already in use.
  auto draws_of = [](kestrel::engine<kestrel::philox4x32_10_kind> &eng, size_t n) {
    std::vector<uint32_t> words(n);
    for (uint32_t &w : words) w = eng();
    return words;
  };
  const uint64_t key = 0xFEEDFACE12345678u;
  kestrel::engine eng(kestrel::philox4x32_10, key);
  EXPECT_EQ(draws_of(eng, 600), words_of(kestrel_stream_new_philox(key, 0, KESTREL_VARIANT_AUTO), 600));
  // Comes after 600 draws, so seeding has to set the counter back to 0 and drop words that were
  // read ahead, not just change the key.
  eng.seed(77u);
  EXPECT_EQ(draws_of(eng, 50), words_of(kestrel_stream_new_philox(77, 0, KESTREL_VARIANT_AUTO), 50));
  std::seed_seq sequence{1, 2, 3};
  std::uint32_t pair[2];
  sequence.generate(pair, pair + 2);
  // A seed_seq gives the same words for the same inputs, so this second one hands the engine the
  // pair that was generated above.
  std::seed_seq again{1, 2, 3};
  eng.seed(again);
  // The first word is the low half: a pair of 1 and 2 would give the key 0x0000000200000001. The
  // cast must come before the shift, since shifting a 32-bit value by 32 is undefined.
  const uint64_t sequence_key = uint64_t(pair[1]) << 32 | pair[0];
  EXPECT_EQ(draws_of(eng, 50),
            words_of(kestrel_stream_new_philox(sequence_key, 0, KESTREL_VARIANT_AUTO), 50));
  kestrel::engine jumped(kestrel::philox4x32_10, key);
  // Starts from stream id 0, so three jumps lead to the stream made with id 3 and the same key.
  jumped.jump(3);
  EXPECT_EQ(draws_of(jumped, 40), words_of(kestrel_stream_new_philox(key, 3, KESTREL_VARIANT_AUTO), 40));
}

}  // namespace

namespace {

// A twin's values from a kestrel engine: one sequence for calls and fills,
// equal to the stream fill of the same parameters; from std::mt19937, its
// values lie in [min(), max()].
template <class Distribution, class Fill>
void check_twin(Distribution distribution, Fill fill) {
  using T = typename Distribution::result_type;
  kestrel::engine a(kestrel::mcg59, 77), b(kestrel::mcg59, 77);
  std::vector<T> expected(700), got;
  distribution.fill(b, expected.data(), expected.size());
  // Five calls and the fill of 695 below make up the 700 values of the reference; the fill must
  // continue exactly where the calls ended.
  for (int i = 0; i < 5; ++i) got.push_back(distribution(a));
  std::vector<T> rest(695);
  distribution.fill(a, rest.data(), rest.size());
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
  kestrel_stream plain = kestrel_stream_new(KESTREL_ENGINE_MCG59, 77, KESTREL_VARIANT_AUTO);
  std::vector<T> direct(700);
  // `fill` has to return the C status and must use the parameters of `distribution`; nothing but
  // the comparison below ties the two together.
  ASSERT_EQ(fill(plain, direct.size(), direct.data()), STATUS_OK);
  EXPECT_EQ(direct, expected);
  kestrel_stream_delete(plain);
  std::mt19937 other(5);
  for (int i = 0; i < 100; ++i) {
    // These values have no reference sequence, so just the range is checked.
    const T x = distribution(other);
    EXPECT_TRUE(x >= distribution.min() && x <= distribution.max());
  }
}

}  // namespace

TEST(Wrapper, TwinsOfStdDistributionsAreTheStreamFillsOfTheirParameters) {
  check_twin(kestrel::gamma_distribution<double>(0.7, 2.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_gamma_double(s, 0.7, 2.0, n, o);
             });
  check_twin(kestrel::lognormal_distribution<float>(1.0f, 0.5f),
             [](kestrel_stream s, size_t n, float *o) {
               return kestrel_stream_fill_lognormal_float(s, 1.0f, 0.5f, n, o);
             });
  check_twin(kestrel::cauchy_distribution<double>(-1.0, 3.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_cauchy_double(s, -1.0, 3.0, n, o);
             });
  check_twin(kestrel::extreme_value_distribution<double>(),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_gumbel_double(s, 0.0, 1.0, n, o);
             });
  check_twin(kestrel::weibull_distribution<double>(1.5, 2.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_weibull_double(s, 1.5, 2.0, n, o);
             });
  // The class takes the rate as std does, the C function the scale: lambda = 4 becomes 1 / 4 =
  // 0.25.
  check_twin(kestrel::exponential_distribution<double>(4.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_exponential_double(s, 0.25, n, o);
             });
  check_twin(kestrel::poisson_distribution<int32_t>(3.5),
             [](kestrel_stream s, size_t n, int32_t *o) {
               return kestrel_stream_fill_poisson_int32(s, 3.5, n, o);
             });
  check_twin(kestrel::poisson_distribution<long long>(300.0),
             [](kestrel_stream s, size_t n, long long *o) {
               // The C function writes int32_t, so a wider result type needs a buffer that is then
               // copied element by element; casting the pointer would pack two counts into one
               // value.
               std::vector<int32_t> counts(n);
               const int status = kestrel_stream_fill_poisson_int32(s, 300.0, n, counts.data());
               std::copy(counts.begin(), counts.end(), o);
               return status;
             });
  check_twin(kestrel::binomial_distribution<int32_t>(1000, 0.3),
             [](kestrel_stream s, size_t n, int32_t *o) {
               return kestrel_stream_fill_binomial_int32(s, 1000, 0.3, n, o);
             });
  check_twin(kestrel::chi_squared_distribution<double>(3.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_chi_square_double(s, 3.0, n, o);
             });
  check_twin(kestrel::student_t_distribution<float>(2.5f),
             [](kestrel_stream s, size_t n, float *o) {
               return kestrel_stream_fill_student_t_float(s, 2.5f, n, o);
             });
  check_twin(kestrel::fisher_f_distribution<double>(4.0, 9.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_fisher_f_double(s, 4.0, 9.0, n, o);
             });
  check_twin(kestrel::laplace_distribution<double>(1.0, 2.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_laplace_double(s, 1.0, 2.0, n, o);
             });
  check_twin(kestrel::logistic_distribution<float>(),
             [](kestrel_stream s, size_t n, float *o) {
               return kestrel_stream_fill_logistic_float(s, 0.0f, 1.0f, n, o);
             });
  check_twin(kestrel::rayleigh_distribution<double>(0.5),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_rayleigh_double(s, 0.5, n, o);
             });
  check_twin(kestrel::pareto_distribution<double>(3.0, 2.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_pareto_double(s, 3.0, 2.0, n, o);
             });
  check_twin(kestrel::beta_distribution<double>(0.5, 3.0),
             [](kestrel_stream s, size_t n, double *o) {
               return kestrel_stream_fill_beta_double(s, 0.5, 3.0, n, o);
             });
  check_twin(kestrel::geometric_distribution<int32_t>(0.05),
             [](kestrel_stream s, size_t n, int32_t *o) {
               return kestrel_stream_fill_geometric_int32(s, 0.05, n, o);
             });
  check_twin(kestrel::geometric_distribution<unsigned long>(0.001),
             [](kestrel_stream s, size_t n, unsigned long *o) {
               std::vector<int32_t> counts(n);
               const int status = kestrel_stream_fill_geometric_int32(s, 0.001, n, counts.data());
               std::copy(counts.begin(), counts.end(), o);
               return status;
             });
  check_twin(kestrel::negative_binomial_distribution<int32_t>(3, 0.2),
             [](kestrel_stream s, size_t n, int32_t *o) {
               return kestrel_stream_fill_negative_binomial_int32(s, 3, 0.2, n, o);
             });
  check_twin(kestrel::hypergeometric_distribution<long>(500, 300, 600),
             [](kestrel_stream s, size_t n, long *o) {
               std::vector<int32_t> counts(n);
               const int status =
                   kestrel_stream_fill_hypergeometric_int32(s, 500, 300, 600, n, counts.data());
               std::copy(counts.begin(), counts.end(), o);
               return status;
             });
  // Raw weights with the sum 7.501, one of them zero: the C fill gets them unscaled and must still
  // pick the same indices as the class.
  const std::vector<double> weights = {1.0, 0.0, 2.5, 4.0, 1e-3};
  check_twin(kestrel::discrete_distribution<int32_t>(weights.begin(), weights.end()),
             [&](kestrel_stream s, size_t n, int32_t *o) {
               return kestrel_stream_fill_discrete_int32(s, weights.size(), weights.data(), n, o);
             });
  check_twin(kestrel::discrete_distribution<unsigned long long>({3.0, 1.0}),
             [](kestrel_stream s, size_t n, unsigned long long *o) {
               // The class is given 3 and 1, the C fill their shares 3 / 4 and 1 / 4. Both shares
               // are exact in binary, so scaling adds no rounding that could move a pick.
               const double w[] = {0.75, 0.25};
               std::vector<int32_t> picks(n);
               const int status = kestrel_stream_fill_discrete_int32(s, 2, w, n, picks.data());
               std::copy(picks.begin(), picks.end(), o);
               return status;
             });
  // Refusals name the parameter, as std's preconditions put them.
  const std::pair<std::function<void()>, const char *> refusals[] = {
      {[] { kestrel::chi_squared_distribution<double>(0.0); }, "n must be finite and > 0"},
      {[] { kestrel::student_t_distribution<float>(-1.0f); }, "n must be finite and > 0"},
      {[] { kestrel::fisher_f_distribution<double>(1.0, INFINITY); }, "n must be finite and > 0"},
      {[] { kestrel::fisher_f_distribution<double>(NAN, 1.0); }, "m must be finite and > 0"},
      {[] { kestrel::laplace_distribution<double>(INFINITY, 1.0); }, "a must be finite"},
      {[] { kestrel::logistic_distribution<double>(0.0, 0.0); }, "b must be finite and > 0"},
      {[] { kestrel::rayleigh_distribution<double>(-2.0); }, "sigma must be finite and > 0"},
      {[] { kestrel::pareto_distribution<double>(0.0, 1.0); }, "a must be finite and > 0"},
      {[] { kestrel::beta_distribution<double>(1.0, -0.0); }, "beta must be finite and > 0"},
      {[] { kestrel::gamma_distribution<double>(0.0, 1.0); }, "alpha must be finite and > 0"},
      {[] { kestrel::gamma_distribution<double>(1.0, -2.0); }, "beta must be finite and > 0"},
      {[] { kestrel::lognormal_distribution<double>(NAN, 1.0); }, "m must be finite"},
      {[] { kestrel::cauchy_distribution<float>(0.0f, 0.0f); }, "b must be finite and > 0"},
      {[] { kestrel::weibull_distribution<double>(INFINITY, 1.0); }, "a must be finite and > 0"},
      {[] { kestrel::exponential_distribution<double>(1e-320); }, "1 / lambda must be finite"},
      {[] { kestrel::poisson_distribution<int>(0.0); }, "mean must be > 0 and <= 1e9"},
      {[] { kestrel::poisson_distribution<int>(2e9); }, "mean must be > 0 and <= 1e9"},
      {[] { kestrel::binomial_distribution<int>(-1, 0.5); }, "t must be >= 0"},
      {[] { kestrel::binomial_distribution<int>(3, 1.5); }, "p must be in [0, 1]"},
      {[] { kestrel::bernoulli_distribution(-0.1); }, "p must be in [0, 1], got -0.1"},
      {[] { kestrel::bernoulli_distribution(NAN); }, "p must be in [0, 1]"},
      {[] { kestrel::geometric_distribution<int>(0.0); }, "p must be in [1e-7, 1], got 0"},
      {[] { kestrel::geometric_distribution<long>(1.5); }, "p must be in [1e-7, 1], got 1.5"},
      {[] { kestrel::negative_binomial_distribution<int>(0, 0.5); }, "k must be > 0, got 0"},
      {[] { kestrel::negative_binomial_distribution<int>(2, 0.0); },
       "p must be in [1e-7, 1], got 0"},
      {[] { kestrel::negative_binomial_distribution<long>(1000, 1e-6); },
       "the mean k (1 - p) / p must be <= 1e8"},
      {[] { kestrel::hypergeometric_distribution<int>(-1, 5, 2); }, "good must be >= 0, got -1"},
      {[] { kestrel::hypergeometric_distribution<int>(5, -2, 2); }, "bad must be >= 0, got -2"},
      {[] { kestrel::hypergeometric_distribution<long>(2000000000, 2000000000, 2); },
       "good + bad must be below 2^31"},
      {[] { kestrel::hypergeometric_distribution<int>(5, 5, 11); },
       "sample must be in [0, good + bad], got 11"},
      {[] { kestrel::discrete_distribution<int>({1.0, -2.0}); },
       "weights must be finite and >= 0, got w[1] = -2"},
      {[] { kestrel::discrete_distribution<int>({0.0, 0.0}); }, "weights must not all be 0"},
      {[] { kestrel::discrete_distribution<long>(3, 0.0, 1.0, [](double) { return NAN; }); },
       "got w[0] = nan"},
      {[] { kestrel::multinomial_distribution<int>(-1, {0.5, 0.5}); },
       "trials must be from 0 to 2^31 - 1, got -1"},
      {[] { kestrel::multinomial_distribution<long long>(1ll << 31, {1.0}); },
       "trials must be from 0 to 2^31 - 1, got 2147483648"},
      {[] { kestrel::multinomial_distribution<int>(3, {}); }, "at least one probability"},
      {[] { kestrel::multinomial_distribution<int>(3, {0.5, NAN}); },
       "probabilities must be in [0, 1], got p[1] = nan"},
      {[] { kestrel::multinomial_distribution<int>(3, {0.6, 0.6, 0.0}); },
       "the probabilities but the last must sum to at most 1 + 1e-12"},
  };
  // Some rows aim at arithmetic limits: 1 / 1e-320 overflows a double to infinity, 2000000000 +
  // 2000000000 does not fit in 31 bits, and 0.6 + 0.6 exceeds 1 before the last probability is
  // counted.
  for (const auto &[make, why] : refusals) {
    try {
      make();
      // Reached when the constructor returns normally, that is, when bad parameters were accepted.
      ADD_FAILURE() << why << ": not refused";
    } catch (const std::invalid_argument &e) {
      // Searches for the text within the message, so a row may give just the part that matters,
      // and the message may add the offending value.
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  }
}

// The values for other generators (kestrel's own method on std::mt19937's
// words) have the exact mean and standard deviation: the sample mean of
// 2 * 10^5 values within 5 standard errors, the sample deviation within 3 %.
TEST(Wrapper, ValuesForOtherGeneratorsHaveTheExactMeanAndDeviation) {
  struct Row {
    const char *name;
    std::function<double(std::mt19937 &)> draw;
    double mean, deviation;
  };
  const double pi = 3.14159265358979323846;
  auto beta_row = [](double a, double b) {
    // The root of the beta variance a b / ((a + b)^2 (a + b + 1)). For 0.5 and 3 that is 1.5 /
    // (12.25 * 4.5), about 0.0272, so the deviation is about 0.165.
    return std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1)));
  };
  kestrel::beta_distribution<double> small(0.5, 3.0), large(2.5, 4.0), tiny(0.05, 0.2);
  kestrel::laplace_distribution<double> laplace(1.0, 2.0);
  kestrel::logistic_distribution<float> logistic(-1.0f, 0.5f);
  kestrel::rayleigh_distribution<double> rayleigh(3.0);
  kestrel::pareto_distribution<double> pareto(5.0, 2.0);
  // The arguments are doubles so that the quotients are not cut to integers and the products
  // cannot overflow int.
  auto hypergeometric_row = [](double good, double bad, double sample) {
    const double total = good + bad;
    // For 10, 20 and 5: 5 * 10/30 * 20/30 * 25/29 is about 0.958, a deviation of about 0.979. The
    // last factor accounts for drawing without putting back.
    return std::sqrt(sample * good / total * bad / total * (total - sample) / (total - 1));
  };
  // Three shapes: a small sample, one that takes more than half of a middling population, and two
  // good items among a million with half of all drawn, where the mean is close to 1 and the
  // deviation about 0.71.
  kestrel::hypergeometric_distribution<int> few(10, 20, 5), many(400, 300, 500),
      rare(2, 1000000, 500000);
  // The lambdas hold the distributions above by reference, so those must outlive the table.
  const Row rows[] = {
      {"hypergeometric 10 20 5", [&](std::mt19937 &g) { return double(few(g)); }, 5.0 / 3,
       hypergeometric_row(10, 20, 5)},
      {"hypergeometric 400 300 500", [&](std::mt19937 &g) { return double(many(g)); },
       500.0 * 4 / 7, hypergeometric_row(400, 300, 500)},
      {"hypergeometric 2 10^6 500000", [&](std::mt19937 &g) { return double(rare(g)); },
       500000.0 * 2 / 1000002, hypergeometric_row(2, 1000000, 500000)},
      {"beta 0.5 3", [&](std::mt19937 &g) { return small(g); }, 0.5 / 3.5, beta_row(0.5, 3.0)},
      {"beta 2.5 4", [&](std::mt19937 &g) { return large(g); }, 2.5 / 6.5, beta_row(2.5, 4.0)},
      {"beta 0.05 0.2", [&](std::mt19937 &g) { return tiny(g); }, 0.05 / 0.25,
       beta_row(0.05, 0.2)},
      {"laplace 1 2", [&](std::mt19937 &g) { return laplace(g); }, 1.0, 2.0 * std::sqrt(2.0)},
      {"logistic -1 0.5", [&](std::mt19937 &g) { return double(logistic(g)); }, -1.0,
       0.5 * pi / std::sqrt(3.0)},
      {"rayleigh 3", [&](std::mt19937 &g) { return rayleigh(g); }, 3.0 * std::sqrt(pi / 2),
       3.0 * std::sqrt(2 - pi / 2)},
      {"pareto 5 2", [&](std::mt19937 &g) { return pareto(g); }, 2.0 * 5 / 4,
       2.0 / 4 * std::sqrt(5.0 / 3)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the same seed, so its result is repeatable and does not change when
    // rows are added or reordered.
    std::mt19937 g(12345);
    const int n = 200000;
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      const double x = row.draw(g);
      sum += x;
      squares += x * x;
    }
    // The deviation comes from the mean of the squares less the square of the mean, which needs no
    // stored values.
    const double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
    // For the laplace row the deviation is about 2.83, the standard error 2.83 / sqrt(200000),
    // about 0.0063, and so the tolerance about 0.032.
    EXPECT_NEAR(mean, row.mean, 5 * row.deviation / std::sqrt(double(n)));
    EXPECT_NEAR(deviation, row.deviation, 0.03 * row.deviation);
  }
}

// bool values (no std::vector<bool>::data): calls and fills give the stream
// fill's values; p 0 and 1 stay constants from any generator.
TEST(Wrapper, BernoulliTwinIsTheStreamFillOfItsProbability) {
  kestrel::bernoulli_distribution d(0.3);
  kestrel::engine a(kestrel::mt19937, 12), b(kestrel::mt19937, 12);
  constexpr size_t n = 600;
  std::unique_ptr<bool[]> filled(new bool[n]);
  d.fill(b, filled.get(), n);
  kestrel_stream plain = kestrel_stream_new(KESTREL_ENGINE_MT19937, 12, KESTREL_VARIANT_AUTO);
  std::vector<int32_t> direct(n);
  ASSERT_EQ(kestrel_stream_fill_bernoulli_int32(plain, 0.3, n, direct.data()), STATUS_OK);
  kestrel_stream_delete(plain);
  for (size_t i = 0; i < n; ++i) {
    // The C fill reports a success as the int32_t 1, which is turned into a bool for the
    // comparison.
    ASSERT_EQ(filled[i], direct[i] == 1) << i;
    ASSERT_EQ(d(a), filled[i]) << i;
  }
  std::mt19937 other(1);
  kestrel::bernoulli_distribution never(0.0), always(1.0);
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(never(other));
    EXPECT_TRUE(always(other));
    // The kestrel engine has already made 600 draws here; the constants must hold wherever it
    // stands.
    EXPECT_FALSE(never(a));
    EXPECT_TRUE(always(a));
  }
  // With p = 1 the first trial succeeds, so the number of failures before it is 0.
  kestrel::geometric_distribution<int> certain(1.0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(certain(other), 0);
}

// std's semantics: the probabilities are the weights over their sum, no
// weights make the one index 0, and the count form weighs the midpoints.
TEST(Wrapper, DiscreteTwinKeepsStdsProbabilities) {
  EXPECT_EQ(kestrel::discrete_distribution<int>({1.0, 3.0}).probabilities(),
            (std::vector<double>{0.25, 0.75}));
  kestrel::discrete_distribution<int> none;
  EXPECT_EQ(none.probabilities(), std::vector<double>{1.0});
  // The largest value is the last index, which is 0 when there is a single one.
  EXPECT_EQ(none.max(), 0);
  const std::vector<double> empty;
  EXPECT_EQ(kestrel::discrete_distribution<int>(empty.begin(), empty.end()).probabilities(),
            std::vector<double>{1.0});
  // Four steps of width 1 over [0, 4] have the midpoints 0.5, 1.5, 2.5 and 3.5 with the sum 8, so
  // the probabilities are 0.0625, 0.1875, 0.3125 and 0.4375.
  kestrel::discrete_distribution<int> ramp(4, 0.0, 4.0, [](double x) { return x; });
  std::discrete_distribution<int> std_ramp(4, 0.0, 4.0, [](double x) { return x; });
  const std::vector<double> ours = ramp.probabilities(), theirs = std_ramp.probabilities();
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-15);
  kestrel::engine eng(kestrel::mt19937, 3);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(none(eng), 0);
  // New parameters reach both paths: a kestrel engine's and std's.
  ramp.param(kestrel::discrete_parameters<int>({0.0, 0.0, 1.0}));
  std::mt19937 other(2);
  for (int i = 0; i < 100; ++i) {
    // All the weight now lies on index 2, so any other index would mean that this path still uses
    // the ramp's weights.
    EXPECT_EQ(ramp(eng), 2);
    EXPECT_EQ(ramp(other), 2);
  }
}

// Rows from a kestrel engine are the stream's multinomial fill, by calls
// and by fills alike (int32 in place, long long through staging); from
// other generators rows of the trials with the exact means; the parameters
// compare, print and read back.
TEST(Wrapper, MultinomialRowsAreTheStreamFillsRows) {
  // The second category has probability 0, so its count must be 0 in every row; the checks below
  // rely on that position.
  const std::vector<double> p = {0.1, 0.0, 0.5, 0.4};
  const size_t k = p.size(), calls = 300, filled = 200;
  kestrel_stream plain = kestrel_stream_new(KESTREL_ENGINE_MT19937, 12, KESTREL_VARIANT_AUTO);
  // Row by row, k counts to a row: (300 + 200) * 4 = 2000 values.
  std::vector<int32_t> direct((calls + filled) * k);
  ASSERT_EQ(kestrel_stream_fill_multinomial_int32(plain, 40, k, p.data(), calls + filled,
                                                  direct.data()),
            STATUS_OK);
  kestrel_stream_delete(plain);
  kestrel::multinomial_distribution<int32_t> d(40, p.begin(), p.end());
  kestrel::multinomial_distribution<long long> wide(40, {0.1, 0.0, 0.5, 0.4});
  kestrel::engine a(kestrel::mt19937, 12), b(kestrel::mt19937, 12);
  std::vector<int32_t> ours;
  std::vector<long long> theirs;
  for (size_t i = 0; i < calls; ++i) {
    const std::vector<int32_t> row = d(a);
    ours.insert(ours.end(), row.begin(), row.end());
    const std::vector<long long> wide_row = wide(b);
    theirs.insert(theirs.end(), wide_row.begin(), wide_row.end());
  }
  // resize keeps the 1200 counts gathered by the calls and makes room behind them for the 200 rows
  // still to be filled.
  ours.resize((calls + filled) * k);
  theirs.resize((calls + filled) * k);
  // The offset counts values and the last argument counts rows: writing starts at 300 * 4 = 1200
  // and covers 200 * 4 = 800 values.
  d.fill(a, ours.data() + calls * k, filled);
  wide.fill(b, theirs.data() + calls * k, filled);
  EXPECT_EQ(ours, direct);
  // std::equal compares across the two element types, which vector's == would not accept.
  EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), direct.begin()));
  EXPECT_EQ(d.min(), std::vector<int32_t>(4, 0));
  // Every category may reach all 40 trials as far as max() is concerned, even the one with
  // probability 0.
  EXPECT_EQ(d.max(), std::vector<int32_t>(4, 40));
  // Other generators: the same method on std's binomials.
  std::mt19937 other(5);
  const int rows = 20000;
  std::vector<double> sums(k, 0);
  for (int i = 0; i < rows; ++i) {
    const std::vector<int32_t> row = d(other);
    // However the counts fall, a row has to account for each of the 40 trials.
    ASSERT_EQ(std::accumulate(row.begin(), row.end(), 0), 40);
    ASSERT_EQ(row[1], 0);
    for (size_t j = 0; j < k; ++j) sums[j] += row[j];
  }
  // The tolerance is 5 standard errors of a binomial mean. For p = 0.5 the variance is 10, so it
  // is 5 * sqrt(10 / 20000), about 0.11 around 20. For p = 0 it is 0, which holds because that sum
  // is exactly 0.
  for (size_t j = 0; j < k; ++j)
    EXPECT_NEAR(sums[j] / rows, 40 * p[j], 5 * std::sqrt(40 * p[j] * (1 - p[j]) / rows)) << j;
  // Parameters: ==, << and >>, and >> refusing what the constructor does.
  std::stringstream text;
  text << d;
  kestrel::multinomial_distribution<int32_t> read;
  // Shows that the default object differs from d, so that the equality after reading is not met by
  // chance.
  EXPECT_NE(read, d);
  text >> read;
  // Exact equality needs the probabilities printed with enough digits to read back the same
  // doubles; 0.1 is not exact in binary.
  EXPECT_EQ(read, d);
  EXPECT_EQ(read.param(), d.param());
  // 5 trials and 3 probabilities, of which the first two sum to 1.4: well-formed numbers that the
  // constructor would refuse.
  std::stringstream bad("5 3 0.7 0.7 0");
  kestrel::multinomial_parameters<int32_t> refused;
  bad >> refused;
  EXPECT_TRUE(bad.fail());
  // The failed read must leave its target untouched, here still equal to default parameters.
  EXPECT_EQ(refused, kestrel::multinomial_parameters<int32_t>());
}
