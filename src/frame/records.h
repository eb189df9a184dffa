/* SPDX-License-Identifier: Apache-2.0 */
// Engine records of this variant and the services every kind shares:
// allocation, the copy of the congruential kinds, delete.
#ifndef KESTREL_FRAME_RECORDS_H
#define KESTREL_FRAME_RECORDS_H

#include "frame/allocation.h"
#include "frame/status.h"
#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// rand0, rand, mcg31m1 and mcg59.  The lane vector holds the next L outputs,
// lane 0 first; power vector i (powers[i - 1]) holds M^(L*i) in every lane,
// M being the current step multiplier.  No pointers: a byte copy is a copy.
struct alignas(kVectorBytes) CongruentialEngine {
  int32_t kind;
  U64 lanes;
  U64 powers[kPowerVectors];
};
static_assert(offsetof(CongruentialEngine, lanes) == kVectorBytes, "layout");
static_assert(offsetof(CongruentialEngine, powers) == 2 * kVectorBytes, "layout");
static_assert(sizeof(CongruentialEngine::powers) == 32 * 8, "32 power words");

inline int32_t kind_of(const void *record) {
  return *static_cast<const int32_t *>(record);
}

template <class Record>
inline Record *as_record(kestrel_engine engine) {
  return reinterpret_cast<Record *>(engine);
}

inline kestrel_engine as_engine(void *record) {
  return static_cast<kestrel_engine>(record);
}

// A record of the variant's alignment, or null with STATUS_NO_MEMORY.
template <class Record>
inline Record *allocate_record() {
  void *memory = platform::allocate_aligned(sizeof(Record), alignof(Record));
  if (memory == nullptr) report(STATUS_NO_MEMORY);
  return static_cast<Record *>(memory);
}

// Sets a congruential record: `lanes` as the lane vector, power vector i
// holding powers[i - 1] in every lane.
inline void fill_congruential(CongruentialEngine *engine, int32_t kind,
                              const uint64_t (&lanes)[kLanes],
                              const uint64_t (&powers)[kPowerVectors]) {
  // The padding after kind too: engines in the same state are equal bytes.
  __builtin_memset(engine, 0, offsetof(CongruentialEngine, lanes));
  engine->kind = kind;
  __builtin_memcpy(&engine->lanes, lanes, sizeof engine->lanes);
  for (int i = 0; i < kPowerVectors; ++i) {
    engine->powers[i] = simd::splat_u64(powers[i]);
  }
}

KESTREL_REGCALL kestrel_engine copy_congruential(kestrel_engine source);

// The copy of a record without pointers: a new record of its bytes.
template <class Record>
KESTREL_REGCALL kestrel_engine copy_record(kestrel_engine source) {
  Record *copy = allocate_record<Record>();
  if (copy == nullptr) return nullptr;
  __builtin_memcpy(copy, as_record<Record>(source), sizeof *copy);
  return as_engine(copy);
}
KESTREL_REGCALL kestrel_engine delete_engine_record(kestrel_engine engine);

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_FRAME_RECORDS_H
