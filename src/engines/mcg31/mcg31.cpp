// Construction of the 31-bit engines from one seed.
#include "engines/mcg31/mcg31.h"

using namespace kestrel::KESTREL_VARIANT;
namespace mcg31 = kestrel::mcg31;

namespace kestrel {
namespace KESTREL_VARIANT {

// Fills `engine` as the single-seed constructor of `kind` does from the
// reduced seed s: lanes y(0), a*y(0), ..., power vectors a^L, a^2L, ...
void fill_mcg31_from_state(CongruentialEngine *engine, const mcg31::Kind &kind,
                           uint32_t s) {
  const uint32_t a = kind.multiplier;
  uint64_t lanes[kLanes];
  lanes[0] = kind.seed_is_first_output ? s : mcg31::mul_mod(a, s);
  for (int j = 1; j < kLanes; ++j) {
    lanes[j] = mcg31::mul_mod(a, static_cast<uint32_t>(lanes[j - 1]));
  }
  uint64_t powers[kPowerVectors];
  const uint32_t step = mcg31::pow_mod(a, kLanes);
  powers[0] = step;
  for (int i = 1; i < kPowerVectors; ++i) {
    powers[i] = mcg31::mul_mod(static_cast<uint32_t>(powers[i - 1]), step);
  }
  fill_congruential(engine, kind.kind, lanes, powers);
}

static kestrel_engine new_mcg31_engine(const mcg31::Kind &kind, uint32_t seed) {
  CongruentialEngine *engine = allocate_record<CongruentialEngine>();
  if (engine == nullptr) return nullptr;
  fill_mcg31_from_state(engine, kind, mcg31::reduce_seed(seed));
  return as_engine(engine);
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

extern "C" {

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand0_engine)(uint32_t seed) {
  return new_mcg31_engine(mcg31::kRand0, seed);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand_engine)(uint32_t seed) {
  return new_mcg31_engine(mcg31::kRand, seed);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg31m1_engine)(uint32_t seed) {
  return new_mcg31_engine(mcg31::kMcg31m1, seed);
}

// Construction from several seeds comes with the parallel-stream support.
KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand0_engine_ex)(int32_t,
                                                                const uint32_t *) {
  return unsupported<kestrel_engine>();
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_rand_engine_ex)(int32_t,
                                                               const uint32_t *) {
  return unsupported<kestrel_engine>();
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(new_mcg31m1_engine_ex)(
    int32_t, const uint32_t *) {
  return unsupported<kestrel_engine>();
}

}  // extern "C"
