// SPDX-License-Identifier: Apache-2.0
// The method tables of this variant: constant data, one row per kind, built
// from the kind lists (KESTREL_ENGINE_KINDS in kestrel_codes.h,
// KESTREL_DISTRIBUTION_KINDS in distributions/distributions.h).  Row
// <name>_methods belongs to kind <name>; a kind without its row does not
// compile, and neither does a row that names another kind or leaves a slot
// empty.
#include "distributions/distributions.h"
#include "distributions/binomial.h"
#include "distributions/gamma.h"
#include "distributions/poisson.h"
#include "distributions/transformed.h"
#include "engines/mcg31/mcg31.h"
#include "engines/mcg59/mcg59.h"
#include "engines/mt19937/mt19937.h"
#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

// The six slots .<element>1 ... .<element>32 of a row: block(1) ... block(32).
#define KESTREL_SLOTS(element, block)                                          \
  .element##1 = block(1), .element##2 = block(2), .element##4 = block(4),      \
  .element##8 = block(8), .element##16 = block(16), .element##32 = block(32)

#define KESTREL_UNSUPPORTED_REAL(element, vector, n) \
  &unsupported<Block<Element::element, n>, kestrel_engine, vector, vector>
#define KESTREL_UNSUPPORTED_FLOAT(n) KESTREL_UNSUPPORTED_REAL(float_, F32, n)
#define KESTREL_UNSUPPORTED_DOUBLE(n) KESTREL_UNSUPPORTED_REAL(double_, F64, n)
#define KESTREL_UNSUPPORTED_UINT(n) &unsupported<Block<Element::uint_, n>, kestrel_engine>
#define KESTREL_UNSUPPORTED_ULONG(n) \
  &unsupported<Block<Element::ulong_, n>, kestrel_engine>
#define KESTREL_UNSUPPORTED_DISTRIBUTION(element, n) \
  &unsupported<Block<Element::element, n>, kestrel_engine, kestrel_distribution>
#define KESTREL_UNSUPPORTED_INT_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(int_, n)

constexpr auto unsupported_skipahead =
    &unsupported<kestrel_engine, kestrel_engine, int64_t>;
constexpr auto unsupported_leapfrog =
    &unsupported<kestrel_engine, kestrel_engine, int32_t, int32_t>;

// rand0, rand and mcg31m1: 2^-31 and 2^-31 + 2^-62, the float and double
// nearest to 1 / (2^31 - 1).
#define KESTREL_MCG31_FLOAT(n) &mcg31_float_block<n>
#define KESTREL_MCG31_DOUBLE(n) &mcg31_double_block<n>
#define KESTREL_MCG31_UINT(n) &mcg31_uint_block<n>
#define KESTREL_MCG31_METHODS(descriptor)                                      \
  {                                                                            \
    .kind = descriptor.kind, .copy = &copy_congruential,                       \
    .destroy = &delete_engine_record,                                          \
    .skipahead = &skip_ahead<Mcg31Arithmetic, descriptor.multiplier>,          \
    .leapfrog = &leapfrog<Mcg31Arithmetic, descriptor.multiplier>,             \
    KESTREL_SLOTS(float, KESTREL_MCG31_FLOAT),                                 \
    KESTREL_SLOTS(double, KESTREL_MCG31_DOUBLE),                               \
    KESTREL_SLOTS(uint, KESTREL_MCG31_UINT),                                   \
    KESTREL_SLOTS(ulong, KESTREL_UNSUPPORTED_ULONG),                           \
    KESTREL_SLOTS(bounded_float, KESTREL_MCG31_FLOAT),                         \
    KESTREL_SLOTS(bounded_double, KESTREL_MCG31_DOUBLE),                       \
    .float_scale = F32{} + 0x1p-31f, .double_scale = F64{} + 0x1.00000002p-31, \
    .uint_value = &single_value<uint32_t, KESTREL_MCG31_UINT(1), kestrel_engine>, \
    .ulong_value =                                                             \
        &single_value<uint64_t, KESTREL_UNSUPPORTED_ULONG(1), kestrel_engine>, \
  }
constexpr EngineMethods rand0_methods = KESTREL_MCG31_METHODS(mcg31::kRand0);
constexpr EngineMethods rand_methods = KESTREL_MCG31_METHODS(mcg31::kRand);
constexpr EngineMethods mcg31m1_methods = KESTREL_MCG31_METHODS(mcg31::kMcg31m1);

