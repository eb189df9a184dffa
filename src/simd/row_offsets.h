/* SPDX-License-Identifier: Apache-2.0 */
// 32-bit byte offsets of table rows, one per lane, as the float kernel's
// locate stage leaves them in memory for its evaluate stage.  Included by a
// vector layer inside its own namespace.
//
// They are read two at a time: the loads, not the arithmetic, bound a fetch
// of rows, and the halves of one 64-bit load cost two integer instructions,
// whose ports have room to spare.
template <int L>
inline void read_row_offsets(const uint32_t (&rows)[L], uint64_t (&offsets)[L]) {
  for (int i = 0; i < L; i += 2) {
    uint64_t both;
    __builtin_memcpy(&both, rows + i, sizeof both);
    asm("" : "+r"(both));  // one load, kept whole
    offsets[i] = static_cast<uint32_t>(both);
    offsets[i + 1] = both >> 32;
  }
}
