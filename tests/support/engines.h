/* SPDX-License-Identifier: Apache-2.0 */
// Every engine kind as the per-variant tests see it, expanded from
// KESTREL_ENGINE_KINDS, and the engines' real-valued blocks reached through
// their rows as the distributions call them.
#ifndef KESTREL_TESTS_SUPPORT_ENGINES_H
#define KESTREL_TESTS_SUPPORT_ENGINES_H

#include <type_traits>

#include "support/variant_under_test.h"

namespace kt {

struct Engine {
  const char *name;
  int32_t kind;
  int raw_bits;  // 32: uint blocks; 64: ulong blocks
  // The single-seed constructor; 32-bit seeds take the low half.
  kestrel_engine (*make)(uint64_t seed);
};

#define KT_ENGINE_ROW(NAME, name, number, raw_bits, seed_bits)                  \
  {#name, KESTREL_ENGINE_##NAME, raw_bits, [](uint64_t seed) {                 \
     return V(new_##name##_engine)(static_cast<uint##seed_bits##_t>(seed));     \
   }},
// Entry k is kind k.
constexpr Engine kEngines[] = {KESTREL_ENGINE_KINDS(KT_ENGINE_ROW)};
#undef KT_ENGINE_ROW

// The n values o + f * C(r) of the engine's real-valued block of n, o and f
// given lane by lane as the variant's vectors, or as float or double
// scalars for every lane (T may then be left out).
template <class T = void, class Parameter>
auto real_block(kestrel_engine engine, int n, Parameter o, Parameter f) {
  if constexpr (std::is_same_v<Parameter, float>) {
    return real_block<float>(engine, n, variant::simd::splat_f32(o), variant::simd::splat_f32(f));
  } else if constexpr (std::is_same_v<Parameter, double>) {
    return real_block<double>(engine, n, variant::simd::splat_f64(o), variant::simd::splat_f64(f));
  } else {
    static_assert(!std::is_void_v<T>, "name the element type of a block of vectors");
    const auto &row = variant::methods_of(engine);
    std::vector<T> values(n);
    auto keep = [&](const auto &block) { memcpy(values.data(), &block, n * sizeof(T)); };
#define KT_REAL_CASE(element, size) \
  case size: keep(row.element##size(engine, o, f)); break;
    if constexpr (std::is_same_v<T, float>) {
      switch (n) { KESTREL_FOR_BLOCK_SIZES(KT_REAL_CASE, float) default: ADD_FAILURE() << n; }
    } else {
      switch (n) { KESTREL_FOR_BLOCK_SIZES(KT_REAL_CASE, double) default: ADD_FAILURE() << n; }
    }
#undef KT_REAL_CASE
    return values;
  }
}

}  // namespace kt

#endif  // KESTREL_TESTS_SUPPORT_ENGINES_H
