/* SPDX-License-Identifier: Apache-2.0 */
// The blocks of the distributions made by one transformation of uniform
// (0, 1) values: open uniform, exponential, Rayleigh, Laplace, logistic,
// Gumbel, Cauchy, Weibull, Pareto; and lognormal, the exponential of normal
// values.  Each calls the engine's bounded real block once, with offset
// scale / 2, factor scale and bound the largest value below 1, so that
// u = (r + 1/2) scale lies in (0, 1) for every raw output r of every kind
// (rounding can take (r + 1/2) scale to 1 for the largest outputs, which
// the bound keeps below), and transforms the block in place, vector by
// vector, through kernels/elementary.h.
#ifndef KESTREL_DISTRIBUTIONS_TRANSFORMED_H
#define KESTREL_DISTRIBUTIONS_TRANSFORMED_H

#include "distributions/distributions.h"
#include "distributions/kernels/elementary.h"
#include "distributions/real_list.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Vector k of a block, the lanes past its end set to `fill` (a value every
// transformation takes without raising a floating-point exception flag).
template <class Vector, class BlockT>
inline Vector get_vector_filled(const BlockT &block, int k, Vector fill) {
  Vector v = fill;
  __builtin_memcpy(&v, reinterpret_cast<const unsigned char *>(&block) + k * sizeof(Vector),
                   kBytesPerVector<BlockT, Vector>);
  return v;
}

// The transformations of u in (0, 1), from the record's lanes; kOfNormal
// marks the one of normal values instead.
struct OfUniform {
  static constexpr bool kOfNormal = false;
};
template <class Vector>
struct OpenUniform : OfUniform {
  explicit OpenUniform(const DistributionRecord &) {}
  Vector operator()(Vector u) const { return u; }
};
// spread holds -scale: -scale log u.
template <class Vector>
struct Exponential : OfUniform {
  Vector factor;
  explicit Exponential(const DistributionRecord &d) : factor((Vector)d.spread) {}
  Vector operator()(Vector u) const { return simd::mul(factor, log_of(u)); }
};
// spread holds scale: scale sqrt(-2 log u).
template <class Vector>
struct Rayleigh : OfUniform {
  Vector scale;
  explicit Rayleigh(const DistributionRecord &d) : scale((Vector)d.spread) {}
  Vector operator()(Vector u) const {
    return simd::mul(scale, simd::sqrt(simd::mul(log_of(u), splat(u, -2.0))));
  }
};
// location + scale log(2 w), w = min(u, 1 - u) (exact), its sign turned
// for u above 1/2.
template <class Vector>
struct Laplace : OfUniform {
  Vector location, scale;
  explicit Laplace(const DistributionRecord &d)
      : location((Vector)d.location), scale((Vector)d.spread) {}
  Vector operator()(Vector u) const {
    const Vector w = simd::min(u, simd::sub(splat(u, 1.0), u));
    const Vector x = flip_sign_by(log_of(simd::add(w, w)), simd::sub(splat(u, 0.5), u));
    return simd::scale_add(x, scale, location);
  }
};
// location + scale log(w / (1 - w)), w as for Laplace, the sign turned
// likewise.
template <class Vector>
struct Logistic : OfUniform {
  Vector location, scale;
  explicit Logistic(const DistributionRecord &d)
      : location((Vector)d.location), scale((Vector)d.spread) {}
  Vector operator()(Vector u) const {
    const Vector one = splat(u, 1.0);
    const Vector w = simd::min(u, simd::sub(one, u));
    const Vector x =
        flip_sign_by(log_of(simd::div(w, simd::sub(one, w))), simd::sub(splat(u, 0.5), u));
    return simd::scale_add(x, scale, location);
  }
};
// spread holds -scale: location - scale log(-log u).
template <class Vector>
struct Gumbel : OfUniform {
  Vector location, factor;
  explicit Gumbel(const DistributionRecord &d)
      : location((Vector)d.location), factor((Vector)d.spread) {}
  Vector operator()(Vector u) const {
    const Vector e = simd::sub(splat(u, 0.0), log_of(u));
    return simd::scale_add(log_of(e), factor, location);
  }
};
// location + scale tan(pi (u - 1/2)).
template <class Vector>
struct Cauchy : OfUniform {
  Vector location, scale;
  explicit Cauchy(const DistributionRecord &d)
      : location((Vector)d.location), scale((Vector)d.spread) {}
  Vector operator()(Vector u) const {
    return simd::scale_add(tan_pi_centred_of(u), scale, location);
  }
};
// spread holds scale, shape 1 / k: scale exp(log(-log u) / k).
template <class Vector>
struct Weibull : OfUniform {
  Vector scale, inverse_shape;
  explicit Weibull(const DistributionRecord &d)
      : scale((Vector)d.spread), inverse_shape((Vector)d.shape) {}
  Vector operator()(Vector u) const {
    const Vector e = simd::sub(splat(u, 0.0), log_of(u));
    return simd::mul(scale, exp_of(simd::mul(log_of(e), inverse_shape)));
  }
};
// spread holds scale, shape -1 / alpha: scale u^(-1/alpha).
template <class Vector>
struct Pareto : OfUniform {
  Vector scale, exponent;
  explicit Pareto(const DistributionRecord &d)
      : scale((Vector)d.spread), exponent((Vector)d.shape) {}
  Vector operator()(Vector u) const {
    return simd::mul(scale, exp_of(simd::mul(log_of(u), exponent)));
  }
};

// exp(mean + sigma z), z of the normal kind's block.
template <class Vector>
struct Lognormal {
  static constexpr bool kOfNormal = true;
  explicit Lognormal(const DistributionRecord &) {}
  Vector operator()(Vector z) const { return exp_of(z); }
};

// Row: the engine's row when named at compile time (the stream's fused
// fills), else null and read from the record.
template <template <class> class Transform, Element E, int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<E, N> transformed_block(kestrel_engine engine,
                                                   kestrel_distribution distribution) {
  using Vector = typename VectorOf<E>::type;
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = row_of<Row>(engine);
  const Vector scale = scale_of<E>(row);
  Block<E, N> block;
  if constexpr (!Transform<Vector>::kOfNormal) {
    block = bounded_real_block<E, N>(row)(engine, simd::mul(scale, splat(scale, 0.5)), scale,
                                          (Vector)d.bound);
  } else if constexpr (E == Element::float_) {
    block = normal_float_block<N, Row>(engine, distribution);
  } else {
    block = normal_double_block<N, Row>(engine, distribution);
  }
  const Transform<Vector> transform(d);
  const Vector fill = splat(scale, 0.5);
  for (int k = 0; k < kVectorsPerBlock<Block<E, N>, Vector>; ++k)
    put_vector(block, k, transform(get_vector_filled(block, k, fill)));
  return block;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
