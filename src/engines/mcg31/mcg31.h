// Blocks of the 31-bit engines, shared by rand0, rand and mcg31m1: they use
// only the record's lane and power vectors, never the kind's multiplier.
//
#ifndef KESTREL_ENGINES_MCG31_MCG31_H
#define KESTREL_ENGINES_MCG31_MCG31_H

#include "engines/mcg31/parameters.h"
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
// `Modular` is the kind family's product of lane vectors (of any width);
// outputs after the first vector are Modular::output products, which the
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
    out[0] = y;
    constexpr int vectors = N / kLanes;
#pragma unroll
    for (int i = 1; i < vectors; ++i) {
      out[i] = Modular::output(y, engine->powers[i - 1]);
    }
    engine->lanes = Modular::multiply(y, engine->powers[vectors - 1]);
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

// Products modulo 2^31 - 1.  Outputs may stay once-folded: the uint and
// float blocks finish them after packing, two vectors per instruction.
struct Mod31 {
  template <class Vector>
  static Vector multiply(Vector y, Vector q) {
    return simd::mul_mod31(y, q);
  }
  static U64 output(U64 y, U64 q) { return simd::fold_product_mod31(y, q); }
};
// The same with every output exact, for the double blocks.
struct Mod31Exact : Mod31 {
  static U64 output(U64 y, U64 q) { return simd::mul_mod31(y, q); }
};

// The outputs in 32-bit lanes, in order, finished to exact residues.
template <int N>
inline void pack_outputs(const U64 (&lanes)[kLaneVectors<N>],
                         U32 (&packed)[kPackedVectors<N>]) {
  if constexpr (kLaneVectors<N> == 1) {
    packed[0] = simd::pack_low32(lanes[0], lanes[0]);  // Y itself: exact
  } else {
#pragma unroll
    for (int k = 0; k < kPackedVectors<N>; ++k) {
      packed[k] = simd::finish_mod31(simd::pack_low32(lanes[2 * k], lanes[2 * k + 1]));
    }
  }
}

template <int N>
KESTREL_REGCALL Block<Element::uint_, N> mcg31_uint_block(kestrel_engine handle) {
  U64 lanes[kLaneVectors<N>];
  draw_congruential<N, Mod31>(as_record<CongruentialEngine>(handle),
                                        lanes);
  U32 packed[kPackedVectors<N>];
  pack_outputs<N>(lanes, packed);
  return to_block<Block<Element::uint_, N>>(packed);
}

// o + f * y with y converted to float: rounded once (y < 2^31 is a signed int).
template <int N>
KESTREL_REGCALL Block<Element::float_, N> mcg31_float_block(kestrel_engine handle,
                                                            F32 offset,
                                                            F32 factor) {
  U64 lanes[kLaneVectors<N>];
  draw_congruential<N, Mod31>(as_record<CongruentialEngine>(handle),
                                        lanes);
  U32 packed[kPackedVectors<N>];
  pack_outputs<N>(lanes, packed);
  F32 values[kPackedVectors<N>];
#pragma unroll
  for (int k = 0; k < kPackedVectors<N>; ++k) {
    values[k] = simd::scale_add(simd::i32_to_f32(packed[k]), factor, offset);
  }
  return to_block<Block<Element::float_, N>>(values);
}

// o + f * y with y converted to double exactly.
template <int N>
KESTREL_REGCALL Block<Element::double_, N> mcg31_double_block(
    kestrel_engine handle, F64 offset, F64 factor) {
  U64 lanes[kLaneVectors<N>];
  draw_congruential<N, Mod31Exact>(as_record<CongruentialEngine>(handle),
                                        lanes);
  F64 values[kLaneVectors<N>];
#pragma unroll
  for (int k = 0; k < kLaneVectors<N>; ++k) {
    values[k] = simd::scale_add(simd::u52_to_f64(lanes[k]), factor, offset);
  }
  return to_block<Block<Element::double_, N>>(values);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MCG31_MCG31_H
