// SPDX-License-Identifier: Apache-2.0
// kestrel from C++17 with any compiler: engines that stand in for the
// standard library's, and distributions that fill arrays in bulk.  From the
// repository's root:
//   g++ -std=c++17 examples/stream_wrapper.cpp -Iinclude -Lbuild -lkestrel -Wl,-rpath,$PWD/build
#include <kestrel.hpp>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

int main() {
  std::seed_seq seq{1, 2, 3}, same{1, 2, 3};
  kestrel::mt19937_engine eng(seq);  // std::mt19937(seq)'s values
  std::mt19937 twin(same);
  std::printf("first values: %u %u\n", unsigned(eng()), unsigned(twin()));

  std::vector<int> cards(52);
  std::iota(cards.begin(), cards.end(), 1);
  std::shuffle(cards.begin(), cards.end(), eng);
  std::printf("first cards: %d %d %d\n", cards[0], cards[1], cards[2]);

  std::vector<double> z(1 << 20);
  kestrel::normal_distribution<double>(0.0, 1.0).fill(eng, z.data(), z.size());
  const double mean = std::accumulate(z.begin(), z.end(), 0.0) / double(z.size());
  std::printf("mean of %zu normal values: %.5f\n", z.size(), mean);

  kestrel::uniform_int_distribution<long long> die(1, 6);  // [1, 6], as std's
  std::printf("dice: %lld %lld, from std::mt19937: %lld\n", die(eng), die(eng), die(twin));

  try {
    kestrel::normal_distribution<double> bad(0.0, -1.0);
  } catch (const std::invalid_argument &e) {
    std::printf("refused: %s\n", e.what());
  }
  return mean > -0.01 && mean < 0.01 ? 0 : 1;
}
