// SPDX-License-Identifier: Apache-2.0
// The drand48 family: x' = (a*x + c) mod 2^48 over one process-wide state.
//
// glibc exports the same nine names.  The work is done by functions with
// internal linkage and the exports only forward to them, so no code in this
// library refers to an exported name: nothing here can be rebound to another
// object's definition, and nothing goes through the PLT.
#include "kestrel_drand48.h"

#include <stdint.h>

#define KESTREL_DRAND48_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint64_t kMask48 = (uint64_t{1} << 48) - 1;
constexpr uint64_t kStandardMultiplier = 0x5DEECE66D;
constexpr uint64_t kStandardAddend = 0xB;

struct Parameters {
  uint64_t multiplier;
  uint64_t addend;
};

// Constant-initialised, so it is in place at load with no constructor.
// Unguarded on purpose: the interface is the classic non-reentrant one.
struct State {
  uint64_t x;               // low 48 bits meaningful
  int32_t selector;         // 0: standard parameters, 1: lcong48's
  Parameters parameters[2]; // [0] never changes
  unsigned short saved[3];  // x before the last seed48, handed to its caller
};

State state = {0,
               0,
               {{kStandardMultiplier, kStandardAddend},
                {kStandardMultiplier, kStandardAddend}},
               {0, 0, 0}};

inline uint64_t assemble(const unsigned short v[3]) {
  return uint64_t{v[0]} | uint64_t{v[1]} << 16 | uint64_t{v[2]} << 32;
}

inline void disassemble(uint64_t x, unsigned short v[3]) {
  v[0] = static_cast<unsigned short>(x);
  v[1] = static_cast<unsigned short>(x >> 16);
  v[2] = static_cast<unsigned short>(x >> 32);
}

// Both factors are below 2^48, so the wrapped 64-bit product still has the
// right low 48 bits.
inline uint64_t step(uint64_t x) {
  const Parameters &p = state.parameters[state.selector];
  return (p.multiplier * x + p.addend) & kMask48;
}

// Exact: a 48-bit integer fits a double's significand.
inline double to_unit(uint64_t x) { return static_cast<double>(x) * 0x1p-48; }

// Bits 47..17: never negative.
inline long to_nonnegative(uint64_t x) { return static_cast<long>(x >> 17); }

// Bits 47..16 as a 32-bit two's-complement value, widened with its sign where
// long is 64 bits.
inline long to_signed(uint64_t x) {
  return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(x >> 16)));
}

inline uint64_t advance() { return state.x = step(state.x); }

inline uint64_t advance(unsigned short xsubi[3]) {
  const uint64_t x = step(assemble(xsubi));
  disassemble(x, xsubi);
  return x;
}

void do_srand48(long seedval) {
  state.x = uint64_t{static_cast<uint32_t>(seedval)} << 16 | 0x330E;
  state.selector = 0;
}

unsigned short *do_seed48(const unsigned short seed16v[3]) {
  // Saved before seed16v is read, so passing back the pointer an earlier
  // call returned leaves the state as it was.
  disassemble(state.x, state.saved);
  state.x = assemble(seed16v);
  state.selector = 0;
  return state.saved;
}

void do_lcong48(const unsigned short param[7]) {
  state.selector = 1;
  state.x = assemble(param);
  state.parameters[1].multiplier = assemble(param + 3);
  state.parameters[1].addend = param[6];
}

} // namespace

KESTREL_DRAND48_EXPORT void srand48(long seedval) KESTREL_DRAND48_NOTHROW {
  do_srand48(seedval);
}

KESTREL_DRAND48_EXPORT unsigned short *seed48(unsigned short seed16v[3])
    KESTREL_DRAND48_NOTHROW {
  return do_seed48(seed16v);
}

KESTREL_DRAND48_EXPORT void lcong48(unsigned short param[7]) KESTREL_DRAND48_NOTHROW {
  do_lcong48(param);
}

KESTREL_DRAND48_EXPORT double drand48(void) KESTREL_DRAND48_NOTHROW {
  return to_unit(advance());
}

KESTREL_DRAND48_EXPORT double erand48(unsigned short xsubi[3]) KESTREL_DRAND48_NOTHROW {
  return to_unit(advance(xsubi));
}

KESTREL_DRAND48_EXPORT long lrand48(void) KESTREL_DRAND48_NOTHROW {
  return to_nonnegative(advance());
}

KESTREL_DRAND48_EXPORT long nrand48(unsigned short xsubi[3]) KESTREL_DRAND48_NOTHROW {
  return to_nonnegative(advance(xsubi));
}

KESTREL_DRAND48_EXPORT long mrand48(void) KESTREL_DRAND48_NOTHROW {
  return to_signed(advance());
}

KESTREL_DRAND48_EXPORT long jrand48(unsigned short xsubi[3]) KESTREL_DRAND48_NOTHROW {
  return to_signed(advance(xsubi));
}
