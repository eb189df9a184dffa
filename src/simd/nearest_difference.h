// For the variants whose arithmetic follows the thread's rounding mode
// (MXCSR).  Included by a vector layer inside its own namespace, after
// <immintrin.h>.

// The difference b - a rounded to nearest whatever the thread's mode, for the
// parameters of a distribution record: rounding to nearest for this one
// subtraction, between fences that keep it there.
template <class T>
inline T subtract_to_nearest(T b, T a) {
  const unsigned int csr = _mm_getcsr();
  _mm_setcsr(csr & ~0x6000u);
  asm volatile("" : "+x"(a), "+x"(b));
  T difference = b - a;
  asm volatile("" : "+x"(difference));
  _mm_setcsr((_mm_getcsr() & ~0x6000u) | (csr & 0x6000u));
  return difference;
}
