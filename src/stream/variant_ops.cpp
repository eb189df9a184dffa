// The stream interface's table of this variant.  Compiled once per variant
// with its instruction sets: the only unit of the stream layer that calls
// the variant's exported functions, and so the only one whose code needs
// the variant's processor.
#include <string.h>

#include "frame/variant.h"
#include "stream/variant_ops.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace {

using stream::Shape;

template <class T, int N, class Block>
inline void put(T *&out, const Block &block) {
  static_assert(sizeof(Block) >= N * sizeof(T), "block narrower than its values");
  __builtin_memcpy(out, &block, N * sizeof(T));
  out += N;
}

// n values by blocks of 32, then one block of each smaller size that n's
// remainder needs.  Blocks never depend on how a request is split, so the
// values are those of any other split.
template <class T, auto B32, auto B16, auto B8, auto B4, auto B2, auto B1, class... Handles>
inline void fill_blocks(size_t n, T *out, Handles... handles) {
  for (size_t blocks = n / 32; blocks != 0; --blocks) put<T, 32>(out, B32(handles...));
  if (n & 16) put<T, 16>(out, B16(handles...));
  if (n & 8) put<T, 8>(out, B8(handles...));
  if (n & 4) put<T, 4>(out, B4(handles...));
  if (n & 2) put<T, 2>(out, B2(handles...));
  if (n & 1) put<T, 1>(out, B1(handles...));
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
    .new_distribution = new_distribution,
    .update_distribution = update_distribution,
    .delete_distribution = delete_distribution,
    .fill_u32 = fill_u32,
    .fill_u64 = fill_u64,
    .fill_int = fill_int,
    .fill_float = fill_float,
    .fill_double = fill_double,
};

}  // namespace KESTREL_VARIANT
}  // namespace kestrel
