// SPDX-License-Identifier: Apache-2.0
// twin: the raw words of a <random> engine on standard output, in the form
// `kestrel generate --format raw` writes them, for the test batteries'
// baselines.
//
//   twin minstd_rand0 SEED   std::minstd_rand0(SEED): 32-bit words below 2^31
//   twin mt19937 SEED        std::mt19937 holding the state that the key
//                            {SEED} gives (init_by_array), as kestrel's
//                            mt19937 seeded with SEED
//
// Runs until standard output closes, then ends with status 0.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int kWords = 624;

// The Mersenne Twister state after init_by_array with a key of one word.
std::mt19937 keyed_mt19937(uint32_t key) {
  std::array<uint32_t, kWords> mt;
  mt[0] = 19650218u;
  for (uint32_t i = 1; i < kWords; i++) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
  uint32_t i = 1;
  for (int k = kWords; k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key;
    if (++i >= kWords) { mt[0] = mt[kWords - 1]; i = 1; }
  }
  for (int k = kWords - 1; k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - i;
    if (++i >= kWords) { mt[0] = mt[kWords - 1]; i = 1; }
  }
  mt[0] = 0x80000000u;
  std::stringstream text;
  for (uint32_t word : mt) text << word << ' ';
  text << kWords;  // libstdc++ reads the words, then the position
  std::mt19937 engine;
  text >> engine;
  return engine;
}

template <class Engine>
int write_forever(Engine engine) {
  static uint32_t words[1 << 14];
  for (;;) {
    for (uint32_t &word : words) word = static_cast<uint32_t>(engine());
    if (std::fwrite(words, sizeof words, 1, stdout) != 1) return errno == EPIPE ? 0 : 1;
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: twin minstd_rand0|mt19937 SEED\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (std::strcmp(argv[1], "minstd_rand0") == 0) return write_forever(std::minstd_rand0(seed));
  if (std::strcmp(argv[1], "mt19937") == 0) return write_forever(keyed_mt19937(seed));
  std::fprintf(stderr, "twin: unknown engine %s (minstd_rand0, mt19937)\n", argv[1]);
  return 2;
}
