// SPDX-License-Identifier: Apache-2.0
// The method tables of this variant: constant data, one row per kind, built
// from the kind lists (KESTREL_ENGINE_KINDS in kestrel_codes.h,
// KESTREL_DISTRIBUTION_KINDS in distributions/distributions.h).  Row
// <name>_methods belongs to kind <name>; a kind without its row does not
// compile, and neither does a row that names another kind or leaves a slot
// empty.
#include "dispatch/engine_rows.h"
#include "distributions/distributions.h"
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

#define KESTREL_UNIFORM_INT(n) &uniform_int_block<n>
#define KESTREL_UNIFORM_FLOAT(n) &uniform_real_block<Element::float_, n>
#define KESTREL_UNIFORM_DOUBLE(n) &uniform_real_block<Element::double_, n>
constexpr DistributionMethods uniform_methods = KESTREL_DISTRIBUTION_METHODS(
    kUniform, KESTREL_UNIFORM_INT, KESTREL_UNIFORM_FLOAT, KESTREL_UNIFORM_DOUBLE);

#define KESTREL_NORMAL_FLOAT(n) &normal_float_block<n>
#define KESTREL_NORMAL_DOUBLE(n) &normal_double_block<n>
constexpr DistributionMethods normal_methods = KESTREL_DISTRIBUTION_METHODS(
    kNormal, KESTREL_UNSUPPORTED_INT_D, KESTREL_NORMAL_FLOAT, KESTREL_NORMAL_DOUBLE);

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
