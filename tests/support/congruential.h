/* SPDX-License-Identifier: Apache-2.0 */
// The four congruential kinds (rand0, rand, mcg31m1, mcg59) as the
// per-variant tests see them, with independent oracles: the C++ standard
// library's engines, and modular powers in unsigned __int128 arithmetic.
#ifndef KESTREL_TESTS_SUPPORT_CONGRUENTIAL_H
#define KESTREL_TESTS_SUPPORT_CONGRUENTIAL_H

#include <random>

#include "support/engines.h"

namespace kt {

using Mcg31m1Engine = std::linear_congruential_engine<uint_fast32_t, 1132489760, 0, 2147483647>;
using Mcg59Engine = std::linear_congruential_engine<uint64_t, 302875106592253, 0, 1ull << 59>;

constexpr uint64_t kModulus31 = 2147483647;
constexpr uint64_t kModulus59 = 1ull << 59;
constexpr uint64_t kMcg59Multiplier = 302875106592253;  // 13^13

// What the tests need to know of a kind, written from its definition.
struct Congruential {
  const char *name;
  int32_t kind;
  uint64_t multiplier;
  uint64_t modulus;
  bool seed_is_first;
  bool is_mcg59() const { return kind == KESTREL_ENGINE_MCG59; }
  bool operator==(const Congruential &other) const { return kind == other.kind; }
};

constexpr Congruential kRand0{"rand0", KESTREL_ENGINE_RAND0, 16807, kModulus31, false};
constexpr Congruential kRand{"rand", KESTREL_ENGINE_RAND, 48271, kModulus31, false};
constexpr Congruential kMcg31m1{"mcg31m1", KESTREL_ENGINE_MCG31M1, 1132489760, kModulus31, true};
constexpr Congruential kMcg59{"mcg59", KESTREL_ENGINE_MCG59, kMcg59Multiplier, kModulus59, true};
constexpr Congruential kCongruentialKinds[] = {kRand0, kRand, kMcg31m1, kMcg59};

inline uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t m) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

inline uint64_t pow_mod(uint64_t a, uint64_t e, uint64_t m) {
  uint64_t power = 1 % m;
  for (; e != 0; e >>= 1, a = mul_mod(a, a, m)) {
    if (e & 1) power = mul_mod(power, a, m);
  }
  return power;
}

// a^e * x for the kind's base multiplier.
inline uint64_t advance(const Congruential &kind, uint64_t x, uint64_t e) {
  return mul_mod(pow_mod(kind.multiplier, e, kind.modulus), x, kind.modulus);
}

// A seed's residue (0 included): 31-bit kinds take 32-bit seeds.
inline uint64_t residue(const Congruential &kind, uint64_t seed) {
  return kind.is_mcg59() ? seed % kModulus59 : static_cast<uint32_t>(seed) % kModulus31;
}

// The first output of the single-seed constructor.
inline uint64_t first_output(const Congruential &kind, uint64_t seed) {
  uint64_t s = residue(kind, seed);
  if (s == 0) s = 1;
  return kind.seed_is_first ? s : mul_mod(kind.multiplier, s, kind.modulus);
}

// `count` outputs of the kind's base sequence from `first`, by the standard
// library's engine of the same parameters, after it discards `skip`.
inline std::vector<uint64_t> reference_stream(const Congruential &kind, uint64_t first,
                                              size_t count, uint64_t skip = 0) {
  std::vector<uint64_t> out;
  out.reserve(count);
  auto fill = [&](auto engine) {
    // The engines hand out a * state first: the state itself comes before.
    if (skip == 0) {
      out.push_back(first);
    } else {
      engine.discard(skip - 1);
    }
    while (out.size() < count) out.push_back(engine());
  };
  switch (kind.kind) {
    case KESTREL_ENGINE_RAND0: fill(std::minstd_rand0(first)); break;
    case KESTREL_ENGINE_RAND: fill(std::minstd_rand(first)); break;
    case KESTREL_ENGINE_MCG31M1: fill(Mcg31m1Engine(first)); break;
    default: fill(Mcg59Engine(first)); break;
  }
  out.resize(count);
  return out;
}

