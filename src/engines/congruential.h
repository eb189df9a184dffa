/* SPDX-License-Identifier: Apache-2.0 */
// The congruential kinds (rand0, rand and mcg31m1 modulo 2^31 - 1, mcg59
// modulo 2^59), written once over their modulus: blocks formed from the lane
// vector, construction from one seed or several, skip-ahead and leapfrog.
//
// A record's lane vector holds the next L outputs, lane 0 first; power
// vector i holds M^(L*i), M being the step multiplier (the kind's a, or
// a^stride after a leapfrog).
//
// Two policies describe a modulus:
//  - Modular, products of lane vectors: multiply(y, q), exact, at the width
//    of the lane vector and of its narrower groups; output(y, q), a block's
//    outputs after the first vector, which the block may have to finish;
//    to_double(y), the conversion of the double blocks.
//  - Arithmetic, on scalars: the Seed type, reduce(seed) (the residue, 0
//    included), multiply(a, b) and power(a, e), the power being one routine
//    per modulus compiled once for every variant.
#ifndef KESTREL_ENGINES_CONGRUENTIAL_H
#define KESTREL_ENGINES_CONGRUENTIAL_H

#include "engines/congruential_kind.h"
#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Vectors of 64-bit lanes that hold a block of N outputs.
template <int N>
constexpr int kLaneVectors = N >= kLanes ? N / kLanes : 1;
// Vectors of 32-bit lanes that hold them once packed.
template <int N>
constexpr int kPackedVectors = kLaneVectors<N> >= 2 ? kLaneVectors<N> / 2 : 1;

// The next N outputs of a congruential record, advancing it by N.
// Outputs after the first vector are Modular::output products, which the
// caller finishes (the new lanes are always exact).
//
// A block of at least L outputs is formed from the lane vector Y in one
// step: output vector i is Y * Q(i) (Q(0) = 1) and the new lanes are
// Y * Q(N/L).  A narrower block takes the first group of N lanes, moves the
// other groups down and puts Q(1) times the first group last; each group is
// loaded and stored at its own width, so a run of narrow blocks waits on one
// multiplication per L outputs only, not on one per block.
template <int N, class Modular>
inline void draw_congruential(CongruentialEngine *engine,
                              U64 (&out)[kLaneVectors<N>]) {
  if constexpr (N >= kLanes) {
    const U64 y = engine->lanes;
    constexpr int vectors = N / kLanes;
    // The next block waits on the new lanes only: they come first.
    engine->lanes = Modular::multiply(y, engine->powers[vectors - 1]);
    out[0] = y;
#pragma unroll
    for (int i = 1; i < vectors; ++i) {
      out[i] = Modular::output(y, engine->powers[i - 1]);
    }
  } else {
    using Group = simd::Narrow<N>;
    constexpr int groups = kLanes / N;
    constexpr int group_bytes = 8 * N;
    auto *lanes = reinterpret_cast<unsigned char *>(&engine->lanes);
    typename Group::type group[groups];
    // The fences keep the compiler from merging neighbouring groups into one
    // wider access, which would no longer forward from the stores before it.
#pragma unroll
    for (int g = 0; g < groups; ++g) {
      group[g] = Group::load(lanes + g * group_bytes);
      asm volatile("" ::: "memory");
    }
#pragma unroll
    for (int g = 0; g + 1 < groups; ++g) {
      Group::store(lanes + g * group_bytes, group[g + 1]);
      asm volatile("" ::: "memory");
    }
    Group::store(lanes + (groups - 1) * group_bytes,
                 Modular::multiply(group[0], Group::load(&engine->powers[0])));
    out[0] = Group::widen(group[0]);
  }
}

// o + f * C for the next N outputs, bounded if a bound is given:
// convert(lanes, k) makes the k-th vector of the block's elements from the
// outputs' lane vectors.
template <Element E, int N, class Modular, class Convert, class... Bound>
inline Block<E, N> scaled_block(kestrel_engine handle, typename VectorOf<E>::type offset,
                                typename VectorOf<E>::type factor, Convert convert,
                                Bound... bound) {
  U64 lanes[kLaneVectors<N>];
  draw_congruential<N, Modular>(as_record<CongruentialEngine>(handle), lanes);
  constexpr int vectors = E == Element::double_ ? kLaneVectors<N> : kPackedVectors<N>;
  typename VectorOf<E>::type values[vectors];
#pragma unroll
  for (int k = 0; k < vectors; ++k) {
    values[k] = bounded(simd::scale_add(convert(lanes, k), factor, offset), bound...);
  }
  return to_block<Block<E, N>>(values);
}

// C = Modular::to_double, lane vector by lane vector.
template <int N, class Modular, class... Bound>
inline Block<Element::double_, N> congruential_double_block(kestrel_engine handle,
                                                            F64 offset, F64 factor,
                                                            Bound... bound) {
  return scaled_block<Element::double_, N, Modular>(
      handle, offset, factor,
      [](const U64 *lanes, int k) { return Modular::to_double(lanes[k]); }, bound...);
}

