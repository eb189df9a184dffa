/* SPDX-License-Identifier: Apache-2.0 */
// Logarithm, exponential and tan(pi t) on the vectors of this variant, for
// the transformations of the continuous distributions.  Arithmetic through
// the vector layer's operations (so archavx512 rounds to nearest in the
// instruction, the others in the thread's mode); bit fields through the
// generic vectors.  Error bounds as built, against mpmath, under the
// default rounding mode (tests/elementary_test.py checks them):
//   log_of: positive normal arguments; 2 ulp, float and double.
//   exp_of: any argument, results down to the smallest normal (subnormal
//     results are rounded twice); 1.5 ulp, float and double.
//   tan_pi_centred_of: u in (0, 1); 3.5 ulp, float and double.
// The variants may differ in the last bit: sse2 rounds every product and
// sum, the others fuse them.  (tests/elementary_exhaustive.cpp checks every
// float argument of log and exp against the bounds below.)
#ifndef KESTREL_DISTRIBUTIONS_KERNELS_ELEMENTARY_H
#define KESTREL_DISTRIBUTIONS_KERNELS_ELEMENTARY_H

#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {

using VI64 = int64_t __attribute__((vector_size(kVectorBytes)));

// The bounds above of log_of and exp_of, in ulps.
constexpr double kLogBoundUlp = 2.0;
constexpr double kExpBoundUlp = 1.5;

template <class To, class From>
inline To bits_as(From v) {
  static_assert(sizeof(To) == sizeof(From), "same width");
  return __builtin_bit_cast(To, v);
}

// The integer lanes of a vector of one element type: signed lanes of its width.
template <class Vector>
struct IntLanes;
template <>
struct IntLanes<F32> {
  using type = VI32;
  using unsigned_type = VU32;
  static constexpr int kMantissaBits = 23;
  static constexpr int32_t kBias = 127;
};
template <>
struct IntLanes<F64> {
  using type = VI64;
  using unsigned_type = VU64;
  static constexpr int kMantissaBits = 52;
  static constexpr int64_t kBias = 1023;
};

inline F32 splat(F32, double x) { return simd::splat_f32(float(x)); }
inline F64 splat(F64, double x) { return simd::splat_f64(x); }

// c[0] + z * (c[1] + z * (... + z * c[K - 1])), every step one scale_add.
template <class Vector, int K>
inline Vector horner(Vector z, const double (&c)[K]) {
  Vector p = splat(z, c[K - 1]);
  for (int i = K - 2; i >= 0; --i) p = simd::scale_add(p, z, splat(z, c[i]));
  return p;
}

// The same polynomial by Estrin's scheme: c[First .. First + Count) as the
// part below the largest power of two h under Count plus z^h times the
// rest, powers[j] = z^(2^j).  Its chain of dependent steps grows with the
// logarithm of K rather than with K, so that the vectors of a block, each a
// chain, overlap in the processor instead of waiting on each other.
template <int First, int Count, class Vector, int K>
inline Vector estrin_part(const Vector (&powers)[4], const double (&c)[K]) {
  if constexpr (Count == 1) {
    return splat(powers[0], c[First]);
  } else {
    constexpr int kLevel = Count > 8 ? 3 : Count > 4 ? 2 : Count > 2 ? 1 : 0;
    constexpr int kHalf = 1 << kLevel;
    return simd::scale_add(estrin_part<First + kHalf, Count - kHalf>(powers, c), powers[kLevel],
                           estrin_part<First, kHalf>(powers, c));
  }
}
template <class Vector, int K>
inline Vector estrin(Vector z, const double (&c)[K]) {
  static_assert(K <= 16, "powers up to z^8");
  Vector powers[4];
  powers[0] = z;
  for (int j = 1; j < 4; ++j) powers[j] = simd::mul(powers[j - 1], powers[j - 1]);
  return estrin_part<0, K>(powers, c);
}
// The first Head steps by Horner's rule (they decide the rounding of the
// result), the rest by Estrin's scheme.
template <int Head, class Vector, int K>
inline Vector horner_over_estrin(Vector z, const double (&c)[K]) {
  Vector powers[4];
  powers[0] = z;
  for (int j = 1; j < 4; ++j) powers[j] = simd::mul(powers[j - 1], powers[j - 1]);
  Vector p = estrin_part<Head, K - Head>(powers, c);
  for (int i = Head - 1; i >= 0; --i) p = simd::scale_add(p, z, splat(z, c[i]));
  return p;
}

