// The method tables of this variant: constant data, one row per kind.
#include "frame/methods.h"

#include "distributions/distributions.h"
#include "engines/mcg31/mcg31.h"
#include "engines/mcg59/mcg59.h"
#include "engines/mt19937/mt19937.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

// Table rows are filled by position, so this order must match KESTREL_FOR_BLOCK_SIZES: slot(8)
// comes fourth and lands in the fourth member, such as float8.
#define KESTREL_SIX(slot) slot(1), slot(2), slot(4), slot(8), slot(16), slot(32)

#define KESTREL_UNSUPPORTED_REAL(element, vector, n) \
  &unsupported<Block<Element::element, n>, kestrel_engine, vector, vector>
#define KESTREL_UNSUPPORTED_FLOAT(n) KESTREL_UNSUPPORTED_REAL(float_, F32, n)
#define KESTREL_UNSUPPORTED_DOUBLE(n) KESTREL_UNSUPPORTED_REAL(double_, F64, n)
// The template arguments are the result type, then the slot's parameter types. They must match the
// slot exactly, since the address converts to no other function pointer type. A call returns n
// zeros.
#define KESTREL_UNSUPPORTED_UINT(n) &unsupported<Block<Element::uint_, n>, kestrel_engine>
#define KESTREL_UNSUPPORTED_ULONG(n) \
  &unsupported<Block<Element::ulong_, n>, kestrel_engine>
#define KESTREL_UNSUPPORTED_DISTRIBUTION(element, n) \
  &unsupported<Block<Element::element, n>, kestrel_engine, kestrel_distribution>
#define KESTREL_UNSUPPORTED_INT_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(int_, n)

// The same name fills the plain and the bounded slots: the type of the slot being initialised,
// with or without a bound argument, selects which function the address means.
#define KESTREL_MCG31_FLOAT(n) &mcg31_float_block<n>
#define KESTREL_MCG31_DOUBLE(n) &mcg31_double_block<n>
#define KESTREL_MCG31_UINT(n) &mcg31_uint_block<n>

// The zero result of this shape is a null engine, so a caller must not overwrite its only handle
// with it: the record still exists and still needs its release.
constexpr auto unsupported_skipahead =
    &unsupported<kestrel_engine, kestrel_engine, int64_t>;
constexpr auto unsupported_leapfrog =
    &unsupported<kestrel_engine, kestrel_engine, int32_t, int32_t>;

// 2^-31 and 2^-31 + 2^-62: the float and double nearest to 1 / (2^31 - 1).
constexpr F32 kMcg31FloatScale = F32{} + 0x1p-31f;
// 1 / (2^31 - 1) is 2^-31 * (1 + 2^-31 + 2^-62 + ...). A double keeps the second term and a float,
// with 24 significant bits, drops it. Adding to F64{} spreads the scalar over the lanes in a
// constant expression.
constexpr F64 kMcg31DoubleScale = F64{} + 0x1.00000002p-31;
// A power of two, so scaling alone loses no bits; rounding comes from converting the raw value.
constexpr F32 kMcg59FloatScale = F32{} + 0x1p-59f;
constexpr F64 kMcg59DoubleScale = F64{} + 0x1p-59;
// The largest word, 2^32 - 1, rounds to 2^32 as a float in round-to-nearest, and the scale then
// gives exactly 1.0. As a double it is exact and gives 1 - 2^-32.
constexpr F32 kMt19937FloatScale = F32{} + 0x1p-32f;
constexpr F64 kMt19937DoubleScale = F64{} + 0x1p-32;

