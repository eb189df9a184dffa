#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes tests/mt19937_reference.inc: words of the MT19937 stream for keys of
several lengths, as numpy's RandomState computes them.  The key is passed as a
Python list, which goes through the reference key initialisation (a plain int
would take the short seeding instead).

Key word k of a key of length n is key_word(n, k) below, written again in
tests/mt19937_test.cpp.

usage (Debian's python3-numpy):
  /usr/bin/python3 tools/gen_mt19937_reference.py > tests/mt19937_reference.inc
"""
import numpy as np

KEY_LENGTHS = (1, 2, 623, 624, 625, 1000)
# Either side of the first two regenerations, and far into the stream.
SAMPLE_INDICES = (0, 1, 2, 3, 622, 623, 624, 625, 1247, 1248, 9999, 99999, 999999)
MASK = 0xFFFFFFFF


def key_word(length, k):
    """The finaliser of MurmurHash3 applied to length * 2^16 + k + 1."""
    h = (length << 16) + k + 1
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & MASK
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & MASK
    return h ^ (h >> 16)


def main():
    print("// BEGIN GENERATED CODE; DO NOT EDIT")
    print("// /usr/bin/python3 tools/gen_mt19937_reference.py > tests/mt19937_reference.inc")
    print(f"// numpy {np.__version__} RandomState([key_word(n, 0), ..., key_word(n, n - 1)]):")
    print("// {n, {{index, word}, ...}}, indices 0-based.")
    print("const ReferenceKey kReferenceKeys[] = {")
    for length in KEY_LENGTHS:
        key = [key_word(length, k) for k in range(length)]
        stream = np.random.RandomState(key).randint(
            0, 2**32, size=SAMPLE_INDICES[-1] + 1, dtype=np.uint32)
        samples = [f"{{{i}, {int(stream[i])}u}}" for i in SAMPLE_INDICES]
        print(f"    {{{length},")
        for start in range(0, len(samples), 5):
            end = "}}," if start + 5 >= len(samples) else ","
            lead = "{" if start == 0 else " "
            print(f"     {lead}" + ", ".join(samples[start:start + 5]) + end)
    print("};")
    print("// END GENERATED CODE")


if __name__ == "__main__":
    main()