// a where the lanes of mask are all ones, b where they are zero.
template <class Vector, class Mask>
inline Vector select(Mask mask, Vector a, Vector b) {
  return bits_as<Vector>((mask & bits_as<Mask>(a)) | (~mask & bits_as<Mask>(b)));
}

// Whether any lane of a mask is set.
template <class Mask>
inline bool any_lane(Mask mask) {
  bool any = false;
  for (int i = 0; i < int(sizeof(Mask) / sizeof(mask[0])); ++i) any |= mask[i] != 0;
  return any;
}

// floor(x) for |x| < 2^51: x rounded to a whole number by adding and taking
// away 1.5 * 2^52 (in whichever rounding mode), less 1 where that went up.
inline F64 floor_of(F64 x) {
  const F64 magic = simd::splat_f64(0x1.8p52);
  const F64 whole = simd::sub(simd::add(x, magic), magic);
  const VI64 above = (VI64)(whole > x);
  return simd::sub(whole, bits_as<F64>(above & bits_as<VI64>(simd::splat_f64(1.0))));
}

// x with its sign bit exchanged for the exclusive or of its own and `sign`'s.
template <class Vector>
inline Vector flip_sign_by(Vector x, Vector sign) {
  using Int = typename IntLanes<Vector>::type;
  const Int top = bits_as<Int>(splat(x, -0.0));
  return bits_as<Vector>(bits_as<Int>(x) ^ (bits_as<Int>(sign) & top));
}

// The natural logarithm of positive normal x.  x = 2^e m, m in
// [sqrt(1/2), sqrt(2)); log m = 2 atanh(s) = 2s + s z T(z), s = (m - 1) /
// (m + 1), |s| below 0.1716, z = s^2, T by a Chebyshev fit on that range
// (tools/gen_log_fit.py: 7 terms for double, 3 for float, each under a
// twentieth of an ulp); e ln 2 from a head of ln 2 short enough that e
// times it is exact.
template <class Vector>
inline Vector log_of(Vector x) {
  using Lanes = IntLanes<Vector>;
  using Int = typename Lanes::type;
  constexpr bool kDouble = sizeof(typename Lanes::type{}[0]) == 8;
  const Int bits = bits_as<Int>(x);
  const Int above_root_half = bits - bits_as<Int>(splat(x, 0x1.6a09e667f3bcdp-1));
  const Int e = above_root_half >> Lanes::kMantissaBits;
  // (shifted unsigned: e is negative below 1)
  using Unsigned = typename Lanes::unsigned_type;
  const Vector m = bits_as<Vector>(bits - Int(Unsigned(e) << Lanes::kMantissaBits));
  const Vector one = splat(x, 1.0);
  const Vector s = simd::div(simd::sub(m, one), simd::add(m, one));
  const Vector z = simd::mul(s, s);
#include "distributions/kernels/log_fit.inc"
  Vector tail;
  if constexpr (kDouble) tail = estrin(z, kLogFit);
  else tail = estrin(z, kLogFitF);
  const Vector two_s = simd::add(s, s);
  const Vector log_m = simd::scale_add(tail, simd::mul(s, z), two_s);
  // e exactly as a float: 1.5 * 2^p + e, less 1.5 * 2^p.
  const Vector magic = splat(x, kDouble ? 0x1.8p52 : 0x1.8p23);
  const Vector exponent = simd::sub(bits_as<Vector>(bits_as<Int>(magic) + e), magic);
  const double ln2_head = kDouble ? 0x1.62e42fefa4p-1 : 0x1.62e4p-1;
  const double ln2_tail = kDouble ? -0x1.8432a1b0e2634p-43 : 0x1.7f7d1cp-20;
  return simd::scale_add(exponent, splat(x, ln2_head),
                         simd::scale_add(exponent, splat(x, ln2_tail), log_m));
}

