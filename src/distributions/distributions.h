/* SPDX-License-Identifier: Apache-2.0 */
// Distribution records of this variant and their generators: uniform int,
// float and double blocks, normal float and double blocks.  A generator does
// no random work itself: it forms an offset and a factor from the record and
// the engine kind's scale vector, calls the engine's real-valued block of the
// same size once, and transforms what comes back.
#ifndef KESTREL_DISTRIBUTIONS_DISTRIBUTIONS_H
#define KESTREL_DISTRIBUTIONS_DISTRIBUTIONS_H

#include "distributions/kernels/erfinv.h"
#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// Distribution kinds, listed once: X(Name, name, number), number being the
// kind's row in distribution_methods.
#define KESTREL_DISTRIBUTION_KINDS(X) \
  X(Uniform, uniform, 0)              \
  X(Normal, normal, 1)                \
  X(OpenUniform, open_uniform, 2)     \
  X(Exponential, exponential, 3)      \
  X(Rayleigh, rayleigh, 4)            \
  X(Laplace, laplace, 5)              \
  X(Logistic, logistic, 6)            \
  X(Gumbel, gumbel, 7)                \
  X(Cauchy, cauchy, 8)                \
  X(Lognormal, lognormal, 9)          \
  X(Weibull, weibull, 10)             \
  X(Pareto, pareto, 11)               \
  X(Gamma, gamma, 12)                 \
  X(Poisson, poisson, 13)             \
  X(Binomial, binomial, 14)           \
  X(Bernoulli, bernoulli, 15)         \
  X(Geometric, geometric, 16)         \
  X(ChiSquare, chi_square, 17)        \
  X(StudentT, student_t, 18)          \
  X(Beta, beta, 19)                   \
  X(FisherF, fisher_f, 20)            \
  X(NegativeBinomial, negative_binomial, 21) \
  X(Hypergeometric, hypergeometric, 22)

#define KESTREL_DISTRIBUTION_KIND_CONSTANT_(Name, name, number) k##Name = number,
enum : int32_t { KESTREL_DISTRIBUTION_KINDS(KESTREL_DISTRIBUTION_KIND_CONSTANT_) };
#undef KESTREL_DISTRIBUTION_KIND_CONSTANT_
#define KESTREL_DISTRIBUTION_KIND_ONE_(Name, name, number) +1
constexpr int kDistributionKinds = 0 KESTREL_DISTRIBUTION_KINDS(KESTREL_DISTRIBUTION_KIND_ONE_);
#undef KESTREL_DISTRIBUTION_KIND_ONE_

// location, spread and shape hold one parameter in every lane: float lanes
// for a record made by the float operations, double lanes otherwise.  bound
// holds the uniform kind's b (mean + deviation, rounded to nearest, for the
// normal kind's parameters), and for the kinds of distributions/transformed.h
// the largest value below 1; bounded is nonzero where a + (b - a) * u can
// come out above it.
struct alignas(kVectorBytes) DistributionRecord {
  int32_t kind;
  int32_t bounded;
  F64 location;
  F64 spread;
  F64 bound;
  F64 shape;
};

// What a constructor or update writes into a record besides its kind.
struct RecordLanes {
  F64 location;
  F64 spread;
  F64 bound;
  int32_t bounded;
  F64 shape;
};
// A record of `kind` holding `lanes`, or null (STATUS_NO_MEMORY).
kestrel_distribution make_record(int32_t kind, const RecordLanes &lanes);
// The record with its lanes replaced, or null (STATUS_NULL_DISTRIBUTION).
kestrel_distribution update_record(kestrel_distribution distribution, const RecordLanes &lanes);
static_assert(offsetof(DistributionRecord, location) == kVectorBytes, "layout");

