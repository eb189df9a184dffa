// SPDX-License-Identifier: Apache-2.0
// The method tables of this variant: constant data, one row per kind, built
// from the kind lists (KESTREL_ENGINE_KINDS in kestrel_codes.h,
// KESTREL_DISTRIBUTION_KINDS in distributions/distributions.h).  Row
// <name>_methods belongs to kind <name>; a kind without its row does not
// compile, and neither does a row that names another kind or leaves a slot
// empty.
#include "dispatch/engine_rows.h"
#include "distributions/distributions.h"
#include "distributions/binomial.h"
#include "distributions/beta.h"
#include "distributions/bernoulli.h"
#include "distributions/geometric.h"
#include "distributions/hypergeometric.h"
#include "distributions/negative_binomial.h"
#include "distributions/gamma.h"
#include "distributions/student_t.h"
#include "distributions/poisson.h"
#include "distributions/transformed.h"
#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

using namespace rows;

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

// Uniform is the only distribution row with real blocks for int, float and double alike; every
// other row fills at least one element with unsupported slots.
#define KESTREL_UNIFORM_INT(n) &uniform_int_block<n>
// One template serves both real types, chosen by the element argument; the int blocks above come
// from a separate function.
#define KESTREL_UNIFORM_FLOAT(n) &uniform_real_block<Element::float_, n>
#define KESTREL_UNIFORM_DOUBLE(n) &uniform_real_block<Element::double_, n>
constexpr DistributionMethods uniform_methods = KESTREL_DISTRIBUTION_METHODS(
    kUniform, KESTREL_UNIFORM_INT, KESTREL_UNIFORM_FLOAT, KESTREL_UNIFORM_DOUBLE);

#define KESTREL_NORMAL_FLOAT(n) &normal_float_block<n>
#define KESTREL_NORMAL_DOUBLE(n) &normal_double_block<n>
// The int slots still need valid pointers, since the entries call through them without a test.
// generate_int reaches the unsupported block of one through int_value.
constexpr DistributionMethods normal_methods = KESTREL_DISTRIBUTION_METHODS(
    kNormal, KESTREL_UNSUPPORTED_INT_D, KESTREL_NORMAL_FLOAT, KESTREL_NORMAL_DOUBLE);

// The kinds of distributions/transformed.h: float and double blocks.
#define KESTREL_TRANSFORMED_SLOTS_(Name, element, n) \
  .element##n = &transformed_block<Name, Element::element##_, n>
// The slots are spelled out size by size because each needs Name as well as n, while KESTREL_SLOTS
// passes only n to its block argument. Name selects both the kind constant and the transform; name
// gives the row's identifier, which the table below pastes together again. The remaining list
// columns are not used here.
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
// Defines one row for each entry of the list, so a distribution added there gets its row without
// further code in this place.
KESTREL_TRANSFORMED_DISTRIBUTIONS(KESTREL_TRANSFORMED_METHODS_)
#undef KESTREL_TRANSFORMED_METHODS_
#undef KESTREL_TRANSFORMED_SLOTS_

#define KESTREL_GAMMA_FLOAT(n) &gamma_block<Element::float_, n>
#define KESTREL_GAMMA_DOUBLE(n) &gamma_block<Element::double_, n>
constexpr DistributionMethods gamma_methods = KESTREL_DISTRIBUTION_METHODS(
    kGamma, KESTREL_UNSUPPORTED_INT_D, KESTREL_GAMMA_FLOAT, KESTREL_GAMMA_DOUBLE);

// Shares every block with gamma and differs only in kind, so any difference between the draws has
// to come from the distribution record passed in. A change to gamma_block affects both.
constexpr DistributionMethods chi_square_methods = KESTREL_DISTRIBUTION_METHODS(
    kChiSquare, KESTREL_UNSUPPORTED_INT_D, KESTREL_GAMMA_FLOAT, KESTREL_GAMMA_DOUBLE);

#define KESTREL_STUDENT_T_FLOAT(n) &student_t_block<Element::float_, n>
#define KESTREL_STUDENT_T_DOUBLE(n) &student_t_block<Element::double_, n>
// Student's t has blocks of its own, with the same split as gamma: real float and double slots,
// unsupported int slots.
constexpr DistributionMethods student_t_methods = KESTREL_DISTRIBUTION_METHODS(
    kStudentT, KESTREL_UNSUPPORTED_INT_D, KESTREL_STUDENT_T_FLOAT, KESTREL_STUDENT_T_DOUBLE);

// F blocks are beta blocks of F records.
#define KESTREL_BETA_FLOAT(n) &beta_block<Element::float_, n>
#define KESTREL_BETA_DOUBLE(n) &beta_block<Element::double_, n>
constexpr DistributionMethods beta_methods = KESTREL_DISTRIBUTION_METHODS(
    kBeta, KESTREL_UNSUPPORTED_INT_D, KESTREL_BETA_FLOAT, KESTREL_BETA_DOUBLE);
// Needs a row of its own despite the shared blocks, because the check below requires the row at
// each index to carry that index as its kind.
constexpr DistributionMethods fisher_f_methods = KESTREL_DISTRIBUTION_METHODS(
    kFisherF, KESTREL_UNSUPPORTED_INT_D, KESTREL_BETA_FLOAT, KESTREL_BETA_DOUBLE);

