/* SPDX-License-Identifier: Apache-2.0 */
// Gamma blocks: Marsaglia and Tsang's rejection method, with the boost
// x U^(1/a) of a sample of shape a + 1 for shape a < 1, computed in double
// for both elements (float blocks round the double values once).
//
// Candidates come from the engine in order, each from the next 2 raw values
// (3 with the boost): z, the normal value of the first; u, the uniform of
// the second; w, the boost's uniform of the third.  A block of N takes the
// first N accepted candidates, drawing in rounds of at most as many
// candidates as it still needs (and at most one vector of them), so it
// never draws a candidate past its last value: the values of a stream, and
// where its engine stands after them, do not depend on how a request is
// split into blocks.
//
// Record lanes (double): location d = a' - 1/3, shape c = 1 / sqrt(9 d),
// a' = a or a + 1 (boosted); spread the scale; bound 1 / a; bounded nonzero
// for the boost.
#ifndef KESTREL_DISTRIBUTIONS_GAMMA_H
#define KESTREL_DISTRIBUTIONS_GAMMA_H

#include "distributions/distributions.h"
#include "distributions/kernels/elementary.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// count (at most 3 vectors' worth) values o + f C(r) of the engine, in
// order, through its blocks of the powers of two that make up count.
inline void draw_doubles(kestrel_engine engine, const EngineMethods &row, int count, F64 o,
                         F64 f, double *out) {
#define KESTREL_DRAW_PIECE_(element, n)                              \
  if (count & n) {                                                   \
    const Block<Element::double_, n> piece = row.double##n(engine, o, f); \
    __builtin_memcpy(out, &piece, n * sizeof(double));               \
    out += n;                                                        \
  }
  static_assert(3 * kDoubleLanes < 64, "a round fits the blocks up to 32");
  KESTREL_DRAW_PIECE_(double, 32)
  KESTREL_DRAW_PIECE_(double, 16)
  KESTREL_DRAW_PIECE_(double, 8)
  KESTREL_DRAW_PIECE_(double, 4)
  KESTREL_DRAW_PIECE_(double, 2)
  KESTREL_DRAW_PIECE_(double, 1)
#undef KESTREL_DRAW_PIECE_
}

template <Element E>
struct ScalarOf;
template <>
struct ScalarOf<Element::float_> { using type = float; };
template <>
struct ScalarOf<Element::double_> { using type = double; };

template <Element E, int N>
KESTREL_REGCALL Block<E, N> gamma_block(kestrel_engine engine,
                                        kestrel_distribution distribution) {
  using T = typename ScalarOf<E>::type;
  const DistributionRecord &rec = *as_record(distribution);
  const EngineMethods &row = methods_of(engine);
  const int per_candidate = rec.bounded ? 3 : 2;
  const F64 scale = row.double_scale;
  // x = -1 + 2 scale r, as the normal kind draws it; u = (x + 1) / 2.
  const F64 o = simd::splat_f64(-1.0), f = simd::add(scale, scale);
  const F64 half = simd::splat_f64(0.5), one = simd::splat_f64(1.0);
  const F64 lowest = simd::mul(scale, half), below_one = simd::splat_f64(0x1.fffffffffffffp-1);
  const F64 d = rec.location, c = rec.shape, inverse_shape = rec.bound;
  const F64 infinity = simd::splat_f64(__builtin_inf());
  T values[N];
  int filled = 0;
  while (filled < N) {
    const int want = N - filled < kDoubleLanes ? N - filled : kDoubleLanes;
    double raw[3 * kDoubleLanes];
    draw_doubles(engine, row, want * per_candidate, o, f, raw);
    alignas(kVectorBytes) double lanes[3][kDoubleLanes];
    for (int j = 0; j < kDoubleLanes; ++j) {
      for (int i = 0; i < 3; ++i)
        lanes[i][j] = j < want && i < per_candidate ? raw[j * per_candidate + i] : 0.0;
    }
    F64 x, y, b;
    __builtin_memcpy(&x, lanes[0], sizeof x);
    __builtin_memcpy(&y, lanes[1], sizeof y);
    __builtin_memcpy(&b, lanes[2], sizeof b);
    const F64 z = simd::mul(simd::mul(x, erfinv_ratio_cubic_f64(x)),
                            simd::splat_f64(0x1.6a09e667f3bcdp+0));  // sqrt(2)
    auto uniform = [&](F64 v) {
      return simd::min(simd::max(simd::scale_add(v, half, half), lowest), below_one);
    };
    const F64 u = uniform(y);
    const F64 t = simd::scale_add(c, z, one);
    const F64 v = simd::mul(simd::mul(t, t), t);
    // 0 < v < infinity (the normal value of x = -1 or 1 is infinite)
    const VI64 v_bits = bits_as<VI64>(v);
    const VI64 positive = (VI64)(v_bits > VI64{}) & (VI64)(v_bits < bits_as<VI64>(infinity));
    const F64 v_or_one = select(positive, v, one);
    // log u < z^2 / 2 + d - d v + d log v
    const F64 bound = simd::scale_add(
        d, simd::add(simd::sub(one, v_or_one), log_of(v_or_one)), simd::mul(simd::mul(z, z), half));
    const VI64 accepted =
        positive & (VI64)(bits_as<VI64>(simd::sub(bound, log_of(u))) > VI64{});
    F64 value = simd::mul(simd::mul(d, v_or_one), rec.spread);
    if (rec.bounded) value = simd::mul(value, exp_of(simd::mul(log_of(uniform(b)), inverse_shape)));
    alignas(kVectorBytes) double out[kDoubleLanes];
    alignas(kVectorBytes) int64_t keep[kDoubleLanes];
    __builtin_memcpy(out, &value, sizeof out);
    __builtin_memcpy(keep, &accepted, sizeof keep);
    for (int j = 0; j < want; ++j)
      if (keep[j] != 0) values[filled++] = T(out[j]);
  }
  Block<E, N> block;
  __builtin_memcpy(&block, values, sizeof values);
  return block;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
