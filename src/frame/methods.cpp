// The method tables of this variant: constant data, one row per kind.
#include "frame/methods.h"

#include "engines/mcg31/mcg31.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

#define KESTREL_SIX(slot) slot(1), slot(2), slot(4), slot(8), slot(16), slot(32)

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
#define KESTREL_UNSUPPORTED_FLOAT_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(float_, n)
#define KESTREL_UNSUPPORTED_DOUBLE_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(double_, n)

#define KESTREL_MCG31_FLOAT(n) &mcg31_float_block<n>
#define KESTREL_MCG31_DOUBLE(n) &mcg31_double_block<n>
#define KESTREL_MCG31_UINT(n) &mcg31_uint_block<n>

constexpr auto unsupported_create_ex =
    &unsupported<kestrel_engine, const void *, int32_t, const void *>;
constexpr auto unsupported_skipahead =
    &unsupported<kestrel_engine, kestrel_engine, int64_t>;
constexpr auto unsupported_leapfrog =
    &unsupported<kestrel_engine, kestrel_engine, int32_t, int32_t>;

// 2^-31 and 2^-31 + 2^-62: the float and double nearest to 1 / (2^31 - 1).
constexpr F32 kMcg31FloatScale = F32{} + 0x1p-31f;
constexpr F64 kMcg31DoubleScale = F64{} + 0x1.00000002p-31;
constexpr F32 kMcg59FloatScale = F32{} + 0x1p-59f;
constexpr F64 kMcg59DoubleScale = F64{} + 0x1p-59;
constexpr F32 kMt19937FloatScale = F32{} + 0x1p-32f;
constexpr F64 kMt19937DoubleScale = F64{} + 0x1p-32;

#define KESTREL_MCG31_ROW(kind, create)                                        \
  {                                                                            \
    kind, &create, unsupported_create_ex, &copy_congruential,                  \
        &delete_engine_record, unsupported_skipahead, unsupported_leapfrog,    \
        KESTREL_SIX(KESTREL_MCG31_FLOAT), KESTREL_SIX(KESTREL_MCG31_DOUBLE),   \
        KESTREL_SIX(KESTREL_MCG31_UINT), KESTREL_SIX(KESTREL_UNSUPPORTED_ULONG), \
        kMcg31FloatScale, kMcg31DoubleScale                                    \
  }

// A kind whose engines cannot be made yet: every slot unsupported.
#define KESTREL_FUTURE_ROW(kind, create, float_scale, double_scale)            \
  {                                                                            \
    kind, &create, unsupported_create_ex, unsupported_skipahead_copy,          \
        &delete_engine_record, unsupported_skipahead, unsupported_leapfrog,    \
        KESTREL_SIX(KESTREL_UNSUPPORTED_FLOAT),                                \
        KESTREL_SIX(KESTREL_UNSUPPORTED_DOUBLE),                               \
        KESTREL_SIX(KESTREL_UNSUPPORTED_UINT),                                 \
        KESTREL_SIX(KESTREL_UNSUPPORTED_ULONG), float_scale, double_scale      \
  }
constexpr auto unsupported_skipahead_copy = &unsupported<kestrel_engine, kestrel_engine>;

#define KESTREL_FUTURE_DISTRIBUTION_ROW(kind)                                  \
  {                                                                            \
    kind, &unsupported<kestrel_distribution, kestrel_distribution>,            \
        KESTREL_SIX(KESTREL_UNSUPPORTED_INT_D),                                \
        KESTREL_SIX(KESTREL_UNSUPPORTED_FLOAT_D),                              \
        KESTREL_SIX(KESTREL_UNSUPPORTED_DOUBLE_D)                              \
  }

}  // namespace

extern "C" {
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg59_engine)(uint64_t seed);
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mt19937_engine)(uint32_t seed);
}

// The mcg59 row's new slot takes a 32-bit seed and widens it.
static KESTREL_REGCALL kestrel_engine new_mcg59_from_32bit_seed(uint32_t seed) {
  return KESTREL_EXPORT(new_mcg59_engine)(seed);
}

const EngineMethods engine_methods[kEngineKinds] = {
    KESTREL_MCG31_ROW(0, KESTREL_EXPORT(new_rand0_engine)),
    KESTREL_MCG31_ROW(1, KESTREL_EXPORT(new_rand_engine)),
    KESTREL_MCG31_ROW(2, KESTREL_EXPORT(new_mcg31m1_engine)),
    KESTREL_FUTURE_ROW(3, new_mcg59_from_32bit_seed, kMcg59FloatScale,
                       kMcg59DoubleScale),
    KESTREL_FUTURE_ROW(4, KESTREL_EXPORT(new_mt19937_engine), kMt19937FloatScale,
                       kMt19937DoubleScale),
};

const DistributionMethods distribution_methods[kDistributionKinds] = {
    KESTREL_FUTURE_DISTRIBUTION_ROW(0),
    KESTREL_FUTURE_DISTRIBUTION_ROW(1),
};

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