// new_<name>_distribution_<element> parameters and its update, through
// `bool rejected_<name>(arguments..., RecordLanes &)` (true: refused,
// STATUS_BAD_ARGUMENT, before any allocation and before the handle check of
// the update), for a record of `kind`.
#define KESTREL_RECORD_CONSTRUCTORS(name, kind, element, parameters, arguments)                 \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(new_##name##_distribution_##element)       \
  parameters {                                                                                 \
    RecordLanes lanes;                                                                         \
    if (rejected_##name(KESTREL_RECORD_ARGUMENTS_ arguments, lanes)) {                        \
      report(STATUS_BAD_ARGUMENT);                                                             \
      return nullptr;                                                                          \
    }                                                                                          \
    return make_record(kind, lanes);                                                           \
  }                                                                                            \
  KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(update_##name##_distribution_##element)(    \
      kestrel_distribution distribution, KESTREL_RECORD_ARGUMENTS_ parameters) {               \
    RecordLanes lanes;                                                                         \
    if (rejected_##name(KESTREL_RECORD_ARGUMENTS_ arguments, lanes)) {                        \
      report(STATUS_BAD_ARGUMENT);                                                             \
      return nullptr;                                                                          \
    }                                                                                          \
    return update_record(distribution, lanes);                                                 \
  }
#define KESTREL_RECORD_ARGUMENTS_(...) __VA_ARGS__

inline DistributionRecord *as_record(kestrel_distribution distribution) {
  return reinterpret_cast<DistributionRecord *>(distribution);
}

KESTREL_REGCALL kestrel_distribution delete_distribution_record(kestrel_distribution);

// The engine's real-valued block of N: row.float<N> or row.double<N>, and
// its bounded form.
template <Element E, int N>
inline RealBlockFn<E, N> real_block(const EngineMethods &row) {
#define KESTREL_REAL_SLOT_OF(element, n) \
  if constexpr (E == Element::element##_ && N == n) return row.element##n;
  KESTREL_FOR_BLOCK_SIZES(KESTREL_REAL_SLOT_OF, float)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_REAL_SLOT_OF, double)
#undef KESTREL_REAL_SLOT_OF
}
template <Element E, int N>
inline BoundedRealBlockFn<E, N> bounded_real_block(const EngineMethods &row) {
#define KESTREL_BOUNDED_SLOT_OF(element, n) \
  if constexpr (E == Element::element##_ && N == n) return row.bounded_##element##n;
  KESTREL_FOR_BLOCK_SIZES(KESTREL_BOUNDED_SLOT_OF, float)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_BOUNDED_SLOT_OF, double)
#undef KESTREL_BOUNDED_SLOT_OF
}

// The engine's row, read from its record (Row null: the exported blocks) or
// named when compiling (a stream fill of one kind, whose engine blocks then
// inline into its loop).
template <const EngineMethods *Row>
inline const EngineMethods &row_of(kestrel_engine engine) {
  if constexpr (Row == nullptr) return methods_of(engine);
  else return *Row;
}

template <Element E>
inline typename VectorOf<E>::type scale_of(const EngineMethods &row) {
  if constexpr (E == Element::float_) return row.float_scale;
  else return row.double_scale;
}

// a + (b - a) * scale * r, float or double, by a tail call to the engine's
// block: the bounded one for a record whose values can otherwise come out
// above b.
template <Element E, int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<E, N> uniform_real_block(kestrel_engine engine,
                                               kestrel_distribution distribution) {
  using Vector = typename VectorOf<E>::type;
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = row_of<Row>(engine);
  const Vector factor = simd::mul((Vector)d.spread, scale_of<E>(row));
  if (__builtin_expect(d.bounded != 0, 0)) {
    return bounded_real_block<E, N>(row)(engine, (Vector)d.location, factor, (Vector)d.bound);
  }
  return real_block<E, N>(row)(engine, (Vector)d.location, factor);
}

// floor(x) of every value of a block of N doubles, as a block of N ints.
template <int N>
__attribute__((always_inline)) inline Block<Element::int_, N> floors_of(
    const Block<Element::double_, N> &values) {
  constexpr int doubles = kVectorsPerBlock<Block<Element::double_, N>, F64>;
  U32 integers[doubles >= 2 ? doubles / 2 : 1];
  if constexpr (doubles == 1) {
    const simd::Int32Half low = simd::floor_to_int32(get_vector<F64>(values, 0));
    integers[0] = simd::join_int32(low, low);
  } else {
#pragma unroll
    for (int k = 0; k < doubles / 2; ++k) {
      integers[k] = simd::join_int32(simd::floor_to_int32(get_vector<F64>(values, 2 * k)),
                                     simd::floor_to_int32(get_vector<F64>(values, 2 * k + 1)));
    }
  }
  return to_block<Block<Element::int_, N>>(integers);
}

