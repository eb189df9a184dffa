// SPDX-License-Identifier: Apache-2.0
// The stream interface's table of this variant.  Compiled once per variant
// with its instruction sets: the only unit of the stream layer that calls
// the variant's exported functions, and so the only one whose code needs
// the variant's processor.
#include <new>

#include "distributions/candidates.h"
#include "distributions/ranges.h"
#include "frame/variant.h"
#include "stream/variant_ops.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

using stream::Shape;

template <class T, int N, class Block>
inline void put(T *&out, const Block &block) {
  static_assert(sizeof(Block) >= N * sizeof(T), "block narrower than its values");
  __builtin_memcpy_inline(out, &block, N * sizeof(T));
  out += N;
}

// Blocks of one through sixteen for the low bits of n.
template <class T, auto B16, auto B8, auto B4, auto B2, auto B1, class... Handles>
inline void fill_small(size_t n, T *&out, Handles... handles) {
  if (n & 16) put<T, 16>(out, B16(handles...));
  if (n & 8) put<T, 8>(out, B8(handles...));
  if (n & 4) put<T, 4>(out, B4(handles...));
  if (n & 2) put<T, 2>(out, B2(handles...));
  if (n & 1) put<T, 1>(out, B1(handles...));
}

// n values by blocks of 32 and one block of each smaller size that the rest
// needs.  Blocks never depend on how a request is split, so the values are
// those of any other split; that lets small blocks first bring `out` to the
// alignment of a block of 32, which is then made where it lies (a block
// returned in memory is written there directly, one in registers stored).
template <class T, auto B32, auto B16, auto B8, auto B4, auto B2, auto B1, class... Handles>
inline void fill_blocks(size_t n, T *out, Handles... handles) {
  using Block32 = decltype(B32(handles...));
  constexpr uintptr_t kAlignment = alignof(Block32);
  const uintptr_t address = reinterpret_cast<uintptr_t>(out);
  if (n >= 64 && address % sizeof(T) == 0) {
    const size_t lead = (kAlignment - address % kAlignment) % kAlignment / sizeof(T);
    fill_small<T, B16, B8, B4, B2, B1>(lead, out, handles...);
    n -= lead;
    for (size_t blocks = n / 32; blocks != 0; --blocks, out += 32)
      ::new (static_cast<void *>(out)) Block32(B32(handles...));
  } else {
    for (size_t blocks = n / 32; blocks != 0; --blocks) put<T, 32>(out, B32(handles...));
  }
  fill_small<T, B16, B8, B4, B2, B1>(n % 32, out, handles...);
}

#define KESTREL_BLOCKS_OF(element)                                                   \
  KESTREL_EXPORT(generate32_##element), KESTREL_EXPORT(generate16_##element),        \
      KESTREL_EXPORT(generate8_##element), KESTREL_EXPORT(generate4_##element),      \
      KESTREL_EXPORT(generate2_##element), KESTREL_EXPORT(generate1_##element)

void fill_u32(kestrel_engine engine, size_t n, uint32_t *out) {
  fill_blocks<uint32_t, KESTREL_BLOCKS_OF(uint)>(n, out, engine);
}
void fill_u64(kestrel_engine engine, size_t n, uint64_t *out) {
  fill_blocks<uint64_t, KESTREL_BLOCKS_OF(ulong)>(n, out, engine);
}
void fill_int(kestrel_engine engine, kestrel_distribution record, size_t n, int32_t *out) {
  fill_blocks<int32_t, KESTREL_BLOCKS_OF(int)>(n, out, engine, record);
}
void fill_float(kestrel_engine engine, kestrel_distribution record, size_t n, float *out) {
  fill_blocks<float, KESTREL_BLOCKS_OF(float)>(n, out, engine, record);
}
void fill_double(kestrel_engine engine, kestrel_distribution record, size_t n, double *out) {
  fill_blocks<double, KESTREL_BLOCKS_OF(double)>(n, out, engine, record);
}
#undef KESTREL_BLOCKS_OF

// Canonical and bounded values: the kind's candidates over the raw fills.
void fill_raw(kestrel_engine engine, size_t n, uint32_t *out) { fill_u32(engine, n, out); }
void fill_raw(kestrel_engine engine, size_t n, uint64_t *out) { fill_u64(engine, n, out); }
template <class Out>
auto candidates_into(kestrel_engine engine, size_t n, Out *out) {
  return [=](const auto &kernel) {
    ranges::fill_candidates(
        kernel, [engine](size_t count, auto *raw) { fill_raw(engine, count, raw); }, n, out);
  };
}
void fill_canonical_float(kestrel_engine engine, int kind, size_t n, float *out) {
  ranges::canonical<float>(kind, candidates_into(engine, n, out));
}
void fill_canonical_double(kestrel_engine engine, int kind, size_t n, double *out) {
  ranges::canonical<double>(kind, candidates_into(engine, n, out));
}
void fill_bounded32(kestrel_engine engine, int kind, uint32_t lo, uint32_t span, size_t n,
                    uint32_t *out) {
  ranges::bounded32(kind, lo, span, candidates_into(engine, n, out));
}
void fill_bounded64(kestrel_engine engine, int kind, uint64_t lo, uint64_t span, size_t n,
                    uint64_t *out) {
  ranges::bounded64(kind, lo, span, candidates_into(engine, n, out));
}

int32_t get_status() { return KESTREL_EXPORT(get_status)(); }
int32_t set_status(int32_t status) { return KESTREL_EXPORT(set_status)(status); }

#define KESTREL_NEW_ENGINE_CASE(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                           \
    return KESTREL_EXPORT(new_##name##_engine)(static_cast<uint##seed_bits##_t>(seed));
kestrel_engine new_engine(int kind, uint64_t seed) {
  switch (kind) { KESTREL_ENGINE_KINDS(KESTREL_NEW_ENGINE_CASE) }
  return nullptr;
}
#undef KESTREL_NEW_ENGINE_CASE

#define KESTREL_NEW_ENGINE_EX_CASE(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                              \
    return KESTREL_EXPORT(new_##name##_engine_ex)(                         \
        count, static_cast<const uint##seed_bits##_t *>(seeds));
kestrel_engine new_engine_ex(int kind, int32_t count, const void *seeds) {
  switch (kind) { KESTREL_ENGINE_KINDS(KESTREL_NEW_ENGINE_EX_CASE) }
  return nullptr;
}
#undef KESTREL_NEW_ENGINE_EX_CASE

kestrel_engine copy_engine(kestrel_engine engine) { return KESTREL_EXPORT(copy_engine)(engine); }
void delete_engine(kestrel_engine engine) { KESTREL_EXPORT(delete_engine)(engine); }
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

kestrel_distribution new_distribution(Shape shape, double first, double second) {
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
  }
  return nullptr;
}

void update_distribution(Shape shape, kestrel_distribution record, double first, double second) {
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
  }
}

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
};

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
