/* SPDX-License-Identifier: Apache-2.0 */
// What the stream interface needs of one variant, as plain functions of the
// platform's calling convention: every value comes from the variant's
// blocks, which only the variant's own unit (variant_ops.cpp, compiled once
// per variant with its instruction sets) may run.  No vector type crosses
// this table, so the stream layer itself is compiled for the baseline
// processor.
#ifndef KESTREL_STREAM_VARIANT_OPS_H
#define KESTREL_STREAM_VARIANT_OPS_H

#include <stddef.h>
#include <stdint.h>

#include "distributions/real_list.h"
#include "engines/engine_state.h"
#include "kestrel_codes.h"

typedef struct kestrel_engine_record *kestrel_engine;
typedef struct kestrel_distribution_record *kestrel_distribution;

namespace kestrel {
namespace stream {

// The distribution records a stream keeps, one per kind of values.
#define KESTREL_TRANSFORMED_SHAPES_(Name, name, arity, check, first, second) \
  name##_float, name##_double,
enum class Shape {
  uniform_int,
  uniform_float,
  uniform_double,
  normal_float,
  normal_double,
  KESTREL_REAL_DISTRIBUTIONS(KESTREL_TRANSFORMED_SHAPES_) poisson_int,
  binomial_int,
  bernoulli_int,
  geometric_int,
  negative_binomial_int,
  hypergeometric_int,
  count
};
#undef KESTREL_TRANSFORMED_SHAPES_
constexpr int kShapes = int(Shape::count);

struct VariantOps {
  int32_t (*get_status)();
  int32_t (*set_status)(int32_t status);
  // One seed (a 32-bit kind's seed already checked to fit).
  kestrel_engine (*new_engine)(int kind, uint64_t seed);
  // count seeds of the kind's width (uint32_t or uint64_t elements).
  kestrel_engine (*new_engine_ex)(int kind, int32_t count, const void *seeds);
  kestrel_engine (*copy_engine)(kestrel_engine engine);
  void (*delete_engine)(kestrel_engine engine);
  kestrel_engine (*skipahead_engine)(kestrel_engine engine, int64_t count);
  kestrel_engine (*leapfrog_engine)(kestrel_engine engine, int32_t offset, int32_t stride);
  // The engine's variant-independent state (engines/engine_state.h).
  int32_t (*read_state)(kestrel_engine engine, EngineState *state);
  int32_t (*write_state)(kestrel_engine engine, const EngineState &state);

  // A record for parameters already checked, or null (out of memory); an
  // update of such a record cannot fail.  third: the hypergeometric sample.
  kestrel_distribution (*new_distribution)(Shape shape, double first, double second,
                                           double third);
  void (*update_distribution)(Shape shape, kestrel_distribution record, double first,
                              double second, double third);
  void (*delete_distribution)(kestrel_distribution record);

  // n values into out: the values of the blocks of 32 and then of the
  // smaller ones, made in one loop (past the caches for large n).
  void (*fill_u32)(kestrel_engine engine, size_t n, uint32_t *out);
  void (*fill_u64)(kestrel_engine engine, size_t n, uint64_t *out);
  void (*fill_int)(kestrel_engine engine, kestrel_distribution record, size_t n, int32_t *out);
  void (*fill_float)(kestrel_engine engine, kestrel_distribution record, size_t n, float *out);
  void (*fill_double)(kestrel_engine engine, kestrel_distribution record, size_t n,
                      double *out);
  // Canonical [0, 1) values and integers lo + [0, span] of an engine of
  // `kind` (distributions/ranges.h); the engine moves on by the raw values
  // that the accepted and rejected candidates read.
  void (*fill_canonical_float)(kestrel_engine engine, int kind, size_t n, float *out);
  void (*fill_canonical_double)(kestrel_engine engine, int kind, size_t n, double *out);
  void (*fill_bounded32)(kestrel_engine engine, int kind, uint32_t lo, uint32_t span, size_t n,
                         uint32_t *out);
  void (*fill_bounded64)(kestrel_engine engine, int kind, uint64_t lo, uint64_t span, size_t n,
                         uint64_t *out);
  // Outcomes of an alias table of k columns (distributions/alias_table.h),
  // one raw value each.
  void (*fill_alias)(kestrel_engine engine, int32_t k, const double *threshold,
                     const int32_t *alias, size_t n, int32_t *out);
  // rows multinomial rows of k counts of `trials` trials, the probabilities
  // checked (distributions/multinomial.h).
  void (*fill_multinomial)(kestrel_engine engine, int32_t trials, size_t k,
                           const double *probabilities, size_t rows, int32_t *out);
};

}  // namespace stream

// Each variant's table, defined in its own unit.
#define KESTREL_DECLARE_STREAM_OPS(NAME, name, number, bytes) \
  namespace name {                                            \
  extern const stream::VariantOps stream_ops;                 \
  }
KESTREL_VARIANTS(KESTREL_DECLARE_STREAM_OPS)
#undef KESTREL_DECLARE_STREAM_OPS

}  // namespace kestrel

#endif  // KESTREL_STREAM_VARIANT_OPS_H
