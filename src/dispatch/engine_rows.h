/* SPDX-License-Identifier: Apache-2.0 */
// The engine rows of this variant's method table, one per kind, as constant
// data: dispatch/methods.cpp builds the table from them, and the stream
// layer's fills (stream/variant_ops.cpp) name a kind's row when compiling,
// so that its blocks inline into their loops.
#ifndef KESTREL_DISPATCH_ENGINE_ROWS_H
#define KESTREL_DISPATCH_ENGINE_ROWS_H

#include "engines/mcg31/mcg31.h"
#include "engines/mcg59/mcg59.h"
#include "engines/mt19937/mt19937.h"
#include "engines/philox/philox.h"
#include "frame/methods.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace rows {

// The six slots .<element>1 ... .<element>32 of a row: block(1) ... block(32).
#define KESTREL_SLOTS(element, block)                                          \
  .element##1 = block(1), .element##2 = block(2), .element##4 = block(4),      \
  .element##8 = block(8), .element##16 = block(16), .element##32 = block(32)

#define KESTREL_UNSUPPORTED_REAL(element, vector, n) \
  &unsupported<Block<Element::element, n>, kestrel_engine, vector, vector>
#define KESTREL_UNSUPPORTED_FLOAT(n) KESTREL_UNSUPPORTED_REAL(float_, F32, n)
#define KESTREL_UNSUPPORTED_DOUBLE(n) KESTREL_UNSUPPORTED_REAL(double_, F64, n)
// Integer blocks take the engine alone, as no scaling vectors are needed, so the real-valued form
// above would not convert to these slots.
#define KESTREL_UNSUPPORTED_UINT(n) &unsupported<Block<Element::uint_, n>, kestrel_engine>
#define KESTREL_UNSUPPORTED_ULONG(n) \
  &unsupported<Block<Element::ulong_, n>, kestrel_engine>
// Distribution slots take both handles, engine first, in the order the exported entries pass them.
#define KESTREL_UNSUPPORTED_DISTRIBUTION(element, n) \
  &unsupported<Block<Element::element, n>, kestrel_engine, kestrel_distribution>
// KESTREL_SLOTS calls its block argument with the size alone, so the element has to be bound here
// in a macro of one parameter.
#define KESTREL_UNSUPPORTED_INT_D(n) KESTREL_UNSUPPORTED_DISTRIBUTION(int_, n)

// Same parameters as the skipahead slot: an engine and a 64-bit count, with an engine handle as
// the result.
constexpr auto unsupported_skipahead =
    &unsupported<kestrel_engine, kestrel_engine, int64_t>;
// Takes offset and stride as two 32-bit integers, in that order, as leapfrog_engine passes them.
constexpr auto unsupported_leapfrog =
    &unsupported<kestrel_engine, kestrel_engine, int32_t, int32_t>;

// rand0, rand and mcg31m1: 2^-31 and 2^-31 + 2^-62, the float and double
// nearest to 1 / (2^31 - 1).
#define KESTREL_MCG31_FLOAT(n) &mcg31_float_block<n>
#define KESTREL_MCG31_DOUBLE(n) &mcg31_double_block<n>
#define KESTREL_MCG31_UINT(n) &mcg31_uint_block<n>
// The descriptor must be a constant expression, because its multiplier is a template argument:
// each kind gets its own skip_ahead and leapfrog, while the blocks are shared by all three. The
// double scale is written 0x1.00000002p-31: the eighth hex digit is worth 16^-8 = 2^-32, so the 2
// adds 2^-31 relative to the leading 1, which is 2^-62 after the exponent. A float has too few
// bits for that term. Adding a scalar to a zero vector puts it in every lane.
#define KESTREL_MCG31_METHODS(descriptor)                                      \
  {                                                                            \
    .kind = descriptor.kind, .copy = &copy_congruential,                       \
    .destroy = &delete_engine_record,                                          \
    .skipahead = &skip_ahead<Mcg31Arithmetic, descriptor.multiplier>,          \
    .leapfrog = &leapfrog<Mcg31Arithmetic, descriptor.multiplier>,             \
    KESTREL_SLOTS(float, KESTREL_MCG31_FLOAT),                                 \
    KESTREL_SLOTS(double, KESTREL_MCG31_DOUBLE),                               \
    KESTREL_SLOTS(uint, KESTREL_MCG31_UINT),                                   \
    KESTREL_SLOTS(ulong, KESTREL_UNSUPPORTED_ULONG),                           \
    KESTREL_SLOTS(bounded_float, KESTREL_MCG31_FLOAT),                         \
    KESTREL_SLOTS(bounded_double, KESTREL_MCG31_DOUBLE),                       \
    .float_scale = F32{} + 0x1p-31f, .double_scale = F64{} + 0x1.00000002p-31, \
    .uint_value = &single_value<uint32_t, KESTREL_MCG31_UINT(1), kestrel_engine>, \
    .ulong_value =                                                             \
        &single_value<uint64_t, KESTREL_UNSUPPORTED_ULONG(1), kestrel_engine>, \
  }