#define KESTREL_POISSON_INT(n) &poisson_block<n>
// Not interchangeable with KESTREL_UNSUPPORTED_FLOAT, whose function takes an engine and two
// vectors: a distribution's float slot takes an engine and a distribution.
#define KESTREL_UNSUPPORTED_FLOAT_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(float_, n)
#define KESTREL_UNSUPPORTED_DOUBLE_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(double_, n)
// The discrete kinds from here on reverse the pattern: int blocks are real, float and double
// unsupported. The single int is taken from KESTREL_POISSON_INT(1), so it follows the block code.
constexpr DistributionMethods poisson_methods = KESTREL_DISTRIBUTION_METHODS(
    kPoisson, KESTREL_POISSON_INT, KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

#define KESTREL_BINOMIAL_INT(n) &binomial_block<n>
constexpr DistributionMethods binomial_methods = KESTREL_DISTRIBUTION_METHODS(
    kBinomial, KESTREL_BINOMIAL_INT, KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

#define KESTREL_BERNOULLI_INT(n) &bernoulli_block<n>
constexpr DistributionMethods bernoulli_methods = KESTREL_DISTRIBUTION_METHODS(
    kBernoulli, KESTREL_BERNOULLI_INT, KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

#define KESTREL_GEOMETRIC_INT(n) &geometric_block<n>
constexpr DistributionMethods geometric_methods = KESTREL_DISTRIBUTION_METHODS(
    kGeometric, KESTREL_GEOMETRIC_INT, KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

#define KESTREL_NEGATIVE_BINOMIAL_INT(n) &negative_binomial_block<n>
// Same shape as the other discrete rows: only the int blocks and the single int draw values.
constexpr DistributionMethods negative_binomial_methods =
    KESTREL_DISTRIBUTION_METHODS(kNegativeBinomial, KESTREL_NEGATIVE_BINOMIAL_INT,
                                 KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

#define KESTREL_HYPERGEOMETRIC_INT(n) &hypergeometric_block<n>
constexpr DistributionMethods hypergeometric_methods =
    KESTREL_DISTRIBUTION_METHODS(kHypergeometric, KESTREL_HYPERGEOMETRIC_INT,
                                 KESTREL_UNSUPPORTED_FLOAT_D, KESTREL_UNSUPPORTED_DOUBLE_D);

// Whether every slot of a row is set.
#define KESTREL_SLOT_SET_(element, n) &&row.element##n != nullptr
// A designated initializer that omits a slot leaves it null without an error, so this check is
// what turns an omission into a failed build. It covers the function pointers only: the two scales
// are not tested, and kind is compared in rows_at_their_kinds.
constexpr bool complete(const EngineMethods &row) {
  // No operator stands before the macro calls because each expansion brings its own: size 8 of
  // float adds "&&row.float8 != nullptr". A new slot family needs its own line here, or its gaps
  // go unnoticed.
  return row.copy != nullptr && row.destroy != nullptr && row.skipahead != nullptr &&
         row.leapfrog != nullptr && row.uint_value != nullptr &&
         row.ulong_value != nullptr KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, float)
             KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, double)
                 KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, uint)
                     KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, ulong)
                         KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, bounded_float)
                             KESTREL_FOR_BLOCK_SIZES(KESTREL_SLOT_SET_, bounded_double);
}
// Distribution rows have fewer slots to test: destroy, the single int and three block families.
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
  // K is deduced from the array, so it is the true number of rows. Comparing it with the declared
  // count catches a list and a count that have drifted apart, even if every row present is
  // correct.
  if (K != count) return false;
  for (int k = 0; k < K; ++k) {
    // Kinds must therefore run from 0 without gaps, in table order. If the rows of kinds 2 and 3
    // were swapped, rows[2].kind would be 3 and the check would fail at k = 2.
    if (rows[k].kind != k || !complete(rows[k])) return false;
  }
  return true;
}

}  // namespace

// Only the name is used: a row's position comes from its place in the list, not from the number
// column. The assertion below ties the two together.
#define KESTREL_ENGINE_ROW_(NAME, name, number, raw_bits, seed_bits) name##_methods,
constexpr EngineMethods engine_methods[] = {KESTREL_ENGINE_KINDS(KESTREL_ENGINE_ROW_)};
#undef KESTREL_ENGINE_ROW_
// Evaluated while compiling, so it costs nothing at run time; it relies on the rows and both
// helper functions being constexpr.
static_assert(rows_at_their_kinds(engine_methods, KESTREL_ENGINE_KIND_COUNT),
              "engine_methods: row k is kind k's, every slot set");

// As for engines, list order decides the position and the number is ignored. The lower-case name
// must match the identifier the row was defined under, including those generated for the
// transformed kinds.
#define KESTREL_DISTRIBUTION_ROW_(Name, name, number) name##_methods,
constexpr DistributionMethods distribution_methods[] = {
    KESTREL_DISTRIBUTION_KINDS(KESTREL_DISTRIBUTION_ROW_)};
#undef KESTREL_DISTRIBUTION_ROW_
// The expected count here is kDistributionKinds, which has to grow along with the list.
static_assert(rows_at_their_kinds(distribution_methods, kDistributionKinds),
              "distribution_methods: row k is kind k's, every slot set");

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
