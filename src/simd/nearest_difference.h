/* SPDX-License-Identifier: Apache-2.0 */
// For the variants whose arithmetic follows the thread's rounding mode
// (MXCSR).  Included by a vector layer inside its own namespace, after
// <immintrin.h>.

// The difference b - a rounded as `mode` (MXCSR rounding bits) whatever the
// thread's mode, for the parameters of a distribution record: that rounding
// for this one subtraction, between fences that keep it there.
template <unsigned int mode, class T>
inline T subtract_rounded(T b, T a) {
  const unsigned int csr = _mm_getcsr();
  _mm_setcsr((csr & ~0x6000u) | mode);
  asm volatile("" : "+x"(a), "+x"(b));
  T difference = b - a;
  asm volatile("" : "+x"(difference));
  _mm_setcsr((_mm_getcsr() & ~0x6000u) | (csr & 0x6000u));
  return difference;
}
template <class T>
inline T subtract_to_nearest(T b, T a) {
  return subtract_rounded<0x0000u>(b, a);
}
template <class T>
inline T subtract_downward(T b, T a) {
  return subtract_rounded<0x2000u>(b, a);
}

// Whether the thread rounds to nearest, flushes no result to zero and reads
// no subnormal input as zero: MXCSR's rounding, FTZ and DAZ bits clear.
inline bool rounds_plainly_to_nearest() { return (_mm_getcsr() & 0xE040u) == 0; }

// Ordered comparisons of parameters (false where either is NaN).
template <class T>
inline bool at_least(T a, T b) {
  return a >= b;
}
template <class T>
inline bool below(T a, T b) {
  return a < b;
}