// e^x.  x = k ln 2 + r, |r| <= ln 2 / 2 (from a two-part ln 2 whose head
// times k is exact), e^r by its Taylor series (degree 13 for double, 7 for
// float), 2^k applied in two halves so that no factor leaves the normal
// range.  x is first clamped to +-1100 (+-150 for float), where e^x has
// overflowed or underflowed already.
template <class Vector>
inline Vector exp_of(Vector x) {
  using Lanes = IntLanes<Vector>;
  using Int = typename Lanes::type;
  constexpr bool kDouble = sizeof(typename Lanes::type{}[0]) == 8;
  const double limit = kDouble ? 1100.0 : 150.0;
  x = simd::min(simd::max(x, splat(x, -limit)), splat(x, limit));
  const Vector magic = splat(x, kDouble ? 0x1.8p52 : 0x1.8p23);
  const Vector shifted = simd::scale_add(x, splat(x, 0x1.71547652b82fep+0), magic);
  const Vector k = simd::sub(shifted, magic);
  const double ln2_head = kDouble ? 0x1.62e42fefa4p-1 : 0x1.62e4p-1;
  const double ln2_tail = kDouble ? -0x1.8432a1b0e2634p-43 : 0x1.7f7d1cp-20;
  Vector r = simd::scale_add(k, splat(x, -ln2_head), x);
  r = simd::scale_add(k, splat(x, -ln2_tail), r);
  // 1 / j!, j = 0, 1, ...
  static constexpr double kTaylor[] = {1.0,
                                       1.0,
                                       1.0 / 2,
                                       1.0 / 6,
                                       1.0 / 24,
                                       1.0 / 120,
                                       1.0 / 720,
                                       1.0 / 5040,
                                       1.0 / 40320,
                                       1.0 / 362880,
                                       1.0 / 3628800,
                                       1.0 / 39916800,
                                       1.0 / 479001600,
                                       1.0 / 6227020800.0};
  static constexpr double kTaylorF[] = {1.0,       1.0,        1.0 / 2,   1.0 / 6,
                                        1.0 / 24,  1.0 / 120,  1.0 / 720, 1.0 / 5040};
  Vector p;
  if constexpr (kDouble) p = horner_over_estrin<3>(r, kTaylor);
  else p = horner_over_estrin<3>(r, kTaylorF);
  const Int whole = bits_as<Int>(shifted) - bits_as<Int>(magic);
  const Int half = whole >> 1;
  using Unsigned = typename Lanes::unsigned_type;
  const Vector first = bits_as<Vector>(Unsigned(half + Lanes::kBias) << Lanes::kMantissaBits);
  const Vector second =
      bits_as<Vector>(Unsigned(whole - half + Lanes::kBias) << Lanes::kMantissaBits);
  return simd::mul(simd::mul(p, first), second);
}

// tan(pi (u - 1/2)) for u in (0, 1).  With a = |u - 1/2| and w = min(u, 1 - u)
// = 1/2 - a (both exact), b = min(a, w) lies in [0, 1/4]; T = tan(pi b / 2)
// by a Chebyshev fit of tan(pi h) / h in h^2 on h in [0, 1/8] (mpmath's
// chebyfit: 10 terms for double, 5 for float), and tan(pi b) = 2T / (1 - T^2),
// or its reciprocal where b is w, by one division.
template <class Vector>
inline Vector tan_pi_centred_of(Vector u) {
  using Int = typename IntLanes<Vector>::type;
  constexpr bool kDouble = sizeof(typename IntLanes<Vector>::type{}[0]) == 8;
  const Vector half = splat(u, 0.5), one = splat(u, 1.0);
  const Vector t = simd::sub(u, half);
  const Vector a = bits_as<Vector>(bits_as<Int>(t) & ~bits_as<Int>(splat(u, -0.0)));
  const Vector w = simd::min(u, simd::sub(one, u));
  const Int beyond_quarter = (Int)(bits_as<Int>(a) > bits_as<Int>(w));
  const Vector h = simd::mul(simd::min(a, w), half);
  const Vector z = simd::mul(h, h);
#include "distributions/kernels/tan_pi_fit.inc"
  Vector p;
  if constexpr (kDouble) p = horner_over_estrin<2>(z, kTanPiFit);
  else p = horner_over_estrin<2>(z, kTanPiFitF);
  const Vector tangent = simd::mul(h, p);
  const Vector twice = simd::add(tangent, tangent);
  const Vector rest = simd::scale_add(tangent, simd::sub(splat(u, 0.0), tangent), one);
  const Vector value = simd::div(select(beyond_quarter, rest, twice),
                                 select(beyond_quarter, twice, rest));
  return flip_sign_by(value, t);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
