// SPDX-License-Identifier: Apache-2.0
#include "distributions/kernels/erfinv_tables.h"

namespace kestrel {
namespace erfinv {
namespace {

alignas(64) constexpr float quintic_rows[kQuinticF32Pieces][6] = {
#include "distributions/kernels/erfinv_quintic_f32_table.inc"
};

// The generated rows, piece-major, transposed at compile time.
constexpr QuinticTable transpose_quintic() {
  QuinticTable out{};
  for (int n = 0; n < kQuinticF32Pieces; ++n) {
    // Coefficient i of all pieces becomes contiguous, as select_of_48 picks one coefficient per
    // lane by piece.
    for (int i = 0; i < 6; ++i) out.c[i][n] = quintic_rows[n][i];
  }
  return out;
}

}  // namespace

// Rows run upward in y, constant term first: y = 0.5 has row 16 * (1022 - 970) = 832, y = 1 row
// 848.
alignas(32) const double cubic_f64[kCubicF64Pieces][4] = {
#include "distributions/kernels/erfinv_cubic_f64_table.inc"
};

// Rows run downward in y: 0.5 has row 1015 - 1008 = 7, byte offset 112.
alignas(16) const float cubic_f32[kCubicF32Pieces][4] = {
#include "distributions/kernels/erfinv_cubic_f32_table.inc"
};

constexpr QuinticTable quintic_f32 = transpose_quintic();

}  // namespace erfinv
}  // namespace kestrel
