#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Seeding from entropy as numpy does it (Debian's python3-numpy), for the
stream tests: SeedSequence(entropy, spawn_key).generate_state(n, uint32),
MT19937(seed).random_raw() and Generator(MT19937(seed)).random(), for a table
of integer, large-integer and list seeds.

Each seed is written as the 32-bit words the stream interface takes: an
integer's digits in base 2^32, least significant first (0 is one word 0); a
list's integers one after another.  The script checks that numpy, given those
words as a list, mixes the same state as from the seed itself.

Output (.ci/run regenerates it and fails where it differs):
  /usr/bin/python3 tools/gen_seeding_numpy.py > tests/stream/seeding_numpy.inc
"""
import numpy as np

WORDS = 8          # SeedSequence words per case
RAW_AT = (0, 1, 2, 622, 623, 624, 625, 1247, 1248, 5000)  # MT19937 raw indices
DOUBLES = 6        # Generator.random() values per case


def digits(value):
    """An integer as 32-bit words, least significant first."""
    words = [value & 0xFFFFFFFF]
    value >>= 32
    while value:
        words.append(value & 0xFFFFFFFF)
        value >>= 32
    return words


def as_words(seed):
    if isinstance(seed, int):
        return digits(seed)
    return [w for item in seed for w in digits(item)]


SEEDS = [0, 1, 42, 12345, 2**32 - 1, 2**32, 2**63 + 11, 2**64 + 5, 2**128 - 1,
         2**200 + 12345, [1, 2, 3], [2**40, 7], [5, 0, 0, 0, 0, 9], [0] * 5,
         list(range(1, 13))]
SPAWN = [(42, (0,)), (42, (1, 2)), (7, (2**33 + 1,)), (2**200 + 1, (3,)), ([1, 2, 3, 4, 5], (6, 7))]
EMPTY = []  # SeedSequence([]): no entropy words at all


def c_list(values, suffix="u"):
    return "{" + ", ".join(f"{v}{suffix}" for v in values) + "}"


def main():
    out = ["// BEGIN GENERATED CODE; DO NOT EDIT",
           "// /usr/bin/python3 tools/gen_seeding_numpy.py > tests/stream/seeding_numpy.inc",
           f"// numpy {np.__version__}: {{seed as words, spawn key words, "
           f"SeedSequence(seed, spawn_key).generate_state({WORDS}, uint32)}}",
           "const SeedSequenceCase kSeedSequenceCases[] = {"]
    for seed, key in [(s, ()) for s in SEEDS + [EMPTY]] + SPAWN:
        words = as_words(seed)
        state = np.random.SeedSequence(seed, spawn_key=key).generate_state(WORDS, np.uint32)
        again = np.random.SeedSequence(words, spawn_key=key).generate_state(WORDS, np.uint32)
        assert (state == again).all(), seed
        key_words = as_words(list(key))
        out.append(f"    {{// {seed!r}, spawn_key={key!r}")
        out.append(f"     {c_list(words)},")
        out.append(f"     {c_list(key_words)},")
        out.append(f"     {c_list(state)}}},")
    out.append("};")
    out.append(f"// MT19937(seed).random_raw() at indices {c_list(RAW_AT, '')[1:-1]}, and "
               f"Generator(MT19937(seed)).random({DOUBLES})")
    out.append("const NumpyMt19937Case kNumpyMt19937Cases[] = {")
    for seed in SEEDS:
        raw = np.random.MT19937(seed).random_raw(max(RAW_AT) + 1)
        doubles = np.random.Generator(np.random.MT19937(seed)).random(DOUBLES)
        out.append(f"    {{// {seed!r}")
        out.append(f"     {c_list(as_words(seed))},")
        out.append(f"     {c_list(raw[list(RAW_AT)])},")
        out.append("     {" + ", ".join(float(d).hex() for d in doubles) + "}},")
    out.append("};")
    out.append(f"const size_t kNumpyRawAt[] = {c_list(RAW_AT, '')};")
    out.append("// END GENERATED CODE")
    print("\n".join(out))


main()
