/* SPDX-License-Identifier: Apache-2.0 */
// What a real-valued block computes for o + f * x in the variant under test:
// the product and then the sum rounded separately in sse2, one fused
// multiply-add in the others.
#ifndef KESTREL_TESTS_SUPPORT_SCALE_ADD_H
#define KESTREL_TESTS_SUPPORT_SCALE_ADD_H

#include <cmath>

namespace kt {

template <class T>
T expected_scale_add(T x, T f, T o) {
#if defined(KESTREL_VARIANT_sse2)
  volatile T product = f * x;
  return product + o;
#else
  return std::fma(f, x, o);
#endif
}

}  // namespace kt

#endif
