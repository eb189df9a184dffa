// SPDX-License-Identifier: Apache-2.0
// The stream interface's table of this variant.  Compiled once per variant
// with its instruction sets: the only unit of the stream layer whose code
// needs the variant's processor.  Its fills run the variant's inline blocks
// in one loop per engine kind (docs/internals.md, "The stream layer's
// fills"); everything else goes through the variant's exported functions.
#include <new>
#include <type_traits>

#include "dispatch/engine_rows.h"
#include "distributions/candidates.h"
#include "distributions/distributions.h"
#include "distributions/ranges.h"
#include "distributions/beta.h"
#include "distributions/binomial.h"
#include "distributions/discrete.h"
#include "distributions/geometric.h"
#include "distributions/hypergeometric.h"
#include "distributions/negative_binomial.h"
#include "distributions/multinomial.h"
#include "distributions/gamma.h"
#include "distributions/student_t.h"
#include "distributions/transformed.h"
#include "frame/variant.h"
#include "simd/processor.h"
#include "simd/streaming.h"
#include "stream/variant_ops.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

using stream::Shape;

// What a fill makes: Values::make<N, Row>(engine, record) is the block of N
// of the fill's exported block operation for an engine whose row is *Row
// (null: the row read from the record).  The generators take Row from here,
// so that with a row named when compiling every block inlines.
// Values::kStreams: whether fills larger than the last-level cache store
// past it; measured (docs/performance.md), it pays for the fills that make
// values about as fast as memory takes them, raw and uniform reals, and
// costs the slower ones a little.  The folded mt19937 forms below keep the
// decision of the fill they stand in for.

// Raw outputs (E uint_ or ulong_).
template <Element E>
struct RawValues {
  static constexpr bool kStreams = true;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine, kestrel_distribution) {
    return raw_block<E, N>(row_of<Row>(engine))(engine);
  }
};
template <Element E>
struct UniformValues {
  static constexpr bool kStreams = E != Element::int_;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    if constexpr (E == Element::int_) return uniform_int_block<N, Row>(engine, record);
    else return uniform_real_block<E, N, Row>(engine, record);
  }
};
#if defined(KESTREL_VARIANT_archavx2)
// The word engines' (mt19937's, philox4x32_10's) double blocks with the
// conversion's bias folded into the offset (word_doubles_folded).
template <const EngineMethods *Row>
constexpr bool kFoldsWordBias =
    Row->kind == KESTREL_ENGINE_MT19937 || Row->kind == KESTREL_ENGINE_PHILOX4X32_10;