#define KESTREL_MCG59_FLOAT(n) &mcg59_float_block<n>
#define KESTREL_MCG59_DOUBLE(n) &mcg59_double_block<n>
#define KESTREL_MCG59_ULONG(n) &mcg59_ulong_block<n>
constexpr EngineMethods mcg59_methods = {
    .kind = mcg59::kMcg59.kind,
    .copy = &copy_congruential,
    .destroy = &delete_engine_record,
    .skipahead = &skip_ahead<Mcg59Arithmetic, mcg59::kMcg59.multiplier>,
    .leapfrog = &leapfrog<Mcg59Arithmetic, mcg59::kMcg59.multiplier>,
    KESTREL_SLOTS(float, KESTREL_MCG59_FLOAT),
    KESTREL_SLOTS(double, KESTREL_MCG59_DOUBLE),
    KESTREL_SLOTS(uint, KESTREL_UNSUPPORTED_UINT),
    KESTREL_SLOTS(ulong, KESTREL_MCG59_ULONG),
    KESTREL_SLOTS(bounded_float, KESTREL_MCG59_FLOAT),
    KESTREL_SLOTS(bounded_double, KESTREL_MCG59_DOUBLE),
    .float_scale = F32{} + 0x1p-59f,
    .double_scale = F64{} + 0x1p-59,
    .uint_value = &single_value<uint32_t, KESTREL_UNSUPPORTED_UINT(1), kestrel_engine>,
    .ulong_value = &single_value<uint64_t, KESTREL_MCG59_ULONG(1), kestrel_engine>,
};

#define KESTREL_MT19937_FLOAT(n) &mt19937_block<n, scaled_floats<n>, F32, F32>
#define KESTREL_MT19937_DOUBLE(n) &mt19937_block<n, scaled_doubles<n>, F64, F64>
#define KESTREL_MT19937_BOUNDED_FLOAT(n) \
  &mt19937_block<n, scaled_floats<n, F32>, F32, F32, F32>
#define KESTREL_MT19937_BOUNDED_DOUBLE(n) \
  &mt19937_block<n, scaled_doubles<n, F64>, F64, F64, F64>
#define KESTREL_MT19937_UINT(n) &mt19937_block<n, tempered<n>>
constexpr EngineMethods mt19937_methods = {
    .kind = KESTREL_ENGINE_MT19937,
    .copy = &copy_mt19937,
    .destroy = &delete_engine_record,
    .skipahead = unsupported_skipahead,
    .leapfrog = unsupported_leapfrog,
    KESTREL_SLOTS(float, KESTREL_MT19937_FLOAT),
    KESTREL_SLOTS(double, KESTREL_MT19937_DOUBLE),
    KESTREL_SLOTS(uint, KESTREL_MT19937_UINT),
    KESTREL_SLOTS(ulong, KESTREL_UNSUPPORTED_ULONG),
    KESTREL_SLOTS(bounded_float, KESTREL_MT19937_BOUNDED_FLOAT),
    KESTREL_SLOTS(bounded_double, KESTREL_MT19937_BOUNDED_DOUBLE),
    .float_scale = F32{} + 0x1p-32f,
    .double_scale = F64{} + 0x1p-32,
    .uint_value = &mt19937_block<1, tempered_value>,
    .ulong_value = &single_value<uint64_t, KESTREL_UNSUPPORTED_ULONG(1), kestrel_engine>,
};

// A distribution row: its int, float and double blocks, the single int the
// first of an int block of one.
#define KESTREL_DISTRIBUTION_METHODS(row_kind, int_block, float_block, double_block) \
  {                                                                            \
    .kind = row_kind, .destroy = &delete_distribution_record,                  \
    KESTREL_SLOTS(int, int_block), KESTREL_SLOTS(float, float_block),          \
    KESTREL_SLOTS(double, double_block),                                       \
    .int_value = &single_value<int32_t, int_block(1), kestrel_engine,          \
                               kestrel_distribution>,                          \
  }

#define KESTREL_UNIFORM_INT(n) &uniform_int_block<n>
#define KESTREL_UNIFORM_FLOAT(n) &uniform_real_block<Element::float_, n>
#define KESTREL_UNIFORM_DOUBLE(n) &uniform_real_block<Element::double_, n>
constexpr DistributionMethods uniform_methods = KESTREL_DISTRIBUTION_METHODS(
    kUniform, KESTREL_UNIFORM_INT, KESTREL_UNIFORM_FLOAT, KESTREL_UNIFORM_DOUBLE);

#define KESTREL_NORMAL_FLOAT(n) &normal_float_block<n>
#define KESTREL_NORMAL_DOUBLE(n) &normal_double_block<n>
constexpr DistributionMethods normal_methods = KESTREL_DISTRIBUTION_METHODS(
    kNormal, KESTREL_UNSUPPORTED_INT_D, KESTREL_NORMAL_FLOAT, KESTREL_NORMAL_DOUBLE);

// The kinds of distributions/transformed.h: float and double blocks.
#define KESTREL_TRANSFORMED_SLOTS_(Name, element, n) \
  .element##n = &transformed_block<Name, Element::element##_, n>