// The block functions are shared by the rows built here, as they take no multiplier and depend on
// the powers in the record. skip_ahead and leapfrog are instantiated per multiplier, which must
// therefore be a compile-time constant.
#define KESTREL_MCG31_ROW(descriptor, create, create_ex)                       \
  {                                                                            \
    descriptor.kind, &create, &forward_create_ex<uint32_t, create_ex>,         \
        &copy_congruential, &delete_engine_record,                             \
        &skip_ahead<Mcg31Arithmetic, descriptor.multiplier>,                   \
        &leapfrog<Mcg31Arithmetic, descriptor.multiplier>,                     \
        KESTREL_SIX(KESTREL_MCG31_FLOAT), KESTREL_SIX(KESTREL_MCG31_DOUBLE),   \
        KESTREL_SIX(KESTREL_MCG31_UINT), KESTREL_SIX(KESTREL_UNSUPPORTED_ULONG), \
        KESTREL_SIX(KESTREL_MCG31_FLOAT), KESTREL_SIX(KESTREL_MCG31_DOUBLE),   \
        kMcg31FloatScale, kMcg31DoubleScale,                                   \
        &single_value<uint32_t, KESTREL_MCG31_UINT(1), kestrel_engine>,        \
        &single_value<uint64_t, KESTREL_UNSUPPORTED_ULONG(1), kestrel_engine>  \
  }

}  // namespace

extern "C" {
// With C linkage the parameter types are not part of the symbol, so a mismatch with the
// definitions would still link; keep the seed widths in step.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg59_engine)(uint64_t seed);
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mt19937_engine)(uint32_t seed);
}

// The mcg59 row's new slot takes a 32-bit seed and widens it.
static KESTREL_REGCALL kestrel_engine new_mcg59_from_32bit_seed(uint32_t seed) {
  // The seed is unsigned and widens with zeros: 0xFFFFFFFF becomes 4294967295. A wrapper is needed
  // because calling a function through a pointer of another signature is undefined.
  return KESTREL_EXPORT(new_mcg59_engine)(seed);
}

#define KESTREL_MCG59_FLOAT(n) &mcg59_float_block<n>
#define KESTREL_MCG59_DOUBLE(n) &mcg59_double_block<n>
#define KESTREL_MCG59_ULONG(n) &mcg59_ulong_block<n>
// The reverse of the mcg31 rows: raw values come out as 64-bit blocks, and the 32-bit slots,
// single value included, report unsupported.
#define KESTREL_MCG59_ROW                                                      \
  {                                                                            \
    mcg59::kMcg59.kind, &new_mcg59_from_32bit_seed,                            \
        &forward_create_ex<uint64_t, KESTREL_EXPORT(new_mcg59_engine_ex)>,     \
        &copy_congruential, &delete_engine_record,                             \
        &skip_ahead<Mcg59Arithmetic, mcg59::kMcg59.multiplier>,                \
        &leapfrog<Mcg59Arithmetic, mcg59::kMcg59.multiplier>,                  \
        KESTREL_SIX(KESTREL_MCG59_FLOAT), KESTREL_SIX(KESTREL_MCG59_DOUBLE),   \
        KESTREL_SIX(KESTREL_UNSUPPORTED_UINT), KESTREL_SIX(KESTREL_MCG59_ULONG), \
        KESTREL_SIX(KESTREL_MCG59_FLOAT), KESTREL_SIX(KESTREL_MCG59_DOUBLE),   \
        kMcg59FloatScale, kMcg59DoubleScale,                                   \
        &single_value<uint32_t, KESTREL_UNSUPPORTED_UINT(1), kestrel_engine>,  \
        &single_value<uint64_t, KESTREL_MCG59_ULONG(1), kestrel_engine>        \
  }

// The types after the block maker are the slot's arguments after the engine: offset and factor
// here, a third for the bound in the bounded forms, none for raw words.
#define KESTREL_MT19937_FLOAT(n) &mt19937_block<n, scaled_floats<n>, F32, F32>
#define KESTREL_MT19937_DOUBLE(n) &mt19937_block<n, scaled_doubles<n>, F64, F64>
#define KESTREL_MT19937_BOUNDED_FLOAT(n) \
  &mt19937_block<n, scaled_floats<n, F32>, F32, F32, F32>
