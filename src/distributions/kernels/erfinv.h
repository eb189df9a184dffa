/* SPDX-License-Identifier: Apache-2.0 */
// The three kernels P(x) ~ erfinv(x) / x of the normal distribution,
// branch-free on whole vectors.  All approximate g(y) = erfinv(1 - y)/(1 - y),
// y = 1 - |x|, by one polynomial per piece, the piece chosen from the bits.
//
//   erfinv_ratio_cubic_f64    double, every variant: 16 pieces per binade of
//                             y in [2^-53, 1), and y = 1; r = y - centre.
//   erfinv_ratio_cubic_f32    float, sse2 and archavx2: 8 pieces per binade
//                             of y in [2^-24, 1); r in units of the binade.
//   erfinv_ratio_quintic_f32  float, archavx512: w = 2y, 2 pieces per binade,
//                             r = w - the piece's start; 48 pieces held in
//                             registers and picked by permutation.
// Coefficients: tools/gen_erfinv_tables.py (minimax fits in relative error).
#ifndef KESTREL_DISTRIBUTIONS_KERNELS_ERFINV_H
#define KESTREL_DISTRIBUTIONS_KERNELS_ERFINV_H

#include <type_traits>

#include "distributions/kernels/erfinv_tables.h"
#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// The cubic kernels run in two stages, so that a block can run the first on
// all its vectors before the second: locate finds each lane's piece, stores
// the byte offset of its row in `rows` and returns r; evaluate fetches the
// rows by those offsets and evaluates the polynomial.  Fetches by offsets
// read back from memory wait on no vector-to-integer moves, and the pieces
// of a whole block are in flight together.  Both stages are overloaded on
// the element type.
using DoubleRowOffsets = uint64_t[kDoubleLanes];
using FloatRowOffsets = uint32_t[kFloatLanes];
template <class Vector>
using RowOffsets = std::conditional_t<std::is_same_v<Vector, F64>, DoubleRowOffsets, FloatRowOffsets>;

inline F64 locate_cubic(F64 x, DoubleRowOffsets &rows) {
  const F64 magnitude = (F64)((VU64)x & 0x7FFFFFFFFFFFFFFF);
  // |x| of 1 - 2^-53 or more (1 itself included) shares piece 0 at y = 2^-53.
  const F64 a = simd::min(magnitude, simd::splat_f64(0x1.fffffffffffffp-1));
  const F64 y = simd::sub(simd::splat_f64(1.0), a);
  const VU64 bits = (VU64)y;
  // 16 * (biased exponent - 970) + the four leading fraction bits, in rows
  // of 32 bytes.
  const VU64 offset = ((bits >> 48) - 16 * 970) * sizeof erfinv::cubic_f64[0];
  __builtin_memcpy(rows, &offset, sizeof rows);
  const F64 centre = (F64)((bits & 0xFFFF000000000000) | 0x0000800000000000);
  return simd::sub(y, centre);  // exact
}

inline F64 evaluate_cubic(const DoubleRowOffsets &rows, F64 r) {
  F64 c[4];
  simd::gather_rows(erfinv::cubic_f64, rows, c);
  F64 p = simd::scale_add(r, c[3], c[2]);
  p = simd::scale_add(r, p, c[1]);
  return simd::scale_add(r, p, c[0]);
}

// Keeps the offsets in memory between the stages: without it the compiler
// moves them from the vector register again, and the fetch waits on that.
template <class Rows>
inline void keep_in_memory(Rows &rows) {
  asm volatile("" : "+m"(rows));
}

inline F64 erfinv_ratio_cubic_f64(F64 x) {
  alignas(kVectorBytes) DoubleRowOffsets rows;
  const F64 r = locate_cubic(x, rows);
  keep_in_memory(rows);
  return evaluate_cubic(rows, r);
}

#if !defined(KESTREL_VARIANT_archavx512)
inline F32 locate_cubic(F32 x, FloatRowOffsets &rows) {
  const VI32 magnitude = (VI32)x & 0x7FFFFFFF;
  // Outside 2^-24 < |x| < 1 (|x| = 1 and x = 0 among them) piece 0 serves.
  const VI32 in_range = (magnitude > 0x33800000) & (magnitude < 0x3F800000);
  const F32 y = simd::sub(simd::splat_f32(1.0f), (F32)magnitude);
  const VI32 bits = (VI32)y;
  // 8 * (126 - biased exponent) + 7 - the three leading fraction bits, in
  // rows of 16 bytes.
  const VI32 offset = ((1015 - (bits >> 20)) & in_range) * (int)sizeof erfinv::cubic_f32[0];
  __builtin_memcpy(rows, &offset, sizeof rows);
  // 1 + the low 20 fraction bits, less the piece's centre 1 + 1/16: exact.
  return simd::sub((F32)((bits & 0xFFFFF) | 0x3F800000), simd::splat_f32(1.0625f));
}

inline F32 evaluate_cubic(const FloatRowOffsets &rows, F32 r) {
  F32 c[4];
  simd::gather_rows(erfinv::cubic_f32, rows, c);
  F32 p = simd::scale_add(r, c[3], c[2]);
  p = simd::scale_add(r, p, c[1]);
  return simd::scale_add(r, p, c[0]);
}

inline F32 erfinv_ratio_cubic_f32(F32 x) {
  alignas(kVectorBytes) FloatRowOffsets rows;
  const F32 r = locate_cubic(x, rows);
  keep_in_memory(rows);
  return evaluate_cubic(rows, r);
}
#else
inline F32 erfinv_ratio_quintic_f32(F32 x) {
  const F32 a = (F32)((VU32)x & 0x7FFFFFFF);
  const F32 w = simd::scale_add(a, simd::splat_f32(-2.0f), simd::splat_f32(2.0f));  // 2 - 2a
  const F32 v = simd::min(w, simd::splat_f32(1.5f));
  // The piece's start: v with the fraction bits after the first cleared; w = 0
  // (|x| = 1) falls to piece 0, whose constant holds there too.
  const F32 start = simd::max((F32)((VU32)v & 0xFFC00000), simd::splat_f32(0x1p-23f));
  // 2 * (biased exponent - 104) + the first fraction bit.
  const U32 piece = (U32)(((VU32)start >> 22) - 208);
  const F32 r = simd::sub(w, start);
  const auto &table = erfinv::quintic_f32.c;
  F32 p = simd::scale_add(r, simd::select_of_48(table[5], piece), simd::select_of_48(table[4], piece));
  p = simd::scale_add(r, p, simd::select_of_48(table[3], piece));
  p = simd::scale_add(r, p, simd::select_of_48(table[2], piece));
  p = simd::scale_add(r, p, simd::select_of_48(table[1], piece));
  return simd::scale_add(r, p, simd::select_of_48(table[0], piece));
}
#endif

// The float kernel of this variant.
inline F32 erfinv_ratio_f32(F32 x) {
#if defined(KESTREL_VARIANT_archavx512)
  return erfinv_ratio_quintic_f32(x);
#else
  return erfinv_ratio_cubic_f32(x);
#endif
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
