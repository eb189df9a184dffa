/* SPDX-License-Identifier: Apache-2.0 */
// The types of this variant's method tables: one row per engine kind and per
// distribution kind.  Every exported engine or distribution operation checks
// its handles, reads the kind stored first in the record and calls the slot of
// that kind's row.  The tables themselves are defined above the kinds, in
// dispatch/methods.cpp.
#ifndef KESTREL_FRAME_METHODS_H
#define KESTREL_FRAME_METHODS_H

#include "frame/records.h"
#include "frame/status.h"
#include "frame/variant.h"

#define KESTREL_FOR_BLOCK_SIZES(X, prefix) \
  X(prefix, 1) X(prefix, 2) X(prefix, 4) X(prefix, 8) X(prefix, 16) X(prefix, 32)

namespace kestrel {
namespace KESTREL_VARIANT {

template <Element E>
struct VectorOf;
template <>
struct VectorOf<Element::float_> { using type = F32; };
template <>
struct VectorOf<Element::double_> { using type = F64; };

// A block or generator of a row's slot: inlined wherever it is called
// directly (the stream layer's fills of one kind), while the slot, its
// address, is its out-of-line copy.
#define KESTREL_BLOCK_KERNEL __attribute__((always_inline)) KESTREL_REGCALL

// (engine) -> block of raw values.
template <Element E, int N>
using EngineBlockFn = Block<E, N>(KESTREL_REGCALL *)(kestrel_engine);
// (engine, offset o, factor f) -> o + f * C(r) for the next N raw outputs r.
template <Element E, int N>
using RealBlockFn = Block<E, N>(KESTREL_REGCALL *)(
    kestrel_engine, typename VectorOf<E>::type, typename VectorOf<E>::type);
// (engine, o, f, bound) -> min(bound, o + f * C(r)), for the records whose
// values can otherwise come out above their bound.
template <Element E, int N>
using BoundedRealBlockFn = Block<E, N>(KESTREL_REGCALL *)(
    kestrel_engine, typename VectorOf<E>::type, typename VectorOf<E>::type,
    typename VectorOf<E>::type);

// o + f * x, the value itself or, given a bound, the bound where the value
// lies above it: NaN and a value equal to the bound stay as they are (min
// returns its second operand then).
template <class Vector>
inline Vector bounded(Vector value) {
  return value;
}
template <class Vector>
inline Vector bounded(Vector value, Vector bound) {
  return simd::min(bound, value);
}
// (engine, distribution) -> block of distributed values.
template <Element E, int N>
using DistributionBlockFn = Block<E, N>(KESTREL_REGCALL *)(kestrel_engine,
                                                           kestrel_distribution);

#define KESTREL_REAL_SLOT(element, n) \
  RealBlockFn<Element::element##_, n> element##n;
#define KESTREL_BOUNDED_REAL_SLOT(element, n) \
  BoundedRealBlockFn<Element::element##_, n> bounded_##element##n;
#define KESTREL_ENGINE_SLOT(element, n) \
  EngineBlockFn<Element::element##_, n> element##n;
#define KESTREL_DISTRIBUTION_SLOT(element, n) \
  DistributionBlockFn<Element::element##_, n> element##n;

// Construction is no slot: each kind has its own exported constructors.
struct EngineMethods {
  int32_t kind;  // KESTREL_ENGINE_*, the row's index
  kestrel_engine(KESTREL_REGCALL *copy)(kestrel_engine);
  kestrel_engine(KESTREL_REGCALL *destroy)(kestrel_engine);
  kestrel_engine(KESTREL_REGCALL *skipahead)(kestrel_engine, int64_t count);
  kestrel_engine(KESTREL_REGCALL *leapfrog)(kestrel_engine, int32_t offset,
                                            int32_t stride);
  KESTREL_FOR_BLOCK_SIZES(KESTREL_REAL_SLOT, float)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_REAL_SLOT, double)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_ENGINE_SLOT, uint)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_ENGINE_SLOT, ulong)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_BOUNDED_REAL_SLOT, float)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_BOUNDED_REAL_SLOT, double)
  F32 float_scale;   // the kind's float scale in every lane
  F64 double_scale;  // the kind's double scale in every lane
  // Single values: the first of a block of one, for generate_uint and
  // generate_ulong to reach by a tail call.
  uint32_t(KESTREL_REGCALL *uint_value)(kestrel_engine);
  uint64_t(KESTREL_REGCALL *ulong_value)(kestrel_engine);
};

struct DistributionMethods {
  int32_t kind;  // the distribution kind, the row's index
  kestrel_distribution(KESTREL_REGCALL *destroy)(kestrel_distribution);
  KESTREL_FOR_BLOCK_SIZES(KESTREL_DISTRIBUTION_SLOT, int)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_DISTRIBUTION_SLOT, float)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_DISTRIBUTION_SLOT, double)
  int32_t(KESTREL_REGCALL *int_value)(kestrel_engine, kestrel_distribution);  // for generate_int
};

#undef KESTREL_REAL_SLOT
#undef KESTREL_BOUNDED_REAL_SLOT
#undef KESTREL_ENGINE_SLOT
#undef KESTREL_DISTRIBUTION_SLOT

// Row k of engine_methods is the row of engine kind k.
#define KESTREL_ENGINE_KIND_AT_ITS_INDEX_(NAME, name, number, raw_bits, seed_bits) \
  static_assert(KESTREL_ENGINE_##NAME == KESTREL_ENGINE_INDEX_##NAME,              \
                "engine kinds are numbered in the order of KESTREL_ENGINE_KINDS");
KESTREL_ENGINE_KINDS(KESTREL_ENGINE_KIND_AT_ITS_INDEX_)
#undef KESTREL_ENGINE_KIND_AT_ITS_INDEX_

extern const EngineMethods engine_methods[KESTREL_ENGINE_KIND_COUNT];
// One row per distribution kind (distributions/distributions.h lists them).
extern const DistributionMethods distribution_methods[];

inline const EngineMethods &methods_of(kestrel_engine engine) {
  return engine_methods[kind_of(engine)];
}
inline const DistributionMethods &methods_of(kestrel_distribution distribution) {
  return distribution_methods[kind_of(distribution)];
}

// The engine's raw block of N: row.uint<N> or row.ulong<N>.
template <Element E, int N>
inline EngineBlockFn<E, N> raw_block(const EngineMethods &row) {
#define KESTREL_RAW_SLOT_OF(element, n) \
  if constexpr (E == Element::element##_ && N == n) return row.element##n;
  KESTREL_FOR_BLOCK_SIZES(KESTREL_RAW_SLOT_OF, uint)
  KESTREL_FOR_BLOCK_SIZES(KESTREL_RAW_SLOT_OF, ulong)
#undef KESTREL_RAW_SLOT_OF
}

// Lane 0 of a block, as a scalar.
template <class Scalar, class BlockT>
inline Scalar first_value(const BlockT &block) {
  Scalar value;
  __builtin_memcpy(&value, &block, sizeof value);
  return value;
}

// A single-value slot: the first value of `block`'s block of one, the block
// inlined, so that a single value costs no more calls than a block.
template <class Scalar, auto block, class... Handles>
__attribute__((flatten)) KESTREL_REGCALL Scalar single_value(Handles... handles) {
  return first_value<Scalar>(block(handles...));
}

// The shared unsupported operation of each slot shape: STATUS_UNSUPPORTED and
// the zero result of the shape, touching no record.
template <class Result, class... Arguments>
KESTREL_REGCALL Result unsupported(Arguments...) {
  report(STATUS_UNSUPPORTED);
  return Result{};
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_FRAME_METHODS_H