// These three rows differ only in kind and multiplier.
constexpr EngineMethods rand0_methods = KESTREL_MCG31_METHODS(mcg31::kRand0);
constexpr EngineMethods rand_methods = KESTREL_MCG31_METHODS(mcg31::kRand);
constexpr EngineMethods mcg31m1_methods = KESTREL_MCG31_METHODS(mcg31::kMcg31m1);

#define KESTREL_MCG59_FLOAT(n) &mcg59_float_block<n>
#define KESTREL_MCG59_DOUBLE(n) &mcg59_double_block<n>
// The reverse of the 31-bit engines: here the ulong slots are real and the uint slots are
// unsupported.
#define KESTREL_MCG59_ULONG(n) &mcg59_ulong_block<n>
// Both scales are powers of two and so exact in float as well as double. The single values follow
// the blocks: uint_value wraps the unsupported block of one, ulong_value the real one.
constexpr EngineMethods mcg59_methods = {
    .kind = mcg59::kMcg59.kind,
    .copy = &copy_congruential,
    .destroy = &delete_engine_record,
    .skipahead = &skip_ahead<Mcg59Arithmetic, mcg59::kMcg59.multiplier>,
    .leapfrog = &leapfrog<Mcg59Arithmetic, mcg59::kMcg59.multiplier>,
    KESTREL_SLOTS(float, KESTREL_MCG59_FLOAT),
    KESTREL_SLOTS(double, KESTREL_MCG59_DOUBLE),
    KESTREL_SLOTS(uint, KESTREL_UNSUPPORTED_UINT),
    KESTREL_SLOTS(ulong, KESTREL_MCG59_ULONG),
    KESTREL_SLOTS(bounded_float, KESTREL_MCG59_FLOAT),
    KESTREL_SLOTS(bounded_double, KESTREL_MCG59_DOUBLE),
    .float_scale = F32{} + 0x1p-59f,
    .double_scale = F64{} + 0x1p-59,
    .uint_value = &single_value<uint32_t, KESTREL_UNSUPPORTED_UINT(1), kestrel_engine>,
    .ulong_value = &single_value<uint64_t, KESTREL_MCG59_ULONG(1), kestrel_engine>,
};

