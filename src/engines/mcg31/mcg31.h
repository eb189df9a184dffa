/* SPDX-License-Identifier: Apache-2.0 */
// The 31-bit engines (rand0, rand, mcg31m1): their modulus policies and their
// blocks, which the three kinds share: the blocks use only the record's lane
// and power vectors, never the kind's multiplier.
#ifndef KESTREL_ENGINES_MCG31_MCG31_H
#define KESTREL_ENGINES_MCG31_MCG31_H

#include "engines/congruential.h"
#include "engines/mcg31/parameters.h"

namespace kestrel {
namespace KESTREL_VARIANT {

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
  static F64 to_double(U64 y) { return simd::u52_to_f64(y); }
};

// Scalars modulo 2^31 - 1, below 2^31, for construction and stream control.
struct Mcg31Arithmetic {
  using Seed = uint32_t;
  static uint64_t reduce(uint32_t seed) { return seed % mcg31::kModulus; }
  static uint64_t multiply(uint64_t a, uint64_t b) {
    return mcg31::mul_mod(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
  }
  static uint64_t power(uint64_t a, uint64_t e) {
    return mcg31::pow_mod(static_cast<uint32_t>(a), e);
  }
};

// Output vectors 2k and 2k + 1 in 32-bit lanes, in order, finished to exact
// residues.
template <int N>
inline U32 packed_outputs(const U64 *lanes, int k) {
  if constexpr (kLaneVectors<N> == 1) {
    return simd::pack_low32(lanes[0], lanes[0]);  // Y itself: exact
  } else {
    return simd::finish_mod31(simd::pack_low32(lanes[2 * k], lanes[2 * k + 1]));
  }
}

template <int N>
KESTREL_BLOCK_KERNEL Block<Element::uint_, N> mcg31_uint_block(kestrel_engine handle) {
  U64 lanes[kLaneVectors<N>];
  draw_congruential<N, Mod31>(as_record<CongruentialEngine>(handle), lanes);
  U32 packed[kPackedVectors<N>];
#pragma unroll
  for (int k = 0; k < kPackedVectors<N>; ++k) packed[k] = packed_outputs<N>(lanes, k);
  return to_block<Block<Element::uint_, N>>(packed);
}

// o + f * y with y converted to float: rounded once (y < 2^31 is a signed int).
template <int N, class... Bound>
KESTREL_BLOCK_KERNEL Block<Element::float_, N> mcg31_float_block(kestrel_engine handle,
                                                            F32 offset, F32 factor,
                                                            Bound... bound) {
  return scaled_block<Element::float_, N, Mod31>(
      handle, offset, factor,
      [](const U64 *lanes, int k) { return simd::i32_to_f32(packed_outputs<N>(lanes, k)); },
      bound...);
}

// o + f * y with y converted to double exactly.
template <int N, class... Bound>
KESTREL_BLOCK_KERNEL Block<Element::double_, N> mcg31_double_block(
    kestrel_engine handle, F64 offset, F64 factor, Bound... bound) {
  return congruential_double_block<N, Mod31Exact>(handle, offset, factor, bound...);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MCG31_MCG31_H
