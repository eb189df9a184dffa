/* SPDX-License-Identifier: Apache-2.0 */
// Philox4x32-10 (Salmon, Moraes, Dror and Shaw, "Parallel random numbers: as
// easy as 1, 2, 3", SC 2011): a 64-bit key and a 128-bit counter give four
// 32-bit words through ten rounds.  The kind's values are those words, counter
// after counter, four per counter, lowest-numbered word first: value 4c + j is
// word j of counter c, for 2^130 values per key.
//
// A position among them is a counter and a word index; the scalar arithmetic
// on positions is compiled once, without vector flags (position.cpp).
#ifndef KESTREL_ENGINES_PHILOX_PARAMETERS_H
#define KESTREL_ENGINES_PHILOX_PARAMETERS_H

#include <stdint.h>

namespace kestrel {
namespace philox {

// The round multipliers and the Weyl increments of the key.
constexpr uint32_t kMultiplier0 = 0xD2511F53u;
constexpr uint32_t kMultiplier1 = 0xCD9E8D57u;
constexpr uint32_t kWeyl0 = 0x9E3779B9u;
constexpr uint32_t kWeyl1 = 0xBB67AE85u;
constexpr int kRounds = 10;
constexpr int kWordsPerCounter = 4;

// The stream id is the counter's upper half: stream s of a key starts at
// counter s x 2^64, and 2^66 values lie between two consecutive streams.
constexpr int kStreamShift = 64;

// Value 4 counter + word of a key (modulo 2^130); counter[0] is the low half.
struct Position {
  uint64_t counter[2];
  uint32_t word;  // 0 to 3
};

// position + count x stride, modulo 2^130 (count given as its two halves).
Position advance(const Position &position, uint64_t count_low, uint64_t count_high,
                 uint64_t stride);
// position - count x stride, modulo 2^130 (count x stride below 2^128).
Position retreat(const Position &position, uint64_t count, uint64_t stride);

}  // namespace philox
}  // namespace kestrel

#endif  // KESTREL_ENGINES_PHILOX_PARAMETERS_H