// lanes[j] = step^j * first.
template <class Arithmetic>
inline void consecutive_lanes(uint64_t first, uint64_t step, uint64_t (&lanes)[kLanes]) {
  lanes[0] = first;
  for (int j = 1; j < kLanes; ++j) lanes[j] = Arithmetic::multiply(step, lanes[j - 1]);
}

// powers[i - 1] = step^(L*i), power vector i's lanes.
template <class Arithmetic>
inline void vector_powers(uint64_t step, uint64_t (&powers)[kPowerVectors]) {
  const uint64_t per_vector = Arithmetic::power(step, kLanes);
  powers[0] = per_vector;
  for (int i = 1; i < kPowerVectors; ++i) {
    powers[i] = Arithmetic::multiply(powers[i - 1], per_vector);
  }
}

inline uint64_t first_lane(const CongruentialEngine *engine) {
  uint64_t lane;
  __builtin_memcpy(&lane, &engine->lanes, sizeof lane);
  return lane;
}

// The extended constructor, and with count 1 the single-seed one.  Zero or
// one seed: one stream from the seed's residue (1 for none or for residue
// 0).  At least L seeds: lane j starts at seeds[j]'s residue, giving L
// interleaved streams; a zero residue would stay zero, so it is refused,
// after the allocation as documented (allocation failing wins), and the
// seeds after it, like every seed beyond the first L, are not read.
template <class Arithmetic>
inline kestrel_engine construct_ex(const CongruentialKind &kind, int32_t count,
                                   const typename Arithmetic::Seed *seeds) {
  if (count < 0 || (count >= 2 && count < kLanes)) {
    report(STATUS_BAD_COUNT);
    return nullptr;
  }
  if (seeds == nullptr) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  CongruentialEngine *engine = allocate_record<CongruentialEngine>();
  if (engine == nullptr) return nullptr;
  const uint64_t a = kind.multiplier;
  uint64_t lanes[kLanes];
  uint64_t powers[kPowerVectors];
  if (count < kLanes) {  // 0 or 1
    uint64_t s = count == 0 ? 0 : Arithmetic::reduce(seeds[0]);
    if (s == 0) s = 1;
    consecutive_lanes<Arithmetic>(kind.seed_is_first_output ? s : Arithmetic::multiply(a, s),
                                  a, lanes);
  } else {
    for (int j = 0; j < kLanes; ++j) {
      lanes[j] = Arithmetic::reduce(seeds[j]);
      if (lanes[j] == 0) {
        platform::release_aligned(engine);
        report(STATUS_BAD_ARGUMENT);
        return nullptr;
      }
    }
  }
  vector_powers<Arithmetic>(a, powers);
  fill_congruential(engine, kind.kind, lanes, powers);
  return as_engine(engine);
}

template <class Arithmetic>
inline kestrel_engine construct(const CongruentialKind &kind,
                                typename Arithmetic::Seed seed) {
  return construct_ex<Arithmetic>(kind, 1, &seed);
}

// The stream control of a kind with base multiplier a.
//
// Skip-ahead counts in steps of the base sequence: lane 0 moves a^count on
// and the other lanes follow it by a, a^2, ...  The power vectors stay, so
// after a leapfrog or a multi-seed construction only lane 0's stream is kept
// (docs/parallel-streams.md tells users).
template <class Arithmetic, uint64_t a>
KESTREL_REGCALL kestrel_engine skip_ahead(kestrel_engine handle, int64_t count) {
  if (count < 0) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  CongruentialEngine *engine = as_record<CongruentialEngine>(handle);
  uint64_t lanes[kLanes];
  consecutive_lanes<Arithmetic>(
      Arithmetic::multiply(Arithmetic::power(a, static_cast<uint64_t>(count)),
                           first_lane(engine)),
      a, lanes);
  __builtin_memcpy(&engine->lanes, lanes, sizeof engine->lanes);
  return handle;
}

// Leapfrog: lane 0 moves a^offset on and the step becomes a^stride, from
// the base multiplier whatever an earlier leapfrog set; the other lanes and
// the power vectors are rebuilt from them.
template <class Arithmetic, uint64_t a>
KESTREL_REGCALL kestrel_engine leapfrog(kestrel_engine handle, int32_t offset,
                                        int32_t stride) {
  if (offset < 0) {
    report(STATUS_BAD_ARGUMENT);
    return nullptr;
  }
  if (stride <= 0) {
    report(STATUS_BAD_STRIDE);
    return nullptr;
  }
  CongruentialEngine *engine = as_record<CongruentialEngine>(handle);
  const uint64_t step = Arithmetic::power(a, static_cast<uint64_t>(stride));
  uint64_t lanes[kLanes];
  uint64_t powers[kPowerVectors];
  consecutive_lanes<Arithmetic>(
      Arithmetic::multiply(Arithmetic::power(a, static_cast<uint64_t>(offset)),
                           first_lane(engine)),
      step, lanes);
  vector_powers<Arithmetic>(step, powers);
  fill_congruential(engine, engine->kind, lanes, powers);
  return handle;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_CONGRUENTIAL_H
