// SPDX-License-Identifier: Apache-2.0
// The dispatched exports of this variant: a null test per handle, one load of
// the kind, one tail call through the constant table.  Nothing else on the
// success path, so a block is built directly in its result registers (or in
// the caller's memory, whose address passes through untouched).
#include "frame/methods.h"

#define KESTREL_STRINGIFY_(x) #x
#define KESTREL_STRINGIFY(x) KESTREL_STRINGIFY_(x)

using namespace kestrel::KESTREL_VARIANT;

namespace {

// The failure paths of the block and single-value entries, reached by a
// tail call: kept out of line, they leave the success path nothing to save,
// not even the address of a result returned in memory.
template <class Result>
__attribute__((noinline, cold)) KESTREL_REGCALL Result null_engine_result(kestrel_engine) {
  report(STATUS_NULL_ENGINE);
  return {};
}

template <class Result>
__attribute__((noinline, cold)) KESTREL_REGCALL Result
null_handle_result(kestrel_engine engine, kestrel_distribution distribution) {
  if (engine == nullptr) report(STATUS_NULL_ENGINE);
  if (distribution == nullptr) report(STATUS_NULL_DISTRIBUTION);
  return {};
}

}  // namespace

#define KESTREL_ENGINE_BLOCK_ENTRY(element, count, name)                       \
  KESTREL_ENTRY KESTREL_BLOCK(element, count)                                  \
      KESTREL_EXPORT(name)(kestrel_engine engine) {                            \
    if (engine == nullptr) {                                                   \
      KESTREL_MUSTTAIL return null_engine_result<KESTREL_BLOCK(element, count)>( \
          engine);                                                             \
    }                                                                          \
    KESTREL_MUSTTAIL return methods_of(engine).element##count(engine);      \
  }

#define KESTREL_DISTRIBUTION_BLOCK_ENTRY(element, count, name)                 \
  KESTREL_ENTRY KESTREL_BLOCK(element, count) KESTREL_EXPORT(name)(            \
      kestrel_engine engine, kestrel_distribution distribution) {              \
    if (engine == nullptr || distribution == nullptr) {                        \
      KESTREL_MUSTTAIL return null_handle_result<KESTREL_BLOCK(element, count)>( \
          engine, distribution);                                               \
    }                                                                          \
    KESTREL_MUSTTAIL return methods_of(distribution)                        \
        .element##count(engine, distribution);                                 \
  }

#define KESTREL_IGNORE_OP(result, name, parameters)
#define KESTREL_IGNORE_SINGLE(result, element, name, parameters)

extern "C" {

KESTREL_OPERATIONS(KESTREL_IGNORE_OP, KESTREL_ENGINE_BLOCK_ENTRY,
                   KESTREL_DISTRIBUTION_BLOCK_ENTRY, KESTREL_IGNORE_SINGLE,
                   KESTREL_IGNORE_SINGLE)

KESTREL_ENTRY uint32_t KESTREL_EXPORT(generate_uint)(kestrel_engine engine) {
  if (engine == nullptr) {
    KESTREL_MUSTTAIL return null_engine_result<uint32_t>(engine);
  }
  KESTREL_MUSTTAIL return methods_of(engine).uint_value(engine);
}

KESTREL_ENTRY uint64_t KESTREL_EXPORT(generate_ulong)(kestrel_engine engine) {
  if (engine == nullptr) {
    KESTREL_MUSTTAIL return null_engine_result<uint64_t>(engine);
  }
  KESTREL_MUSTTAIL return methods_of(engine).ulong_value(engine);
}

KESTREL_ENTRY int32_t KESTREL_EXPORT(generate_int)(
    kestrel_engine engine, kestrel_distribution distribution) {
  if (engine == nullptr || distribution == nullptr) {
    KESTREL_MUSTTAIL return null_handle_result<int32_t>(engine, distribution);
  }
  KESTREL_MUSTTAIL return methods_of(distribution).int_value(engine, distribution);
}

// A float or double and a block of one travel in the same register, so the
// unnumbered names are the blocks of one under a second symbol.
#define KESTREL_ALIAS_OF_BLOCK1(element)                                        \
  __attribute__((alias(KESTREL_STRINGIFY(KESTREL_CAT3(                          \
      __regcall3__kestrel_, KESTREL_VARIANT, _generate1_##element)))))
KESTREL_ENTRY float KESTREL_EXPORT(generate_float)(
    kestrel_engine engine, kestrel_distribution distribution)
    KESTREL_ALIAS_OF_BLOCK1(float);
KESTREL_ENTRY double KESTREL_EXPORT(generate_double)(
    kestrel_engine engine, kestrel_distribution distribution)
    KESTREL_ALIAS_OF_BLOCK1(double);

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(copy_engine)(kestrel_engine engine) {
  if (engine == nullptr) {
    report(STATUS_NULL_ENGINE);
    return nullptr;
  }
  KESTREL_MUSTTAIL return methods_of(engine).copy(engine);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(delete_engine)(kestrel_engine engine) {
  if (engine == nullptr) {
    report(STATUS_NULL_ENGINE);
    return nullptr;
  }
  KESTREL_MUSTTAIL return methods_of(engine).destroy(engine);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(skipahead_engine)(kestrel_engine engine,
                                                             int64_t count) {
  if (engine == nullptr) {
    report(STATUS_NULL_ENGINE);
    return nullptr;
  }
  KESTREL_MUSTTAIL return methods_of(engine).skipahead(engine, count);
}

KESTREL_ENTRY kestrel_engine KESTREL_EXPORT(leapfrog_engine)(kestrel_engine engine,
                                                            int32_t offset,
                                                            int32_t stride) {
  if (engine == nullptr) {
    report(STATUS_NULL_ENGINE);
    return nullptr;
  }
  KESTREL_MUSTTAIL return methods_of(engine).leapfrog(engine, offset, stride);
}

KESTREL_ENTRY kestrel_distribution KESTREL_EXPORT(delete_distribution)(
    kestrel_distribution distribution) {
  if (distribution == nullptr) {
    report(STATUS_NULL_DISTRIBUTION);
    return nullptr;
  }
  KESTREL_MUSTTAIL return methods_of(distribution).destroy(distribution);
}

}  // extern "C"
