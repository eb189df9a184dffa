#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Canonical [0, 1) and bounded integer values of the seeded streams, as
docs/distributions.md defines them, computed here with Python integers from
raw values that do not come from kestrel: numpy's MT19937(seed).random_raw()
for mt19937, and for the congruential kinds the documented start
(numpy's SeedSequence(seed).generate_state(1, uint64)) and recurrence.

For each kind, fill and range: the first values, the sum modulo 2^64 of the
first COUNT values (canonical ones as their integers k = value 2^24 or 2^53)
and the raw value that follows them, which tells where the engine stopped.

Output (.ci/run regenerates it and fails where it differs):
  /usr/bin/python3 tools/gen_ranges_reference.py > tests/stream/ranges_reference.inc
"""
import numpy as np

SEED = 2027
COUNT = 3000
FIRST = 6
M31 = 2**31 - 1
N31 = 2**31 - 2
KINDS = [("rand0", 0, 16807), ("rand", 1, 48271), ("mcg31m1", 2, 1132489760),
         ("mcg59", 3, 13**13), ("mt19937", 4, None)]


def raw_values(kind, multiplier):
    """The kind's raw values of the stream seeded with [SEED]."""
    if kind == 4:
        bits = np.random.MT19937(SEED)
        while True:
            for w in bits.random_raw(4096):
                yield int(w)
    x = int(np.random.SeedSequence(SEED).generate_state(1, np.uint64)[0])
    if kind == 3:
        x, modulus = (x >> 5) | 1, 2**59
    else:
        x, modulus = 1 + x % N31, M31
    while True:
        yield x
        x = x * multiplier % modulus


def mcg31_value(draw, count, bits):
    """bits exact bits from count 31-bit values, or None (rejected)."""
    v = 0
    for _ in range(count):
        v = v * N31 + (next(draw) - 1)
    limit = N31**count // 2**bits * 2**bits
    return v % 2**bits if v < limit else None


def word32(kind, draw):
    if kind == 4:
        return next(draw)
    if kind == 3:
        return next(draw) >> 27
    return mcg31_value(draw, 2, 32)


def word64(kind, draw):
    high, low = word32(kind, draw), word32(kind, draw)
    return None if high is None or low is None else high << 32 | low


def canonical(kind, draw, bits):
    """The integer k of one canonical value, or None."""
    if kind == 4:
        if bits == 24:
            return next(draw) >> 8
        a, b = next(draw) >> 5, next(draw) >> 6
        return a * 2**26 + b
    if kind == 3:
        return next(draw) >> (59 - bits)
    return mcg31_value(draw, 1 if bits == 24 else 2, bits)


def bounded(kind, draw, lo, hi, width):
    """One value of lo + [0, hi - lo] as an unsigned width-bit integer, or None."""
    s = hi - lo + 1
    bits = 32 if s <= 2**32 else 64
    w = word32(kind, draw) if bits == 32 else word64(kind, draw)
    if w is None:
        return None
    m = w * s
    if m % 2**bits < 2**bits % s:
        return None
    return (lo + (m >> bits)) % 2**width


def take(kind, multiplier, make):
    draw = raw_values(kind, multiplier)
    values = []
    while len(values) < COUNT:
        v = make(draw)
        if v is not None:
            values.append(v)
    return values[:FIRST], sum(values) % 2**64, next(draw)


I32, I64 = 2**31, 2**63
RANGES = [("int32", 32, lo, hi) for lo, hi in
          [(0, 0), (1, 6), (-5, 3), (0, 999), (-I32, I32 - 1), (-I32, 0), (7, 2**30 + 7)]]
# 2^32 - 2^23 values: 2^23 of the 2^32 words rejected, rarely enough for a
# single pass that then falls back (likewise 2^64 - 2^55).
RANGES += [("uint32", 32, lo, hi) for lo, hi in
           [(0, 2**32 - 1), (0, 2**31), (2**31, 2**31 + 2**30 + 7), (0, 2**32 - 2**23 - 1)]]
RANGES += [("int64", 64, lo, hi) for lo, hi in
           [(-I64, I64 - 1), (0, 0), (0, 2**32), (0, 2**32 - 1), (0, 999), (-2**62, 2**62),
            (-1, 2**40), (-I64, -I64 + 5)]]
RANGES += [("uint64", 64, lo, hi) for lo, hi in
           [(0, 2**64 - 1), (5, 2**63 + 5), (0, 2**33 - 3), (0, 2**64 - 2**55 - 1)]]


def c_int(v):
    """A bound in two's complement, as the test's uint64_t fields keep it."""
    return f"{v % 2**64}ull"


def main():
    out = ["// BEGIN GENERATED CODE; DO NOT EDIT",
           "// /usr/bin/python3 tools/gen_ranges_reference.py > tests/stream/ranges_reference.inc",
           f"// Streams kestrel_stream_new_seeded(kind, {{{SEED}}}); per case the first {FIRST} values,",
           f"// the sum mod 2^64 of the first {COUNT} (unsigned; canonical values as their integers",
           "// k) and the next raw value.",
           f"constexpr uint32_t kRangeSeed = {SEED};",
           f"constexpr size_t kRangeCount = {COUNT};",
           "const CanonicalCase kCanonicalCases[] = {"]
    for name, kind, multiplier in KINDS:
        for bits in (24, 53):
            first, total, after = take(kind, multiplier, lambda d: canonical(kind, d, bits))
            out.append(f"    {{{kind}, {bits}, {{{', '.join(f'{v}ull' for v in first)}}}, "
                       f"{total}ull, {after}ull}},  // {name}")
    out.append("};")
    out.append("const BoundedCase kBoundedCases[] = {")
    for name, kind, multiplier in KINDS:
        for type_name, width, lo, hi in RANGES:
            first, total, after = take(kind, multiplier,
                                       lambda d: bounded(kind, d, lo, hi, width))
            out.append(f"    {{{kind}, Type::{type_name}, {c_int(lo)}, {c_int(hi)},")
            out.append(f"     {{{', '.join(f'{v}ull' for v in first)}}}, {total}ull, "
                       f"{after}ull}},  // {name} [{lo}, {hi}]")
    out.append("};")
    out.append("// END GENERATED CODE")
    print("\n".join(out))


main()
