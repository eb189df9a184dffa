/* SPDX-License-Identifier: Apache-2.0 */
// Jumps of the mt19937 sequence by a fixed distance J, with the jump
// polynomial g(x) = x^J mod x P(x) that tools/gen_mt19937_jump.py computes
// (P the characteristic polynomial of the recurrence), or with one computed
// for the distance asked.  Scalar, compiled once; a jump costs about 20000
// steps of the recurrence and 3300 exclusive-ors of 624 words, and a
// polynomial one squaring modulo x P(x) per bit of the distance.  Each
// returns false, the words unchanged, where it finds no memory for its
// table (160 KiB).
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
bool jump(uint32_t (&words)[kWords], const JumpPolynomial &polynomial);

// A jump by any distance, its polynomial x^distance mod x P(x) computed
// first.
bool jump_by(uint32_t (&words)[kWords], uint64_t distance);

// A jump by count 2^128 words: one polynomial, so its time is bounded.
bool jump_2pow128(uint32_t (&words)[kWords], uint64_t count);

// p := p^2 mod x P(x) by the reduction of the baseline or, where the
// processor has it (otherwise false), by that of AVX2; for the tests of
// both, the jumps choose by themselves.
bool square(JumpPolynomial &p, bool avx2);

}  // namespace mt19937
}  // namespace kestrel

#endif  // KESTREL_ENGINES_MT19937_JUMP_H