// a + (b - a) * scale * r through the double block, rounded down: never above
// b, since b - a is exact here.
template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::int_, N> uniform_int_block(kestrel_engine engine,
                                                          kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = row_of<Row>(engine);
  const F64 factor = simd::mul(d.spread, row.double_scale);
  return floors_of<N>(real_block<Element::double_, N>(row)(engine, d.location, factor));
}

// mean + s * x * P(x) for every vector x of `block`, in place, by the cubic
// kernel of its element type: the pieces of all vectors are located before
// any is evaluated.  Inlined always: a call would hold the block in memory.
template <class Vector, class BlockT>
__attribute__((always_inline)) inline void transform_by_cubic(BlockT &block, Vector s, Vector mean) {
  constexpr int vectors = kVectorsPerBlock<BlockT, Vector>;
  alignas(kVectorBytes) RowOffsets<Vector> rows[vectors];
  Vector r[vectors];
#pragma unroll
  for (int k = 0; k < vectors; ++k) r[k] = locate_cubic(get_vector<Vector>(block, k), rows[k]);
  keep_in_memory(rows);
#pragma unroll
  for (int k = 0; k < vectors; ++k) {
    const Vector x = get_vector<Vector>(block, k);
    put_vector(block, k, simd::scale_add(s, simd::mul(x, evaluate_cubic(rows[k], r[k])), mean));
  }
}

// mu + (x * P(x)) * sigma * sqrt(2), x = -1 + 2 * scale * r in [-1, 1].
template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::float_, N> normal_float_block(kestrel_engine engine,
                                                             kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = row_of<Row>(engine);
  const F32 mean = (F32)d.location;
  const F32 s = simd::mul((F32)d.spread, simd::splat_f32(0x1.6a09e6p+0f));  // sqrt(2)
  const F32 factor = simd::add(row.float_scale, row.float_scale);
  // The engine's block is made in this block's place and transformed there,
  // the pieces of all its vectors located before any is evaluated.
  Block<Element::float_, N> block =
      real_block<Element::float_, N>(row)(engine, simd::splat_f32(-1.0f), factor);
#if defined(KESTREL_VARIANT_archavx512)
#pragma unroll
  for (int k = 0; k < kVectorsPerBlock<decltype(block), F32>; ++k) {
    const F32 x = get_vector<F32>(block, k);
    put_vector(block, k, simd::scale_add(s, simd::mul(x, erfinv_ratio_quintic_f32(x)), mean));
  }
#else
  transform_by_cubic(block, s, mean);
#endif
  return block;
}

// The same from uniform(o, f), the engine's double block of N for the
// offset o = -1 and factor f = 2 scale given.
template <int N, class Uniform>
__attribute__((always_inline)) inline Block<Element::double_, N> normal_doubles_of(
    const DistributionRecord &d, F64 scale, Uniform uniform) {
  const F64 s = simd::mul(d.spread, simd::splat_f64(0x1.6a09e667f3bcdp+0));  // sqrt(2)
  Block<Element::double_, N> block = uniform(simd::splat_f64(-1.0), simd::add(scale, scale));
  transform_by_cubic(block, s, d.location);
  return block;
}

template <int N, const EngineMethods *Row = nullptr>
KESTREL_BLOCK_KERNEL Block<Element::double_, N> normal_double_block(
    kestrel_engine engine, kestrel_distribution distribution) {
  const EngineMethods &row = row_of<Row>(engine);
  return normal_doubles_of<N>(*as_record(distribution), row.double_scale, [&](F64 o, F64 f) {
    return real_block<Element::double_, N>(row)(engine, o, f);
  });
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