inline kestrel_engine make(const Congruential &kind, uint64_t seed) {
  return kEngines[kind.kind].make(seed);
}

// The extended constructor, `seeds` pointing at seeds of the kind's width.
inline kestrel_engine make_ex(const Congruential &kind, int32_t count, const void *seeds) {
  const auto *narrow = static_cast<const uint32_t *>(seeds);
  switch (kind.kind) {
    case KESTREL_ENGINE_RAND0: return V(new_rand0_engine_ex)(count, narrow);
    case KESTREL_ENGINE_RAND: return V(new_rand_engine_ex)(count, narrow);
    case KESTREL_ENGINE_MCG31M1: return V(new_mcg31m1_engine_ex)(count, narrow);
    default: return V(new_mcg59_engine_ex)(count, static_cast<const uint64_t *>(seeds));
  }
}

// Seeds at the kind's width, in memory that make_ex can be given.
struct Seeds {
  Seeds(const Congruential &kind, const std::vector<uint64_t> &values)
      : wide(values), narrow(values.begin(), values.end()), is_wide(kind.is_mcg59()) {}
  const void *data() const {
    return is_wide ? static_cast<const void *>(wide.data()) : narrow.data();
  }
  std::vector<uint64_t> wide;
  std::vector<uint32_t> narrow;
  bool is_wide;
};

inline size_t seed_bytes(const Congruential &kind) { return kind.is_mcg59() ? 8 : 4; }

inline std::vector<unsigned char> record_of(kestrel_engine engine) {
  return record_bytes(engine, sizeof(variant::CongruentialEngine));
}

// Appends `size` values drawn by one ulong block to `out`.
inline void append_ulong_block(kestrel_engine engine, int size, std::vector<uint64_t> &out) {
  auto append = [&out](const auto &block, auto count) {
    const auto values = values_of<uint64_t, decltype(count)::value>(block);
    out.insert(out.end(), values.begin(), values.end());
  };
  using std::integral_constant;
  switch (size) {
    case 1: return append(V(generate1_ulong)(engine), integral_constant<int, 1>());
    case 2: return append(V(generate2_ulong)(engine), integral_constant<int, 2>());
    case 4: return append(V(generate4_ulong)(engine), integral_constant<int, 4>());
    case 8: return append(V(generate8_ulong)(engine), integral_constant<int, 8>());
    case 16: return append(V(generate16_ulong)(engine), integral_constant<int, 16>());
    default: return append(V(generate32_ulong)(engine), integral_constant<int, 32>());
  }
}

// The kind's raw outputs (uint blocks, or ulong blocks for mcg59), in
// blocks of `size`, or of random sizes when `size` is 0.
inline std::vector<uint64_t> draw(const Congruential &kind, kestrel_engine engine, size_t count,
                                  std::mt19937 *sizes = nullptr) {
  std::vector<uint64_t> out;
  std::vector<uint32_t> narrow;
  while (out.size() < count) {
    const int size = sizes ? kBlockSizes[(*sizes)() % 6] : 1;
    if (kind.is_mcg59()) {
      append_ulong_block(engine, size, out);
    } else {
      narrow.clear();
      append_uint_block(engine, size, narrow);
      out.insert(out.end(), narrow.begin(), narrow.end());
    }
  }
  out.resize(count);
  return out;
}

// The emulated archavx512 processor runs about 90 times slower: long
// streams are shortened there.
#if defined(KESTREL_VARIANT_archavx512)
constexpr size_t kLongStream = 100000;
#else
constexpr size_t kLongStream = 1000000;
#endif

}  // namespace kt

#endif  // KESTREL_TESTS_SUPPORT_CONGRUENTIAL_H
