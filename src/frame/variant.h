/* SPDX-License-Identifier: Apache-2.0 */
// Per-variant compilation: every generic source of the library is compiled
// three times, with KESTREL_VARIANT_sse2, _archavx2 or _archavx512 defined and
// that variant's instruction-set flags.  This header picks the vector layer
// and defines the names that make one source serve all three.
//
// Rule for every file compiled per variant: code with external linkage lives
// in namespace kestrel::KESTREL_VARIANT (or is static), and no C++ standard
// library template is used, because the linker merges identical inline code
// compiled under different instruction-set flags.
#ifndef KESTREL_FRAME_VARIANT_H
#define KESTREL_FRAME_VARIANT_H

#if defined(KESTREL_VARIANT_sse2)
#define KESTREL_VARIANT sse2
#include "simd/sse2.h"
#elif defined(KESTREL_VARIANT_archavx2)
#define KESTREL_VARIANT archavx2
#include "simd/avx2.h"
#elif defined(KESTREL_VARIANT_archavx512)
#define KESTREL_VARIANT archavx512
#include "simd/avx512.h"
#else
#error "compile with one of KESTREL_VARIANT_sse2, _archavx2, _archavx512"
#endif

#include <stddef.h>
#include <stdint.h>

#include "kestrel.h"

#define KESTREL_CAT3_(a, b, c) a##b##c
#define KESTREL_CAT3(a, b, c) KESTREL_CAT3_(a, b, c)
#define KESTREL_CAT_(a, b) a##b
#define KESTREL_CAT(a, b) KESTREL_CAT_(a, b)

// kestrel_<variant>_<op>: the exported function of this variant.
#define KESTREL_EXPORT(op) KESTREL_CAT3(kestrel_, KESTREL_VARIANT, _##op)
// kestrel_<variant>_<element><count>: the variant's block type.
#define KESTREL_BLOCK(element, count) \
  KESTREL_CAT3(kestrel_, KESTREL_VARIANT, _##element##count)
// The attributes of the variant's declarations (regcall, target, visibility).
#define KESTREL_ENTRY KESTREL_CAT(KESTREL_DECL_, KESTREL_VARIANT)

#define KESTREL_REGCALL __attribute__((regcall))

// A tail call that must be one.  ThreadSanitizer's builds (clang 14) cannot
// keep the guarantee where the instrumentation's calls on function exit sit
// before it; there the call is an ordinary one, possibly still made as a
// tail call, and every memory access stays instrumented.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTREL_MUSTTAIL
#endif
#endif
#ifndef KESTREL_MUSTTAIL
#define KESTREL_MUSTTAIL [[clang::musttail]]
#endif

namespace kestrel {
namespace KESTREL_VARIANT {

using simd::F32;
using simd::F64;
using simd::U32;
using simd::U64;

constexpr int kVectorBytes = simd::kVectorBytes;
constexpr int kLanes = simd::kLanes64;           // L: 64-bit lanes per vector
constexpr int kPowerVectors = 32 / kLanes;       // P
constexpr int kFloatLanes = kVectorBytes / 4;
constexpr int kDoubleLanes = kVectorBytes / 8;

// Generic vectors of the variant's width, for exact integer work on lanes
// (bit fields of floating-point values) and exact conversions written with
// plain operators.
using VU32 = uint32_t __attribute__((vector_size(kVectorBytes)));
using VI32 = int32_t __attribute__((vector_size(kVectorBytes)));
using VU64 = uint64_t __attribute__((vector_size(kVectorBytes)));
using VI64 = int64_t __attribute__((vector_size(kVectorBytes)));
using VF32 = float __attribute__((vector_size(kVectorBytes)));
using VF64 = double __attribute__((vector_size(kVectorBytes)));

enum class Element { uint_, ulong_, int_, float_, double_ };

// BlockType<E, N>::type is the exported type of a block of N elements E.
template <Element E, int N>
struct BlockType;
#define KESTREL_MAP_BLOCK_TYPE(element, count, name) \
  template <>                                        \
  struct BlockType<Element::element##_, count> {     \
    using type = KESTREL_BLOCK(element, count);      \
  };
#define KESTREL_IGNORE_OP(result, name, parameters)
#define KESTREL_IGNORE_SINGLE(result, element, name, parameters)
KESTREL_OPERATIONS(KESTREL_IGNORE_OP, KESTREL_MAP_BLOCK_TYPE,
                   KESTREL_MAP_BLOCK_TYPE, KESTREL_IGNORE_SINGLE,
                   KESTREL_IGNORE_SINGLE)
#undef KESTREL_MAP_BLOCK_TYPE
template <Element E, int N>
using Block = typename BlockType<E, N>::type;

// The first bytes of a block held in `vectors`, as the exported block type.
// Blocks narrower than a register take its low lanes.
template <class Result, class Vector, int K>
inline Result to_block(const Vector (&vectors)[K]) {
  static_assert(sizeof(Result) <= sizeof(vectors), "block wider than its vectors");
  Result result;
  __builtin_memcpy(&result, vectors, sizeof result);
  return result;
}

// Vector k of a block, read or written in place: a block returned in memory
// is then made or transformed vector by vector where it lies, holding no
// more registers than one vector needs.  A block narrower than a vector is
// its low lanes (the others read as zero).
template <class BlockT, class Vector>
constexpr unsigned long kBytesPerVector =
    sizeof(BlockT) < sizeof(Vector) ? sizeof(BlockT) : sizeof(Vector);
template <class BlockT, class Vector>
constexpr int kVectorsPerBlock = int((sizeof(BlockT) + sizeof(Vector) - 1) / sizeof(Vector));

template <class BlockT, class Vector>
inline void put_vector(BlockT &block, int k, Vector v) {
  __builtin_memcpy(reinterpret_cast<unsigned char *>(&block) + k * sizeof(Vector), &v,
                   kBytesPerVector<BlockT, Vector>);
}
template <class Vector, class BlockT>
inline Vector get_vector(const BlockT &block, int k) {
  Vector v{};
  __builtin_memcpy(&v, reinterpret_cast<const unsigned char *>(&block) + k * sizeof(Vector),
                   kBytesPerVector<BlockT, Vector>);
  return v;
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_FRAME_VARIANT_H
