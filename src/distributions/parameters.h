/* SPDX-License-Identifier: Apache-2.0 */
// Checks of distribution parameters on their bits, so that no check raises a
// floating-point flag, whatever the argument.  In the variant's namespace,
// as all code compiled per variant.
#ifndef KESTREL_DISTRIBUTIONS_PARAMETERS_H
#define KESTREL_DISTRIBUTIONS_PARAMETERS_H

#include <stdint.h>
#include <string.h>

#include "frame/variant.h"

namespace kestrel {
namespace KESTREL_VARIANT {
namespace parameters {

template <class T>
struct BitsOf;
template <>
struct BitsOf<float> {
  using type = uint32_t;
  static constexpr uint32_t kExponent = 0x7F800000u, kSign = 0x80000000u;
};
template <>
struct BitsOf<double> {
  using type = uint64_t;
  static constexpr uint64_t kExponent = 0x7FF0000000000000u, kSign = 0x8000000000000000u;
};

template <class T>
inline typename BitsOf<T>::type bits_of(T x) {
  typename BitsOf<T>::type bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}
template <class T>
inline bool finite(T x) {
  return (bits_of(x) & BitsOf<T>::kExponent) != BitsOf<T>::kExponent;
}
template <class T>
inline bool positive_finite(T x) {
  return finite(x) && (bits_of(x) & BitsOf<T>::kSign) == 0 && bits_of(x) != 0;
}

}  // namespace parameters
}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