#define KESTREL_TRANSFORMED_METHODS_(Name, name, arity, check, first, second)                 \
  constexpr DistributionMethods name##_methods = {                                           \
      .kind = k##Name,                                                                        \
      .destroy = &delete_distribution_record,                                                 \
      KESTREL_SLOTS(int, KESTREL_UNSUPPORTED_INT_D),                                          \
      KESTREL_TRANSFORMED_SLOTS_(Name, float, 1), KESTREL_TRANSFORMED_SLOTS_(Name, float, 2),   \
      KESTREL_TRANSFORMED_SLOTS_(Name, float, 4), KESTREL_TRANSFORMED_SLOTS_(Name, float, 8),   \
      KESTREL_TRANSFORMED_SLOTS_(Name, float, 16), KESTREL_TRANSFORMED_SLOTS_(Name, float, 32), \
      KESTREL_TRANSFORMED_SLOTS_(Name, double, 1), KESTREL_TRANSFORMED_SLOTS_(Name, double, 2), \
      KESTREL_TRANSFORMED_SLOTS_(Name, double, 4), KESTREL_TRANSFORMED_SLOTS_(Name, double, 8), \
      KESTREL_TRANSFORMED_SLOTS_(Name, double, 16),                                           \
      KESTREL_TRANSFORMED_SLOTS_(Name, double, 32),                                           \
      .int_value = &single_value<int32_t, KESTREL_UNSUPPORTED_INT_D(1), kestrel_engine,       \
                                 kestrel_distribution>,                                       \
  };
KESTREL_TRANSFORMED_DISTRIBUTIONS(KESTREL_TRANSFORMED_METHODS_)
#undef KESTREL_TRANSFORMED_METHODS_
#undef KESTREL_TRANSFORMED_SLOTS_

#define KESTREL_GAMMA_FLOAT(n) &gamma_block<Element::float_, n>
#define KESTREL_GAMMA_DOUBLE(n) &gamma_block<Element::double_, n>
constexpr DistributionMethods gamma_methods = KESTREL_DISTRIBUTION_METHODS(
    kGamma, KESTREL_UNSUPPORTED_INT_D, KESTREL_GAMMA_FLOAT, KESTREL_GAMMA_DOUBLE);

#define KESTREL_POISSON_INT(n) &poisson_block<n>
#define KESTREL_UNSUPPORTED_FLOAT_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(float_, n)
#define KESTREL_UNSUPPORTED_DOUBLE_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(double_, n)
constexpr DistributionMethods poisson_methods = KESTREL_DISTRIBUTION_METHODS(
    kPoisson, KESTREL_POISSON_INT, KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

#define KESTREL_BINOMIAL_INT(n) &binomial_block<n>
constexpr DistributionMethods binomial_methods = KESTREL_DISTRIBUTION_METHODS(
    kBinomial, KESTREL_BINOMIAL_INT, KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

// Whether every slot of a row is set.
#define KESTREL_SLOT_SET_(element, n) &&row.element##n != nullptr
constexpr bool complete(const EngineMethods &row) {
  return row.copy != nullptr && row.destroy != nullptr && row.skipahead != nullptr &&
         row.leapfrog != nullptr && row.uint_value != nullptr &&
         row.ulong_value != nullptr KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, float)
             KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, double)
                 KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, uint)
                     KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, ulong)
                         KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, bounded_float)
                             KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, bounded_double);
}
constexpr bool complete(const DistributionMethods &row) {
  return row.destroy != nullptr &&
         row.int_value != nullptr KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, int)
             KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, float)
                 KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, double);
}
#undef KESTREL_SLOT_SET_

// Whether row k is the row of kind k, every slot set, for every k < count.
template <class Row, int K>
constexpr bool rows_at_their_kinds(const Row (&rows)[K], int count) {
  if (K != count) return false;
  for (int k = 0; k < K; ++k) {
    if (rows[k].kind != k || !complete(rows[k])) return false;
  }
  return true;
}

}  // namespace

#define KESTREL_ENGINE_ROW_(NAME, name, number, raw_bits, seed_bits) name##_methods,
constexpr EngineMethods engine_methods[] = {KESTREL_ENGINE_KINDS(KESTREL_ENGINE_ROW_)};
#undef KESTREL_ENGINE_ROW_
static_assert(rows_at_their_kinds(engine_methods, KESTREL_ENGINE_KIND_COUNT),
              "engine_methods: row k is kind k's, every slot set");

#define KESTREL_DISTRIBUTION_ROW_(Name, name, number) name##_methods,
constexpr DistributionMethods distribution_methods[] = {
    KESTREL_DISTRIBUTION_KINDS(KESTREL_DISTRIBUTION_ROW_)};
#undef KESTREL_DISTRIBUTION_ROW_
static_assert(rows_at_their_kinds(distribution_methods, kDistributionKinds),
              "distribution_methods: row k is kind k's, every slot set");

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
