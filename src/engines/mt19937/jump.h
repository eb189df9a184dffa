/* SPDX-License-Identifier: Apache-2.0 */
// Jumps of the mt19937 sequence by a fixed distance J, with the jump
// polynomial g(x) = x^J mod x P(x) that tools/gen_mt19937_jump.py computes
// (P the characteristic polynomial of the recurrence).  Scalar, compiled
// once; a jump costs about 20000 steps of the recurrence and half as many
// exclusive-ors of 624 words.
#ifndef KESTREL_ENGINES_MT19937_JUMP_H
#define KESTREL_ENGINES_MT19937_JUMP_H

#include <stdint.h>

#include "engines/mt19937/parameters.h"

namespace kestrel {
namespace mt19937 {

// The coefficients of a polynomial of degree at most 19937: that of x^i in
// bit i % 64 of word i / 64.
constexpr int kPolynomialWords = 312;
using JumpPolynomial = uint64_t[kPolynomialWords];

// g(x) = x^(2^128) mod x P(x).
extern const JumpPolynomial kJump2Pow128;

// `words`, any 624 consecutive words x(k) ... x(k + 623) of the recurrence
// (untempered), become x(k + J) ... x(k + J + 623), J the distance of
// `polynomial`.  Exact for every array, seeded or regenerated.
void jump(uint32_t (&words)[kWords], const JumpPolynomial &polynomial);

// A jump by any distance, its polynomial x^distance mod x P(x) computed
// first (some tens of milliseconds; drawing a million words costs about as
// much).
void jump_by(uint32_t (&words)[kWords], uint64_t distance);

// `count` jumps of 2^128 words.
void jump_2pow128(uint32_t (&words)[kWords], uint64_t count);

}  // namespace mt19937
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MT19937_JUMP_H
