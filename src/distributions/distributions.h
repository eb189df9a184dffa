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

constexpr int32_t kUniform = 0;
constexpr int32_t kNormal = 1;

// location and spread hold one parameter in every lane: float lanes for a
// record made by the float operations, double lanes otherwise.
struct alignas(kVectorBytes) DistributionRecord {
  int32_t kind;
  F64 location;
  F64 spread;
};
static_assert(offsetof(DistributionRecord, location) == kVectorBytes, "layout");

inline DistributionRecord *as_record(kestrel_distribution distribution) {
  return reinterpret_cast<DistributionRecord *>(distribution);
}

KESTREL_REGCALL kestrel_distribution delete_distribution_record(kestrel_distribution);

// The engine's real-valued block of N: row.float<N> or row.double<N>.
template <Element E, int N>
inline RealBlockFn<E, N> real_block(const EngineMethods &row) {
#define KESTREL_REAL_SLOT_OF(element, n) \
  if constexpr (E == Element::element##_ && N == n) return row.element##n;
  KESTREL_FOR_BLOCK_SIZES(KESTREL_REAL_SLOT_OF, float)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_REAL_SLOT_OF, double)
#undef KESTREL_REAL_SLOT_OF
}

// A block as whole vectors, lanes past the block zero.
template <class Vector, class BlockT>
struct VectorsOf {
  static constexpr int count =
      sizeof(BlockT) > sizeof(Vector) ? int(sizeof(BlockT) / sizeof(Vector)) : 1;
  Vector v[count];
  explicit VectorsOf(const BlockT &block) : v{} { __builtin_memcpy(v, &block, sizeof block); }
};

template <int N>
KESTREL_REGCALL Block<Element::float_, N> uniform_float_block(
    kestrel_engine engine, kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = methods_of(engine);
  const F32 factor = simd::mul((F32)d.spread, row.float_scale);
  return real_block<Element::float_, N>(row)(engine, (F32)d.location, factor);
}

template <int N>
KESTREL_REGCALL Block<Element::double_, N> uniform_double_block(
    kestrel_engine engine, kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = methods_of(engine);
  const F64 factor = simd::mul(d.spread, row.double_scale);
  return real_block<Element::double_, N>(row)(engine, d.location, factor);
}

// a + (b - a) * scale * r through the double block, rounded down.
template <int N>
KESTREL_REGCALL Block<Element::int_, N> uniform_int_block(kestrel_engine engine,
                                                          kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = methods_of(engine);
  const F64 factor = simd::mul(d.spread, row.double_scale);
  const VectorsOf<F64, Block<Element::double_, N>> values(
      real_block<Element::double_, N>(row)(engine, d.location, factor));
  constexpr int doubles = VectorsOf<F64, Block<Element::double_, N>>::count;
  U32 integers[doubles >= 2 ? doubles / 2 : 1];
  if constexpr (doubles == 1) {
    const simd::Int32Half low = simd::floor_to_int32(values.v[0]);
    integers[0] = simd::join_int32(low, low);
  } else {
#pragma unroll
    for (int k = 0; k < doubles / 2; ++k) {
      integers[k] = simd::join_int32(simd::floor_to_int32(values.v[2 * k]),
                                     simd::floor_to_int32(values.v[2 * k + 1]));
    }
  }
  return to_block<Block<Element::int_, N>>(integers);
}

// mu + (x * P(x)) * sigma * sqrt(2), x = -1 + 2 * scale * r in [-1, 1].
template <int N>
KESTREL_REGCALL Block<Element::float_, N> normal_float_block(kestrel_engine engine,
                                                             kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = methods_of(engine);
  const F32 mean = (F32)d.location;
  const F32 s = simd::mul((F32)d.spread, simd::splat_f32(0x1.6a09e6p+0f));  // sqrt(2)
  const F32 factor = simd::add(row.float_scale, row.float_scale);
  VectorsOf<F32, Block<Element::float_, N>> x(
      real_block<Element::float_, N>(row)(engine, simd::splat_f32(-1.0f), factor));
#pragma unroll
  for (F32 &lane : x.v) {
    const F32 t = simd::mul(lane, erfinv_ratio_f32(lane));
    lane = simd::scale_add(s, t, mean);
  }
  return to_block<Block<Element::float_, N>>(x.v);
}

template <int N>
KESTREL_REGCALL Block<Element::double_, N> normal_double_block(
    kestrel_engine engine, kestrel_distribution distribution) {
  const DistributionRecord &d = *as_record(distribution);
  const EngineMethods &row = methods_of(engine);
  const F64 s = simd::mul(d.spread, simd::splat_f64(0x1.6a09e667f3bcdp+0));  // sqrt(2)
  const F64 factor = simd::add(row.double_scale, row.double_scale);
  VectorsOf<F64, Block<Element::double_, N>> x(
      real_block<Element::double_, N>(row)(engine, simd::splat_f64(-1.0), factor));
#pragma unroll
  for (F64 &lane : x.v) {
    const F64 t = simd::mul(lane, erfinv_ratio_cubic_f64(lane));
    lane = simd::scale_add(s, t, d.location);
  }
  return to_block<Block<Element::double_, N>>(x.v);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