template <int N, const EngineMethods *Row>
__attribute__((always_inline)) inline auto folded_word_doubles(kestrel_engine engine,
                                                               F64 folded_offset, F64 factor) {
  if constexpr (Row->kind == KESTREL_ENGINE_MT19937) {
    return mt19937_block<N, word_doubles_folded<N, Tempering>, F64, F64>(engine, folded_offset,
                                                                         factor);
  } else {
    static_assert(Row->kind == KESTREL_ENGINE_PHILOX4X32_10, "a word engine");
    return philox_block<N, word_doubles_folded<N, Untransformed>, F64, F64>(engine, folded_offset,
                                                                            factor);
  }
}
// Their uniform doubles, the record's location replaced by fused_fill by
// the folded offset.
struct FoldedWordDoubles {
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    const DistributionRecord &d = *as_record(record);
    return folded_word_doubles<N, Row>(engine, d.location, simd::mul(d.spread, Row->double_scale));
  }
};
// Their normal doubles, made from uniform ones of offset -1 and factor 2^-31,
// folded (fill_blocks' caller checks the constant).
struct FoldedWordNormals {
  static constexpr double kFoldedOffset = -1.0 - 2 * 0x1p-32 * simd::kU32Bias;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return normal_doubles_of<N>(*as_record(record), Row->double_scale, [&](F64, F64 f) {
      return folded_word_doubles<N, Row>(engine, simd::splat_f64(kFoldedOffset), f);
    });
  }
};
#endif
template <Element E>
struct NormalValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    if constexpr (E == Element::float_) return normal_float_block<N, Row>(engine, record);
    else return normal_double_block<N, Row>(engine, record);
  }
};
// The distributions of one transformation (distributions/transformed.h).
template <template <class> class Transform, Element E>
struct TransformedValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return transformed_block<Transform, E, N, Row>(engine, record);
  }
};
// The distributions sampled by rejection.
template <Element E>
struct GammaValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return gamma_block<E, N, Row>(engine, record);
  }
};
// Student's t and beta: F records fill through the beta blocks.
template <Element E>
struct StudentTValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return student_t_block<E, N, Row>(engine, record);
  }
};
template <Element E>
struct BetaValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return beta_block<E, N, Row>(engine, record);
  }
};
struct PoissonValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return poisson_block<N, Row>(engine, record);
  }
};
struct BinomialValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return binomial_block<N, Row>(engine, record);
  }
};
// The counts of one uniform value each.
struct BernoulliValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return bernoulli_block<N, Row>(engine, record);
  }
};
struct OpenUniformDoubles {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine, kestrel_distribution) {
    return open_uniform_doubles<N, Row>(engine);
  }
};
struct GeometricValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return geometric_block<N, Row>(engine, record);
  }
};
struct NegativeBinomialValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return negative_binomial_block<N, Row>(engine, record);
  }
};
struct HypergeometricValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    return hypergeometric_block<N, Row>(engine, record);
  }
};
// Any distribution kind through the exported blocks, dispatched per block:
// the fill of the kinds that have no fused one.
#define KESTREL_EXPORTED_BLOCK_OF(element, n) \
  if constexpr (N == n) return KESTREL_EXPORT(generate##n##_##element)(engine, record);
template <Element E>
struct ExportedValues {
  static constexpr bool kStreams = false;
  template <int N, const EngineMethods *Row>
  __attribute__((always_inline)) static auto make(kestrel_engine engine,
                                                  kestrel_distribution record) {
    if constexpr (E == Element::int_) {
      KESTREL_FOR_BLOCK_SIZES(KESTREL_EXPORTED_BLOCK_OF, int)
    } else if constexpr (E == Element::float_) {
      KESTREL_FOR_BLOCK_SIZES(KESTREL_EXPORTED_BLOCK_OF, float)
    } else {
      KESTREL_FOR_BLOCK_SIZES(KESTREL_EXPORTED_BLOCK_OF, double)
    }
  }
};
#undef KESTREL_EXPORTED_BLOCK_OF

// Stores the first N values of a block and moves the caller's pointer past them. A block may be
// wider than its values, as when one value comes back in a whole register; the extra bytes are not
// written, so nothing beyond the request is touched. Copying bytes also puts no demand on the
// alignment of `out`.
template <class T, int N, class Block>
inline void put(T *&out, const Block &block) {
  static_assert(sizeof(Block) >= N * sizeof(T), "block narrower than its values");
  __builtin_memcpy_inline(out, &block, N * sizeof(T));
  out += N;
}

// Blocks of one through sixteen for the low bits of n.
template <class T, class Values, const EngineMethods *Row>
__attribute__((always_inline)) inline void fill_small(size_t n, T *&out, kestrel_engine engine,
                                                      kestrel_distribution record) {
  if (n & 16) put<T, 16>(out, Values::template make<16, Row>(engine, record));
  if (n & 8) put<T, 8>(out, Values::template make<8, Row>(engine, record));
  if (n & 4) put<T, 4>(out, Values::template make<4, Row>(engine, record));
  if (n & 2) put<T, 2>(out, Values::template make<2, Row>(engine, record));
  if (n & 1) put<T, 1>(out, Values::template make<1, Row>(engine, record));
}

// A block of 32 stored past the caches, vector by vector from the
// registers that hold it; `out` on the block's alignment.
template <class T, class BlockT>
__attribute__((always_inline)) inline void stream_block(T *out, const BlockT &block) {
  static_assert(sizeof(BlockT) % kVectorBytes == 0 && alignof(BlockT) >= kVectorBytes,
                "whole aligned vectors");
#pragma unroll
  for (int k = 0; k < int(sizeof(BlockT) / kVectorBytes); ++k)
    simd::stream_vector(reinterpret_cast<unsigned char *>(out) + k * kVectorBytes,
                        get_vector<VU64>(block, k));
}

// n values by blocks of 32 and one block of each smaller size that the rest
// needs.  Blocks never depend on how a request is split, so the values are
// those of any other split; that lets small blocks first bring `out` to the
// alignment of a block of 32, which is then made where it lies, or, for
// `streaming` fills, stored past the caches.
template <class T, class Values, const EngineMethods *Row>
__attribute__((always_inline)) inline void fill_blocks(size_t n, T *out, kestrel_engine engine,
                                                       kestrel_distribution record,
                                                       bool streaming = false) {
  using Block32 = decltype(Values::template make<32, Row>(engine, record));
  constexpr uintptr_t kAlignment = alignof(Block32);
  const uintptr_t address = reinterpret_cast<uintptr_t>(out);
  if (n >= 64 && address % sizeof(T) == 0) {
    const size_t lead = (kAlignment - address % kAlignment) % kAlignment / sizeof(T);
    fill_small<T, Values, Row>(lead, out, engine, record);
    n -= lead;
    if (streaming) {
      for (size_t blocks = n / 32; blocks != 0; --blocks, out += 32)
        stream_block(out, Values::template make<32, Row>(engine, record));
      simd::streaming_fence();
    } else {
      for (size_t blocks = n / 32; blocks != 0; --blocks, out += 32)
        ::new (static_cast<void *>(out)) Block32(Values::template make<32, Row>(engine, record));
    }
  } else {
    for (size_t blocks = n / 32; blocks != 0; --blocks)
      put<T, 32>(out, Values::template make<32, Row>(engine, record));
  }
  fill_small<T, Values, Row>(n % 32, out, engine, record);
}

// Whether a fill of n values writes so many bytes that they would only
// push other data out of the caches before they reach memory.
template <class T, class Values>
bool streams(size_t n) {
  return Values::kStreams && n >= platform::streaming_store_bytes() / sizeof(T);
}

// run(engine) for an engine whose row *Row is named when compiling, so
// that its blocks inline into run's loop.  A congruential kind's lane
// vector stays in registers across the loop: run works on a copy of the
// record that nothing else can reach (and stores into the output cannot
// touch), copied back at the end.  mt19937 keeps its 624 words in its
// record, and philox4x32_10 its buffer of words.
template <const EngineMethods *Row, class Run>
__attribute__((always_inline)) inline void with_local_engine(kestrel_engine engine, Run run) {
  if constexpr (Row->kind == KESTREL_ENGINE_MT19937 || Row->kind == KESTREL_ENGINE_PHILOX4X32_10) {
    run(engine);
  } else {
    static_assert(Row->copy == &copy_congruential,
                  "a kind of another record: its fused fill needs its own copy");
    CongruentialEngine state;
    __builtin_memcpy(&state, as_record<CongruentialEngine>(engine), sizeof state);
    run(as_engine(&state));
    __builtin_memcpy(as_record<CongruentialEngine>(engine), &state, sizeof state);
  }
}

// The fused fill of one engine kind: the blocks, the engine's and the
// distribution's, inline into one loop.  The distribution record, too, is
// copied to where nothing else reaches it.
template <class T, class Values, const EngineMethods *Row>
__attribute__((flatten)) void fused_fill(kestrel_engine engine, kestrel_distribution record,
                                         size_t n, T *out) {
  DistributionRecord parameters;
  if (record != nullptr) __builtin_memcpy(&parameters, as_record(record), sizeof parameters);
  const kestrel_distribution local_record =
      record != nullptr ? reinterpret_cast<kestrel_distribution>(&parameters) : nullptr;
  const bool streaming = streams<T, Values>(n);
  // philox4x32_10's raw words come from its rounds straight into `out` (those
  // past the caches from its blocks).
  if constexpr (Row->kind == KESTREL_ENGINE_PHILOX4X32_10 &&
                (std::is_same_v<Values, RawValues<Element::uint_>> ||
                 std::is_same_v<Values, RawValues<Element::ulong_>>)) {
    if (!streaming) return write_words(as_record<PhiloxEngine>(engine), out, n * (sizeof(T) / 4));
  }
#if defined(KESTREL_VARIANT_archavx2)
  if constexpr (kFoldsWordBias<Row> && std::is_same_v<Values, UniformValues<Element::double_>>) {
    double folded;
    if (parameters.bounded == 0 &&
        fold_word_bias(parameters.location[0], simd::mul(parameters.spread, Row->double_scale)[0],
                       folded)) {
      parameters.location = simd::splat_f64(folded);
      return fill_blocks<T, FoldedWordDoubles, Row>(n, out, engine, local_record, streaming);
    }
  }
  if constexpr (kFoldsWordBias<Row> && std::is_same_v<Values, NormalValues<Element::double_>>) {
    double folded;
    if (fold_word_bias(-1.0, 2 * Row->double_scale[0], folded) &&
        folded == FoldedWordNormals::kFoldedOffset) {
      return fill_blocks<T, FoldedWordNormals, Row>(n, out, engine, local_record, streaming);
    }
  }
#endif
  with_local_engine<Row>(engine, [&](kestrel_engine local) {
    fill_blocks<T, Values, Row>(n, out, local, local_record, streaming);
  });
}

// One dispatch per fill, on the engine's kind.
#define KESTREL_FUSED_FILL_CASE(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                            \
    return fused_fill<T, Values, &rows::name##_methods>(engine, record, n, out);
template <class T, class Values>
void fill_by_kind(kestrel_engine engine, kestrel_distribution record, size_t n, T *out) {
  switch (kind_of(engine)) { KESTREL_ENGINE_KINDS(KESTREL_FUSED_FILL_CASE) }
}
#undef KESTREL_FUSED_FILL_CASE

// The distribution kinds with fused fills; the others fill through the
// exported blocks.
template <class T, Element E>
void fill_distribution(kestrel_engine engine, kestrel_distribution record, size_t n, T *out) {
  switch (kind_of(record)) {
    case kUniform:
      return fill_by_kind<T, UniformValues<E>>(engine, record, n, out);
    case kNormal:
      if constexpr (E != Element::int_)
        return fill_by_kind<T, NormalValues<E>>(engine, record, n, out);
      break;
#define KESTREL_TRANSFORMED_FILL_CASE(Name, name, arity, check, first_, second_) \
  case k##Name:                                                                 \
    if constexpr (E != Element::int_)                                           \
      return fill_by_kind<T, TransformedValues<Name, E>>(engine, record, n, out); \
    break;
      KESTREL_TRANSFORMED_DISTRIBUTIONS(KESTREL_TRANSFORMED_FILL_CASE)
#undef KESTREL_TRANSFORMED_FILL_CASE
    case kGamma:
    case kChiSquare:
      if constexpr (E != Element::int_)
        return fill_by_kind<T, GammaValues<E>>(engine, record, n, out);
      break;
    case kStudentT:
      if constexpr (E != Element::int_)
        return fill_by_kind<T, StudentTValues<E>>(engine, record, n, out);
      break;
    case kBeta:
    case kFisherF:
      if constexpr (E != Element::int_)
        return fill_by_kind<T, BetaValues<E>>(engine, record, n, out);
      break;
    case kPoisson:
      if constexpr (E == Element::int_)
        return fill_by_kind<T, PoissonValues>(engine, record, n, out);
      break;
    case kBinomial:
      if constexpr (E == Element::int_)
        return fill_by_kind<T, BinomialValues>(engine, record, n, out);
      break;
    case kBernoulli:
      if constexpr (E == Element::int_)
        return fill_by_kind<T, BernoulliValues>(engine, record, n, out);
      break;
    case kGeometric:
      if constexpr (E == Element::int_)
        return fill_by_kind<T, GeometricValues>(engine, record, n, out);
      break;
    case kNegativeBinomial:
      if constexpr (E == Element::int_)
        return fill_by_kind<T, NegativeBinomialValues>(engine, record, n, out);
      break;
    case kHypergeometric:
      if constexpr (E == Element::int_)
        return fill_by_kind<T, HypergeometricValues>(engine, record, n, out);
      break;
  }
  fill_blocks<T, ExportedValues<E>, nullptr>(n, out, engine, record);
}

void fill_u32(kestrel_engine engine, size_t n, uint32_t *out) {
  fill_by_kind<uint32_t, RawValues<Element::uint_>>(engine, nullptr, n, out);
}
void fill_u64(kestrel_engine engine, size_t n, uint64_t *out) {
  fill_by_kind<uint64_t, RawValues<Element::ulong_>>(engine, nullptr, n, out);
}
void fill_int(kestrel_engine engine, kestrel_distribution record, size_t n, int32_t *out) {
  fill_distribution<int32_t, Element::int_>(engine, record, n, out);
}
void fill_float(kestrel_engine engine, kestrel_distribution record, size_t n, float *out) {
  fill_distribution<float, Element::float_>(engine, record, n, out);
}
void fill_double(kestrel_engine engine, kestrel_distribution record, size_t n, double *out) {
  fill_distribution<double, Element::double_>(engine, record, n, out);
}

// Canonical and bounded values: the kind's candidate kernels over its raw
// blocks, in one loop (distributions/candidates.h).
template <const EngineMethods *Row>
struct RawBlocks {
  static constexpr Element kRaw =
      Row->kind == KESTREL_ENGINE_MCG59 ? Element::ulong_ : Element::uint_;
  kestrel_engine engine;
  template <int N>
  __attribute__((always_inline)) Block<kRaw, N> block() const {
    return raw_block<kRaw, N>(*Row)(engine);
  }
};
template <const EngineMethods *Row, class Out>
struct FusedCandidates {
  kestrel_engine engine;
  size_t n;
  Out *out;
  template <class Kernel>
  __attribute__((always_inline)) void operator()(const Kernel &kernel) const {
    with_local_engine<Row>(engine, [&](kestrel_engine local) {
      ranges::fill_candidates(kernel, RawBlocks<Row>{local}, n, out);
    });
  }
};

// The fills of one kind, its row named when compiling.
template <const EngineMethods *Row>
struct RangeFills {
  template <class Out>
  using Fused = FusedCandidates<Row, Out>;
  __attribute__((flatten)) static void canonical_float(kestrel_engine engine, size_t n,
                                                       float *out) {
    ranges::canonical<Row->kind, float>(Fused<float>{engine, n, out});
  }
  __attribute__((flatten)) static void canonical_double(kestrel_engine engine, size_t n,
                                                        double *out) {
    ranges::canonical<Row->kind, double>(Fused<double>{engine, n, out});
  }
  __attribute__((flatten)) static void bounded32(kestrel_engine engine, uint32_t lo,
                                                 uint32_t span, size_t n, uint32_t *out) {
    ranges::bounded32<Row->kind>(lo, span, Fused<uint32_t>{engine, n, out});
  }
  __attribute__((flatten)) static void bounded64(kestrel_engine engine, uint64_t lo,
                                                 uint64_t span, size_t n, uint64_t *out) {
    ranges::bounded64<Row->kind>(lo, span, Fused<uint64_t>{engine, n, out});
  }
};

// f(RowOf<row>{}) for the row of `kind`: one dispatch per fill.
template <const EngineMethods *Row>
struct RowOf {
  static constexpr const EngineMethods *kRow = Row;
};
#define KESTREL_ROW_CASE(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                     \
    return f(RowOf<&rows::name##_methods>{});
template <class F>
void with_row(int kind, F f) {
  switch (kind) { KESTREL_ENGINE_KINDS(KESTREL_ROW_CASE) }
}
#undef KESTREL_ROW_CASE

void fill_canonical_float(kestrel_engine engine, int kind, size_t n, float *out) {
  with_row(kind, [=](auto row) { RangeFills<row.kRow>::canonical_float(engine, n, out); });
}
void fill_canonical_double(kestrel_engine engine, int kind, size_t n, double *out) {
  with_row(kind, [=](auto row) { RangeFills<row.kRow>::canonical_double(engine, n, out); });
}
void fill_bounded32(kestrel_engine engine, int kind, uint32_t lo, uint32_t span, size_t n,
                    uint32_t *out) {
  with_row(kind, [=](auto row) { RangeFills<row.kRow>::bounded32(engine, lo, span, n, out); });
}
void fill_bounded64(kestrel_engine engine, int kind, uint64_t lo, uint64_t span, size_t n,
                    uint64_t *out) {
  with_row(kind, [=](auto row) { RangeFills<row.kRow>::bounded64(engine, lo, span, n, out); });
}

// The uniform values of a piece at a time, then their outcomes: the values
// do not depend on the pieces, one raw value making each.
void fill_alias(kestrel_engine engine, int32_t k, const double *threshold, const int32_t *alias,
                size_t n, int32_t *out) {
  double u[1024];
  for (size_t done = 0; done < n;) {
    const size_t count = n - done < 1024 ? n - done : 1024;
    fill_by_kind<double, OpenUniformDoubles>(engine, nullptr, count, u);
    alias_outcomes(u, count, k, threshold, alias, out + done);
    done += count;
  }
}

// Multinomial rows, the engine's row named when compiling so that the
// binomial blocks inline.
template <const EngineMethods *Row>
__attribute__((flatten)) void multinomial_of_kind(kestrel_engine engine, int32_t trials, size_t k,
                                                  const double *p, size_t rows, int32_t *out) {
  with_local_engine<Row>(engine, [&](kestrel_engine local) {
    multinomial_rows<Row>(local, trials, k, p, rows, out);
  });
}
void fill_multinomial(kestrel_engine engine, int32_t trials, size_t k, const double *p,
                      size_t rows, int32_t *out) {
  with_row(kind_of(engine),
           [=](auto row) { multinomial_of_kind<row.kRow>(engine, trials, k, p, rows, out); });
}

// The variant's own status word, separate from the stream's: stream.cpp reads it after a
// constructor returns null and writes it in fail().
int32_t get_status() { return KESTREL_EXPORT(get_status)(); }
int32_t set_status(int32_t status) { return KESTREL_EXPORT(set_status)(status); }

// One case per engine kind. The cast narrows the seed to the kind's width and would silently drop
// high bits, so the range must be checked beforehand, as fits_seed() does in stream.cpp.
#define KESTREL_NEW_ENGINE_CASE(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                           \
    return KESTREL_EXPORT(new_##name##_engine)(static_cast<uint##seed_bits##_t>(seed));
kestrel_engine new_engine(int kind, uint64_t seed) {
  switch (kind) { KESTREL_ENGINE_KINDS(KESTREL_NEW_ENGINE_CASE) }
  // A kind outside the list yields null without setting a status.
  return nullptr;
}
#undef KESTREL_NEW_ENGINE_CASE

#define KESTREL_NEW_ENGINE_EX_CASE(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                              \
    return KESTREL_EXPORT(new_##name##_engine_ex)(                         \
        count, static_cast<const uint##seed_bits##_t *>(seeds));
// `seeds` is untyped because its element width depends on the kind: it must point to uint64_t for
// the kinds with 64-bit seeds and to uint32_t for the others, which is why kestrel_stream_new_ex()
// narrows its array first.
kestrel_engine new_engine_ex(int kind, int32_t count, const void *seeds) {
  switch (kind) { KESTREL_ENGINE_KINDS(KESTREL_NEW_ENGINE_EX_CASE) }
  return nullptr;
}
#undef KESTREL_NEW_ENGINE_EX_CASE

kestrel_engine copy_engine(kestrel_engine engine) { return KESTREL_EXPORT(copy_engine)(engine); }
void delete_engine(kestrel_engine engine) { KESTREL_EXPORT(delete_engine)(engine); }
// The count is signed here, so the caller splits longer skips into steps of at most 2^63 - 1.
kestrel_engine skipahead_engine(kestrel_engine engine, int64_t count) {
  return KESTREL_EXPORT(skipahead_engine)(engine, count);
}
kestrel_engine leapfrog_engine(kestrel_engine engine, int32_t offset, int32_t stride) {
  return KESTREL_EXPORT(leapfrog_engine)(engine, offset, stride);
}

int32_t read_state(kestrel_engine engine, EngineState *state) {
  return read_engine_state(engine, state);
}
int32_t write_state(kestrel_engine engine, const EngineState &state) {
  return write_engine_state(engine, state);
}

// The arguments of a transformed distribution's constructor or update, by
// its arity; a record without parameters is never updated.
#define KESTREL_ARGUMENTS_0(T) ()
#define KESTREL_ARGUMENTS_1(T) (T(first))
#define KESTREL_ARGUMENTS_2(T) (T(first), T(second))
#define KESTREL_UPDATE_ARGUMENTS_1(T) (record, T(first))
#define KESTREL_UPDATE_ARGUMENTS_2(T) (record, T(first), T(second))
#define KESTREL_UPDATE_CASES_0(name) \
  case Shape::name##_float:          \
  case Shape::name##_double:         \
    return;
#define KESTREL_UPDATE_CASES_N(name, arity)                                                    \
  case Shape::name##_float:                                                                    \
    KESTREL_EXPORT(update_##name##_distribution_float) KESTREL_UPDATE_ARGUMENTS_##arity(float); \
    return;                                                                                    \
  case Shape::name##_double:                                                                   \
    KESTREL_EXPORT(update_##name##_distribution_double)                                        \
    KESTREL_UPDATE_ARGUMENTS_##arity(double);                                                  \
    return;
#define KESTREL_UPDATE_CASES_1(name) KESTREL_UPDATE_CASES_N(name, 1)
#define KESTREL_UPDATE_CASES_2(name) KESTREL_UPDATE_CASES_N(name, 2)

kestrel_distribution new_distribution(Shape shape, double first, double second,
                                      double third) {
  switch (shape) {
    case Shape::uniform_int:
      return KESTREL_EXPORT(new_uniform_distribution_int)(int32_t(first), int32_t(second));
    case Shape::uniform_float:
      return KESTREL_EXPORT(new_uniform_distribution_float)(float(first), float(second));
    case Shape::uniform_double:
      return KESTREL_EXPORT(new_uniform_distribution_double)(first, second);
    case Shape::normal_float:
      return KESTREL_EXPORT(new_normal_distribution_float)(float(first), float(second));
    case Shape::normal_double:
      return KESTREL_EXPORT(new_normal_distribution_double)(first, second);
#define KESTREL_NEW_TRANSFORMED_CASES_(Name, name, arity, check, first_, second_) \
  case Shape::name##_float:                                                      \
    return KESTREL_EXPORT(new_##name##_distribution_float)                       \
        KESTREL_CAT(KESTREL_ARGUMENTS_, arity)(float);                           \
  case Shape::name##_double:                                                     \
    return KESTREL_EXPORT(new_##name##_distribution_double)                      \
        KESTREL_CAT(KESTREL_ARGUMENTS_, arity)(double);
      KESTREL_REAL_DISTRIBUTIONS(KESTREL_NEW_TRANSFORMED_CASES_)
#undef KESTREL_NEW_TRANSFORMED_CASES_
    case Shape::poisson_int: return KESTREL_EXPORT(new_poisson_distribution_int)(first);
    case Shape::binomial_int:
      return KESTREL_EXPORT(new_binomial_distribution_int)(int32_t(first), second);
    case Shape::bernoulli_int: return KESTREL_EXPORT(new_bernoulli_distribution_int)(first);
    case Shape::geometric_int: return KESTREL_EXPORT(new_geometric_distribution_int)(first);
    case Shape::negative_binomial_int:
      return KESTREL_EXPORT(new_negative_binomial_distribution_int)(first, second);
    case Shape::hypergeometric_int:
      return KESTREL_EXPORT(new_hypergeometric_distribution_int)(int32_t(first), int32_t(second),
                                                                 int32_t(third));
    case Shape::count: break;
  }
  return nullptr;
}

void update_distribution(Shape shape, kestrel_distribution record, double first, double second,
                         double third) {
  switch (shape) {
    case Shape::uniform_int:
      KESTREL_EXPORT(update_uniform_distribution_int)(record, int32_t(first), int32_t(second));
      return;
    case Shape::uniform_float:
      KESTREL_EXPORT(update_uniform_distribution_float)(record, float(first), float(second));
      return;
    case Shape::uniform_double:
      KESTREL_EXPORT(update_uniform_distribution_double)(record, first, second);
      return;
    case Shape::normal_float:
      KESTREL_EXPORT(update_normal_distribution_float)(record, float(first), float(second));
      return;
    case Shape::normal_double:
      KESTREL_EXPORT(update_normal_distribution_double)(record, first, second);
      return;
#define KESTREL_UPDATE_TRANSFORMED_CASES_(Name, name, arity, check, first_, second_) \
  KESTREL_CAT(KESTREL_UPDATE_CASES_, arity)(name)
      KESTREL_REAL_DISTRIBUTIONS(KESTREL_UPDATE_TRANSFORMED_CASES_)
#undef KESTREL_UPDATE_TRANSFORMED_CASES_
    case Shape::poisson_int:
      KESTREL_EXPORT(update_poisson_distribution_int)(record, first);
      return;
    case Shape::binomial_int:
      KESTREL_EXPORT(update_binomial_distribution_int)(record, int32_t(first), second);
      return;
    case Shape::bernoulli_int:
      KESTREL_EXPORT(update_bernoulli_distribution_int)(record, first);
      return;
    case Shape::geometric_int:
      KESTREL_EXPORT(update_geometric_distribution_int)(record, first);
      return;
    case Shape::negative_binomial_int:
      KESTREL_EXPORT(update_negative_binomial_distribution_int)(record, first, second);
      return;
    case Shape::hypergeometric_int:
      KESTREL_EXPORT(update_hypergeometric_distribution_int)(record, int32_t(first),
                                                             int32_t(second), int32_t(third));
      return;
    case Shape::count: return;
  }
}

// One function releases records of every shape, so no shape is needed here.
void delete_distribution(kestrel_distribution record) {
  KESTREL_EXPORT(delete_distribution)(record);
}

}  // namespace

// Built with -Werror=missing-field-initializers: a slot left out does not compile.
extern const stream::VariantOps stream_ops = {
    .get_status = get_status,
    .set_status = set_status,
    .new_engine = new_engine,
    .new_engine_ex = new_engine_ex,
    .copy_engine = copy_engine,
    .delete_engine = delete_engine,
    .skipahead_engine = skipahead_engine,
    .leapfrog_engine = leapfrog_engine,
    .read_state = read_state,
    .write_state = write_state,
    .new_distribution = new_distribution,
    .update_distribution = update_distribution,
    .delete_distribution = delete_distribution,
    .fill_u32 = fill_u32,
    .fill_u64 = fill_u64,
    .fill_int = fill_int,
    .fill_float = fill_float,
    .fill_double = fill_double,
    .fill_canonical_float = fill_canonical_float,
    .fill_canonical_double = fill_canonical_double,
    .fill_bounded32 = fill_bounded32,
    .fill_bounded64 = fill_bounded64,
    .fill_alias = fill_alias,
    .fill_multinomial = fill_multinomial,
};

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
