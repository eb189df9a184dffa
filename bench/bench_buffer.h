/* SPDX-License-Identifier: Apache-2.0 */
#ifndef KESTREL_BENCH_BUFFER_H
#define KESTREL_BENCH_BUFFER_H
// Every benchmark fills a buffer of this many values per iteration.
constexpr int kBenchValues = 4096;

// That buffer, starting at one of 16 offsets 256 bytes apart, the next one
// at every iteration.  On some processors where the buffer lies relative to
// an engine's state changes the speed of some blocks (a load whose address
// matches a pending store's in its low 12 bits is held back), so each figure
// is the mean over these placements rather than whichever one the stack
// gave the run.
template <class T>
class BenchBuffer {
 public:
  T *next() { return reinterpret_cast<T *>(arena_ + kStep * (turn_++ % kPlacements)); }

 private:
  static constexpr int kStep = 256;
  static constexpr int kPlacements = 4096 / kStep;
  alignas(4096) unsigned char arena_[kBenchValues * sizeof(T) + 4096];
  unsigned turn_ = 0;
};
#endif
