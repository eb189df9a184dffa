/* SPDX-License-Identifier: Apache-2.0 */
// Values of a distribution record drawn through the numbered blocks of
// random sizes and the single-value entries, as the per-variant tests read
// them.
#ifndef KESTREL_TESTS_SUPPORT_DISTRIBUTION_DRAWS_H
#define KESTREL_TESTS_SUPPORT_DISTRIBUTION_DRAWS_H

#include <random>

#include "support/variant_under_test.h"

namespace kt {

// Draws exactly `count` values through the distribution, in blocks of random
// sizes (none past the count, so the engine advances by `count`).
template <class T>
std::vector<T> draw(kestrel_engine engine, kestrel_distribution d, size_t count,
                    std::mt19937 &sizes);

#define KT_DRAW(T, element)                                                                   \
  template <>                                                                                 \
  inline std::vector<T> draw<T>(kestrel_engine e, kestrel_distribution d, size_t count,              \
                         std::mt19937 &sizes) {                                               \
    std::vector<T> out;                                                                       \
    auto append = [&out](const auto &values) { out.insert(out.end(), values.begin(), values.end()); }; \
    while (out.size() < count) {                                                              \
      int pick = sizes() % 7;                                                                 \
      while (pick < 6 && (size_t(1) << pick) > count - out.size()) --pick;                    \
      switch (pick) {                                                                         \
        case 0: append(values_of<T, 1>(V(generate1_##element)(e, d))); break;                 \
        case 1: append(values_of<T, 2>(V(generate2_##element)(e, d))); break;                 \
        case 2: append(values_of<T, 4>(V(generate4_##element)(e, d))); break;                 \
        case 3: append(values_of<T, 8>(V(generate8_##element)(e, d))); break;                 \
        case 4: append(values_of<T, 16>(V(generate16_##element)(e, d))); break;               \
        case 5: append(values_of<T, 32>(V(generate32_##element)(e, d))); break;               \
        default: out.push_back(V(generate_##element)(e, d)); break;                           \
      }                                                                                       \
    }                                                                                         \
    return out;                                                                               \
  }
KT_DRAW(int32_t, int)
KT_DRAW(float, float)
KT_DRAW(double, double)
#undef KT_DRAW

}  // namespace kt

#endif  // KESTREL_TESTS_SUPPORT_DISTRIBUTION_DRAWS_H