// mt19937 and philox4x32_10: blocks of 32-bit words (engines/word_blocks.h),
// scaled by 2^-32; the slots of kind P are the macros P_FLOAT ... P_ULONG.
#define KESTREL_WORD_ENGINE_METHODS(row_kind, copy_fn, skipahead_fn, leapfrog_fn, P, uint_single) \
  {                                                                            \
    .kind = row_kind, .copy = copy_fn, .destroy = &delete_engine_record,        \
    .skipahead = skipahead_fn, .leapfrog = leapfrog_fn,                        \
    KESTREL_SLOTS(float, P##_FLOAT), KESTREL_SLOTS(double, P##_DOUBLE),        \
    KESTREL_SLOTS(uint, P##_UINT), KESTREL_SLOTS(ulong, P##_ULONG),            \
    KESTREL_SLOTS(bounded_float, P##_BOUNDED_FLOAT),                           \
    KESTREL_SLOTS(bounded_double, P##_BOUNDED_DOUBLE),                         \
    .float_scale = F32{} + 0x1p-32f, .double_scale = F64{} + 0x1p-32,          \
    .uint_value = uint_single,                                                 \
    .ulong_value = &single_value<uint64_t, P##_ULONG(1), kestrel_engine>,      \
  }

// The first argument counts the 32-bit words a block consumes, the second turns them into values,
// and the rest are the vector parameters the slot receives. A block of n floats uses n words.
#define KESTREL_MT19937_FLOAT(n) &mt19937_block<n, word_floats<n, Tempering>, F32, F32>
// Also n words for n doubles: each double comes from one 32-bit word, not from two.
#define KESTREL_MT19937_DOUBLE(n) &mt19937_block<n, word_doubles<n, Tempering>, F64, F64>
// The bounded form names one more vector type than the plain one, both in the conversion and in
// the parameter list; the two must change together.
#define KESTREL_MT19937_BOUNDED_FLOAT(n) \
  &mt19937_block<n, word_floats<n, Tempering, F32>, F32, F32, F32>
#define KESTREL_MT19937_BOUNDED_DOUBLE(n) \
  &mt19937_block<n, word_doubles<n, Tempering, F64>, F64, F64, F64>
#define KESTREL_MT19937_UINT(n) &mt19937_block<n, word_uints<n, Tempering>>
// KESTREL_WORD_ENGINE_METHODS pastes _ULONG onto the prefix, so this name must exist even though
// the engine has no ulong blocks.
#define KESTREL_MT19937_ULONG(n) KESTREL_UNSUPPORTED_ULONG(n)
// The last argument is in parentheses because the preprocessor would otherwise split it at the
// comma between the template arguments. It yields a plain value through word_value, so no
// single_value wrapper is needed.
constexpr EngineMethods mt19937_methods = KESTREL_WORD_ENGINE_METHODS(
    KESTREL_ENGINE_MT19937, &copy_mt19937, unsupported_skipahead, unsupported_leapfrog,
    KESTREL_MT19937, (&mt19937_block<1, word_value<Tempering>>));

// philox4x32_10: its words untransformed, a ulong value two of them.
#define KESTREL_PHILOX_FLOAT(n) &philox_block<n, word_floats<n, Untransformed>, F32, F32>
#define KESTREL_PHILOX_DOUBLE(n) &philox_block<n, word_doubles<n, Untransformed>, F64, F64>
// As for mt19937, the bounded blocks carry the extra vector type in both places.
#define KESTREL_PHILOX_BOUNDED_FLOAT(n) \
  &philox_block<n, word_floats<n, Untransformed, F32>, F32, F32, F32>
#define KESTREL_PHILOX_BOUNDED_DOUBLE(n) \
  &philox_block<n, word_doubles<n, Untransformed, F64>, F64, F64, F64>
#define KESTREL_PHILOX_UINT(n) &philox_block<n, word_uints<n, Untransformed>>
// Two words per value, so the word count doubles: 32 ulongs take philox_block<64, word_pairs<32>>,
// and a single ulong takes two words.
#define KESTREL_PHILOX_ULONG(n) &philox_block<2 * n, word_pairs<n>>
// Unlike the mt19937 row, this one has working skipahead and leapfrog functions, and its engine is
// copied by the generic record copy.
constexpr EngineMethods philox4x32_10_methods = KESTREL_WORD_ENGINE_METHODS(
    KESTREL_ENGINE_PHILOX4X32_10, &copy_record<PhiloxEngine>, &skip_ahead_philox,
    &leapfrog_philox, KESTREL_PHILOX, (&philox_block<1, word_value<Untransformed>>));

}  // namespace rows
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif  // KESTREL_DISPATCH_ENGINE_ROWS_H