#define KESTREL_MT19937_BOUNDED_DOUBLE(n) \
  &mt19937_block<n, scaled_doubles<n, F64>, F64, F64, F64>
#define KESTREL_MT19937_UINT(n) &mt19937_block<n, tempered<n>>
// The state is no CongruentialEngine, so it needs its own copy function; copy_congruential would
// copy the wrong number of bytes. The single uint comes straight from tempered_value, without
// single_value around a block of one.
#define KESTREL_MT19937_ROW(kind)                                              \
  {                                                                            \
    kind, &KESTREL_EXPORT(new_mt19937_engine), &create_mt19937_ex,             \
        &copy_mt19937, &delete_engine_record, unsupported_skipahead,           \
        unsupported_leapfrog, KESTREL_SIX(KESTREL_MT19937_FLOAT),              \
        KESTREL_SIX(KESTREL_MT19937_DOUBLE), KESTREL_SIX(KESTREL_MT19937_UINT), \
        KESTREL_SIX(KESTREL_UNSUPPORTED_ULONG),                                \
        KESTREL_SIX(KESTREL_MT19937_BOUNDED_FLOAT),                            \
        KESTREL_SIX(KESTREL_MT19937_BOUNDED_DOUBLE), kMt19937FloatScale,       \
        kMt19937DoubleScale,                                                   \
        &mt19937_block<1, tempered_value>,                                     \
        &single_value<uint64_t, KESTREL_UNSUPPORTED_ULONG(1), kestrel_engine>  \
  }

// methods_of uses the record's kind as the index without checking it, so each row must stand at
// its own kind: mt19937 passes 4 and is the fifth row. Moving a row would send engines to another
// kind's functions.
const EngineMethods engine_methods[kEngineKinds] = {
    KESTREL_MCG31_ROW(mcg31::kRand0, KESTREL_EXPORT(new_rand0_engine),
                      KESTREL_EXPORT(new_rand0_engine_ex)),
    KESTREL_MCG31_ROW(mcg31::kRand, KESTREL_EXPORT(new_rand_engine),
                      KESTREL_EXPORT(new_rand_engine_ex)),
    KESTREL_MCG31_ROW(mcg31::kMcg31m1, KESTREL_EXPORT(new_mcg31m1_engine),
                      KESTREL_EXPORT(new_mcg31m1_engine_ex)),
    KESTREL_MCG59_ROW,
    KESTREL_MT19937_ROW(4),
};

#define KESTREL_UNIFORM_INT(n) &uniform_int_block<n>
// One template serves both real types and the element argument picks between them, while the
// normal distribution has a separate function for each.
#define KESTREL_UNIFORM_FLOAT(n) &uniform_real_block<Element::float_, n>
#define KESTREL_UNIFORM_DOUBLE(n) &uniform_real_block<Element::double_, n>
#define KESTREL_NORMAL_FLOAT(n) &normal_float_block<n>
#define KESTREL_NORMAL_DOUBLE(n) &normal_double_block<n>

// Indexed by kind like the engine table, so kUniform must be 0 and kNormal 1. The normal row has
// no integer form: its int blocks and int_value report unsupported and return zeros.
const DistributionMethods distribution_methods[kDistributionKinds] = {
    {kUniform, &delete_distribution_record, KESTREL_SIX(KESTREL_UNIFORM_INT),
     KESTREL_SIX(KESTREL_UNIFORM_FLOAT), KESTREL_SIX(KESTREL_UNIFORM_DOUBLE),
     &single_value<int32_t, KESTREL_UNIFORM_INT(1), kestrel_engine, kestrel_distribution>},
    {kNormal, &delete_distribution_record, KESTREL_SIX(KESTREL_UNSUPPORTED_INT_D),
     KESTREL_SIX(KESTREL_NORMAL_FLOAT), KESTREL_SIX(KESTREL_NORMAL_DOUBLE),
     &single_value<int32_t, KESTREL_UNSUPPORTED_INT_D(1), kestrel_engine, kestrel_distribution>},
};

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
