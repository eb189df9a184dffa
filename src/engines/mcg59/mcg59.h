/* SPDX-License-Identifier: Apache-2.0 */
// The mcg59 engine's modulus policies and blocks: ulong blocks of its raw
// 59-bit outputs, and the real-valued blocks with C_d(y) = y rounded to
// double and C_f(y) = C_d(y) rounded to float: two roundings, which differ
// from one where the first rounding creates a tie.
#ifndef KESTREL_ENGINES_MCG59_MCG59_H
#define KESTREL_ENGINES_MCG59_MCG59_H

#include "engines/congruential.h"
#include "engines/mcg59/parameters.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Products modulo 2^59, every one exact.
struct Mod59 {
  template <class Vector>
  static Vector multiply(Vector y, Vector q) { return simd::mul_mod59(y, q); }
  static U64 output(U64 y, U64 q) { return multiply(y, q); }
  static F64 to_double(U64 y) { return simd::u59_to_f64(y); }
};

struct Mcg59Arithmetic {
  using Seed = uint64_t;
  static uint64_t reduce(uint64_t seed) { return seed & mcg59::kMask; }
  static uint64_t multiply(uint64_t a, uint64_t b) { return mcg59::mul_mod(a, b); }
  static uint64_t power(uint64_t a, uint64_t e) { return mcg59::pow_mod(a, e); }
};

// A block as wide as its lane vectors is drawn straight into the result:
// holding all of a block of 32 until the end would spill callee-saved
// registers.
template <int N>
KESTREL_BLOCK_KERNEL Block<Element::ulong_, N> mcg59_ulong_block(kestrel_engine handle) {
  using Result = Block<Element::ulong_, N>;
  if constexpr (sizeof(Result) == sizeof(U64[kLaneVectors<N>])) {
    Result block;
    draw_congruential<N, Mod59>(as_record<CongruentialEngine>(handle),
                                *reinterpret_cast<U64(*)[kLaneVectors<N>]>(&block));
    return block;
  } else {
    U64 lanes[kLaneVectors<N>];
    draw_congruential<N, Mod59>(as_record<CongruentialEngine>(handle), lanes);
    return to_block<Result>(lanes);
  }
}

template <int N, class... Bound>
KESTREL_BLOCK_KERNEL Block<Element::float_, N> mcg59_float_block(kestrel_engine handle,
                                                            F32 offset, F32 factor,
                                                            Bound... bound) {
  // Two lane vectors make one float vector; a block within one lane vector
  // takes it for both halves.
  return scaled_block<Element::float_, N, Mod59>(
      handle, offset, factor, [](const U64 *lanes, int k) {
        return simd::narrow_to_f32(Mod59::to_double(lanes[2 * k]),
                                   Mod59::to_double(lanes[(2 * k + 1) % kLaneVectors<N>]));
      },
      bound...);
}

template <int N, class... Bound>
KESTREL_BLOCK_KERNEL Block<Element::double_, N> mcg59_double_block(kestrel_engine handle,
                                                              F64 offset, F64 factor,
                                                              Bound... bound) {
  return congruential_double_block<N, Mod59>(handle, offset, factor, bound...);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MCG59_MCG59_H
