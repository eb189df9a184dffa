#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Jump polynomials of mt19937: g(x) = x^J mod x P(x), P the characteristic
polynomial of the MT19937 recurrence, so that g(T) = T^J for T, the step that
moves a window of 624 consecutive words one word on (x P is the minimal
polynomial of T: the low 31 bits of the window's first word are read by no
later word, a kernel of dimension 31, and P acts on the rest).

P is found by the Berlekamp-Massey algorithm from 2 * 19937 bits of one bit
position of the words, generated here in pure Python; it has degree 19937 and
135 nonzero coefficients, as Matsumoto and Nishimura report.  Every step uses
Python integers as polynomials over GF(2), bit i the coefficient of x^i.

`numpy` writes words of numpy's MT19937 bit generator after .jumped(k)
(Debian's python3-numpy), set to the state of RandomState([5489]) after 624
words, that is the block of words 624 ... 1247 of the stream with all of it
used, jumped(k) gives the words from index 624 + k 2^128 on, not from
1248 + k 2^128; and only for 35 k words, as it leaves its words rotated.

Output (about 1 s, 0.3 s and 0.2 s on one core; .ci/run regenerates them and
fails where they differ from the committed files):
  /usr/bin/python3 tools/gen_mt19937_jump.py library > src/engines/mt19937/jump_polynomials.inc
  /usr/bin/python3 tools/gen_mt19937_jump.py tests > tests/mt19937_jump_polynomials.inc
  /usr/bin/python3 tools/gen_mt19937_jump.py numpy > tests/mt19937_jump_numpy.inc
"""
import sys

N = 624
M = 397
MATRIX_A = 0x9908B0DF
UPPER = 0x80000000
LOWER = 0x7FFFFFFF
MASK = 0xFFFFFFFF
DEGREE = 19937  # of P
WEIGHT = 135    # nonzero coefficients of P

# The distances written for the library and for the tests.
DISTANCES = {
    "library": (("kJump2Pow128", "2^128", 2**128),),
    "tests": (("kJump1000", "1000", 1000), ("kJump1000000", "10^6", 10**6)),
    "numpy": (),
}
COMMANDS = {
    "library": "/usr/bin/python3 tools/gen_mt19937_jump.py library "
               "> src/engines/mt19937/jump_polynomials.inc",
    "tests": "/usr/bin/python3 tools/gen_mt19937_jump.py tests "
             "> tests/mt19937_jump_polynomials.inc",
    "numpy": "/usr/bin/python3 tools/gen_mt19937_jump.py numpy > tests/mt19937_jump_numpy.inc",
}


def words(seed, count):
    """The untempered words x(624) ... x(624 + count - 1) of the recurrence
    from the short seeding by `seed`: past the seeded words, so that the
    sequence satisfies P itself, not only x P."""
    x = [seed & MASK]
    for i in range(1, N):
        x.append((1812433253 * (x[-1] ^ (x[-1] >> 30)) + i) & MASK)
    out = []
    for k in range(count):
        y = (x[k] & UPPER) | (x[k + 1] & LOWER)
        x.append(x[k + M] ^ (y >> 1) ^ (MATRIX_A if y & 1 else 0))
        out.append(x[-1])
    return out


def berlekamp_massey(bits):
    """The shortest connection polynomial C (C(0) = 1) of the bit sequence:
    sum of C_i s(n - i) over i is 0 for every n >= deg C; and its length."""
    c, b, length, shift = 1, 1, 0, 1
    window = 0  # bit i: s(n - i)
    for n, bit in enumerate(bits):
        window = (window << 1) | bit
        if (window & c).bit_count() & 1 == 0:
            shift += 1
        elif 2 * length <= n:
            c, b = c ^ (b << shift), c
            length = n + 1 - length
            shift = 1
        else:
            c ^= b << shift
            shift += 1
    return c, length


def characteristic_polynomial():
    bits = [w & 1 for w in words(5489, 2 * DEGREE)]
    c, length = berlekamp_massey(bits)
    # P(x) = x^L C(1/x): coefficient i of P is coefficient L - i of C.
    p = int(format(c, f"0{length + 1}b")[::-1], 2)
    if length != DEGREE or p.bit_length() != DEGREE + 1 or p.bit_count() != WEIGHT:
        sys.exit(f"characteristic polynomial of degree {length}, weight {p.bit_count()}")
    return p


SPREAD = [int("".join("0" + d for d in format(byte, "08b")), 2).to_bytes(2, "little")
          for byte in range(256)]


def square(a):
    """a(x)^2: the coefficients spread to the even powers."""
    data = a.to_bytes((a.bit_length() + 7) // 8, "little")
    return int.from_bytes(b"".join(SPREAD[byte] for byte in data), "little")


def reduce(a, modulus):
    degree = modulus.bit_length() - 1
    while a.bit_length() > degree:
        a ^= modulus << (a.bit_length() - 1 - degree)
    return a


def x_power(exponent, modulus):
    """x^exponent mod modulus, by squaring from the top bit of exponent."""
    result = 1
    for bit in format(exponent, "b"):
        result = reduce(square(result), modulus)
        if bit == "1":
            result = reduce(result << 1, modulus)
    return result


def numpy_jumps():
    """(k, pos after jumped(k), its first words) from the state above."""
    import numpy as np
    seeded = np.random.RandomState([5489]).get_state()
    generator = np.random.MT19937()
    generator.state = {"bit_generator": "MT19937",
                       "state": {"key": seeded[1], "pos": seeded[2]}}
    generator.random_raw(N)
    results = []
    for k in (1, 2, 3):
        jumped = generator.jumped(k)
        position = int(jumped.state["state"]["pos"])
        results.append((k, position, [int(w) for w in jumped.random_raw(N - position + 1)]))
    return np.__version__, results


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in DISTANCES:
        sys.exit("usage: gen_mt19937_jump.py library|tests|numpy > FILE")
    which = sys.argv[1]
    print("// BEGIN GENERATED CODE; DO NOT EDIT")
    print(f"// {COMMANDS[which]}")
    if which == "numpy":
        write_numpy_jumps()
    else:
        write_polynomials(DISTANCES[which])
    print("// END GENERATED CODE")


def write_polynomials(distances):
    p = characteristic_polynomial()
    modulus = p << 1  # x P(x)
    width = (DEGREE + 1 + 63) // 64  # words of a polynomial of degree <= 19937
    print("// g(x) = x^J mod x P(x), P the characteristic polynomial of MT19937:")
    print(f"// coefficient i in bit i % 64 of word i / 64, {width} words.")
    if distances is DISTANCES["library"]:
        # x P(x) itself, for jumps of any distance computed when asked.
        print(f"// x P(x), degree {modulus.bit_length() - 1}")
        print_words("kStepPolynomial", modulus, width)
    for name, text, distance in distances:
        g = x_power(distance, modulus)
        print(f"// J = {text}, degree {g.bit_length() - 1}")
        print_words(name, g, width)


def print_words(name, polynomial, width):
    values = [(polynomial >> (64 * k)) & (2**64 - 1) for k in range(width)]
    print(f"constexpr uint64_t {name}[{width}] = {{")
    for start in range(0, width, 4):
        print("    " + ", ".join(f"0x{v:016X}u" for v in values[start:start + 4]) + ",")
    print("};")


def write_numpy_jumps():
    version, results = numpy_jumps()
    print(f"// numpy {version}: MT19937 with the state of RandomState([5489]) after 624 words,")
    print("// .jumped(k): {k, pos, {its first 624 - pos + 1 words}}.")
    print("const NumpyJump kNumpyJumps[] = {")
    for k, position, values in results:
        print(f"    {{{k}, {position}, {{")
        for start in range(0, len(values), 6):
            print("        " + ", ".join(f"{v}u" for v in values[start:start + 6]) + ",")
        print("    }},")
    print("};")


if __name__ == "__main__":
    main()
