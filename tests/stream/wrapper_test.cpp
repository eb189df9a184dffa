// kestrel.hpp with the standard library's algorithms and distributions,
// compiled by g++ and by clang++.
#include <kestrel.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

namespace {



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
  kestrel::engine minstd(kestrel::rand, 1);
  static_assert(decltype(minstd)::min() == std::minstd_rand::min() &&
                decltype(minstd)::max() == std::minstd_rand::max());
  std::minstd_rand twin(1);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(minstd(), twin());
  kestrel::engine wide(kestrel::mcg59, 1);
  static_assert(std::is_same_v<decltype(wide)::result_type, uint64_t>);
  EXPECT_EQ(wide(), 1u);
}

// operator(), fill and discard of one engine are one sequence in order.
TEST(Wrapper, OperatorCallFillAndDiscardInterleaveAsOneSequence) {
  for (kestrel::variant v : {kestrel::variant::automatic, kestrel::variant::sse2}) {
    kestrel::engine eng(kestrel::rand0, 2026, v);
    std::minstd_rand0 twin(2026);
    std::vector<uint32_t> block;
    for (size_t step = 0; step < 40; ++step) {
      switch (step % 4) {
        case 0:
          for (size_t i = 0; i < step * 7 + 1; ++i) ASSERT_EQ(eng(), twin());
          break;
        case 1:
          block.assign(step * 37 + 3, 0);
          eng.fill(block.data(), block.size());
          for (uint32_t x : block) ASSERT_EQ(x, twin());
          break;
        case 2:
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
  kestrel::engine a(kestrel::mt19937, 9), b(kestrel::mt19937, 9);
  kestrel::normal_distribution<double> normal(2.0, 3.0);
  std::vector<double> expected(3000), got;
  normal.fill(b, expected.data(), expected.size());
  for (int i = 0; i < 10; ++i) got.push_back(normal(a));
  std::vector<double> rest(2990);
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
  kestrel::uniform_int_distribution dice(1, 7);
  kestrel::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 5000; ++i) {
    const int32_t d = dice(eng);
    ASSERT_TRUE(d >= 1 && d <= 7);
    const float u = unit(eng);
    ASSERT_TRUE(u >= 0.0f && u <= 1.0f);
  }
}

TEST(Wrapper, BadParametersThrowAsTheStandardLibraryWould) {
  EXPECT_THROW(kestrel::normal_distribution<double>(0.0, -1.0), std::invalid_argument);
  EXPECT_THROW(kestrel::normal_distribution<float>(0.0f, 0.0f), std::invalid_argument);
  EXPECT_THROW(kestrel::uniform_real_distribution<double>(1.0, 1.0), std::invalid_argument);
  EXPECT_THROW(kestrel::uniform_int_distribution(5, 4), std::invalid_argument);
  EXPECT_THROW(kestrel::engine(kestrel::rand, uint64_t(1) << 40), std::invalid_argument);
  EXPECT_THROW(kestrel::engine(kestrel::mt19937, 1).leapfrog(0, 2), std::runtime_error);
  kestrel::engine eng(kestrel::rand, 1);
  EXPECT_THROW(eng.leapfrog(-1, 2), std::invalid_argument);
  eng();
  EXPECT_THROW(eng.leapfrog(0, 2), std::logic_error);
  // The parameter checks leave the thread's status word alone.
  kestrel_stream_set_status(STATUS_OK);
  kestrel::normal_distribution<double> fine(0.0, 1.0);
  EXPECT_EQ(kestrel_stream_get_status(), STATUS_OK);
}

TEST(Wrapper, CopiesAndMovesKeepTheirPlaceInTheSequence) {
  kestrel::engine eng(kestrel::mcg31m1, 777);
  for (int i = 0; i < 5; ++i) eng();
  auto copy = eng;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(copy(), eng());
  auto moved = std::move(copy);
  const auto next = eng();
  EXPECT_EQ(moved(), next);
}

}  // namespace
