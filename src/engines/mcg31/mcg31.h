// Blocks of the 31-bit engines, shared by rand0, rand and mcg31m1: they use
// only the record's lane and power vectors, never the kind's multiplier.
//
// A block of N is formed from the lane vector Y in one step: output vector i
// is Y * Q(i) (Q(0) = 1), each product reduced modulo 2^31 - 1, and the new
// lane vector is Y * Q(N/L).  A block narrower than the lane vector takes the
// low lanes and shifts the lanes of Y * Q(1) in behind the rest.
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
// `multiply` is the kind family's modular product of two lane vectors.
template <int N, U64 (*multiply)(U64, U64)>
inline void draw_congruential(CongruentialEngine *engine,
                              U64 (&out)[kLaneVectors<N>]) {
  const U64 y = engine->lanes;
  out[0] = y;
  if constexpr (N >= kLanes) {
    constexpr int vectors = N / kLanes;
#pragma unroll
    for (int i = 1; i < vectors; ++i) out[i] = multiply(y, engine->powers[i - 1]);
    engine->lanes = multiply(y, engine->powers[vectors - 1]);
  } else {
    engine->lanes = simd::shift_in<N>(y, multiply(y, engine->powers[0]));
  }
}

// The low 32 bits of every lane, in order.
template <int N>
inline void pack_outputs(const U64 (&lanes)[kLaneVectors<N>],
                         U32 (&packed)[kPackedVectors<N>]) {
  if constexpr (kLaneVectors<N> == 1) {
    packed[0] = simd::pack_low32(lanes[0], lanes[0]);
  } else {
#pragma unroll
    for (int k = 0; k < kPackedVectors<N>; ++k) {
      packed[k] = simd::pack_low32(lanes[2 * k], lanes[2 * k + 1]);
    }
  }
}

template <int N>
KESTREL_REGCALL Block<Element::uint_, N> mcg31_uint_block(kestrel_engine handle) {
  U64 lanes[kLaneVectors<N>];
  draw_congruential<N, simd::mul_mod31>(as_record<CongruentialEngine>(handle),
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
  draw_congruential<N, simd::mul_mod31>(as_record<CongruentialEngine>(handle),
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
  draw_congruential<N, simd::mul_mod31>(as_record<CongruentialEngine>(handle),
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
