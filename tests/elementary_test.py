#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The elementary kernels (src/distributions/kernels/elementary.h) of each
variant against mpmath: the largest error in units in the last place over a
fixed set of arguments (edges, powers of two and their neighbours, and
seeded random ones over each kernel's domain), against the bounds the
kernels' header states.

usage: elementary_test.py RUNNER VARIANT PROGRAM [VARIANT PROGRAM ...]
(PROGRAM: a build of tests/elementary_values.cpp for VARIANT, started as
RUNNER VARIANT PROGRAM, RUNNER being tests/run_if_supported.sh, whose exit
77 skips a variant this processor lacks.)
"""
import math
import random
import subprocess
import sys

import mpmath as mp
import numpy as np

mp.mp.prec = 120

# kernel -> element -> {variant or "*": bound in ulp}
BOUNDS = {
    "log": {"f64": {"*": 2}, "f32": {"*": 2}},
    "exp": {"f64": {"*": 1.5}, "f32": {"*": 1.5}},
    "tan_pi_centred": {"f64": {"*": 3.5}, "f32": {"*": 3.5}},
}


def exact(kernel, x):
    x = mp.mpf(x)
    if kernel == "log":
        return mp.log(x)
    if kernel == "exp":
        return mp.exp(x)
    return mp.tan(mp.pi * (x - mp.mpf(1) / 2))


def ulp_error(value, reference, element):
    digits, smallest = (53, -1022) if element == "f64" else (24, -126)
    if reference == 0:
        return 0.0 if value == 0 else math.inf
    exponent = max(int(mp.floor(mp.log(abs(reference), 2))), smallest)
    return float(abs(mp.mpf(value) - reference) / mp.ldexp(1, exponent - digits + 1))


def to_element(x, element):
    return float(np.float32(x)) if element == "f32" else float(x)


def arguments(kernel, element):
    rng = random.Random(24)
    points = []
    if kernel == "log":
        tiny = 2.0 ** -126 if element == "f32" else 2.0 ** -1022
        biggest = float(np.finfo(np.float32).max) if element == "f32" else sys.float_info.max
        for e in range(-126 if element == "f32" else -1022, 128 if element == "f32" else 1024, 7):
            for m in (1.0, math.sqrt(0.5) * 2, 1.5, 1.9999999):
                points.append(m * 2.0 ** e)
        points += [tiny, biggest, 1.0, 1.0 + 2 ** -20, 1.0 - 2 ** -20, math.sqrt(0.5), math.sqrt(2)]
        points += [rng.uniform(0.5, 2.0) for _ in range(4000)]
        points += [math.exp(rng.uniform(-80, 80)) for _ in range(3000)]
        points += [rng.uniform(0, 1) for _ in range(3000)]
    elif kernel == "exp":
        low, high = (-87.3, 88.7) if element == "f32" else (-708.3, 709.7)
        points += [0.0, 1e-30, -1e-30, 0.5 * math.log(2), -0.5 * math.log(2), low, high]
        points += [k * math.log(2) for k in range(-120 if element == "f32" else -1000,
                                                   120 if element == "f32" else 1000, 3)]
        points += [rng.uniform(-1, 1) for _ in range(4000)]
        points += [rng.uniform(low, high) for _ in range(6000)]
    else:
        scale = 2.0 ** -24 if element == "f32" else 2.0 ** -53
        points += [0.5, 0.25, 0.75, 0.25 + scale, 0.75 - scale, scale, 1 - scale, 0.5 + scale]
        points += [rng.uniform(0, 1) for _ in range(8000)]
        points += [2.0 ** -rng.uniform(2, 30) for _ in range(1000)]
        points += [1 - 2.0 ** -rng.uniform(2, 22) for _ in range(1000)]
    values = []
    for x in points:
        x = to_element(x, element)
        if kernel == "tan_pi_centred" and not 0 < x < 1:
            continue
        if kernel == "log" and x <= 0:
            continue
        values.append(x)
    return values


def run(command, kernel, element, values):
    lines = "".join(f"{kernel} {element} {float(x).hex()}\n" for x in values)
    done = subprocess.run(command, input=lines, capture_output=True, text=True)
    program = command[-1]
    if done.returncode == 77:
        return None
    if done.returncode != 0:
        raise SystemExit(f"FAILED: {program} exited {done.returncode}: {done.stderr}")
    return [float.fromhex(line) for line in done.stdout.split()]


def main():
    runner, pairs = sys.argv[1], sys.argv[2:]
    failures = 0
    for variant, program in zip(pairs[0::2], pairs[1::2]):
        for kernel, elements in BOUNDS.items():
            for element, bounds in elements.items():
                values = arguments(kernel, element)
                results = run([runner, variant, program], kernel, element, values)
                if results is None:
                    print(f"{variant} {kernel} {element}: skipped (not supported here)")
                    continue
                worst, at = 0.0, None
                for x, y in zip(values, results):
                    reference = exact(kernel, x)
                    # Results beyond the normal range are checked for their edge only.
                    limit = 2.0 ** -126 if element == "f32" else 2.0 ** -1022
                    if abs(reference) < limit:
                        if abs(y) >= 2 * limit:
                            worst, at = math.inf, x
                        continue
                    error = ulp_error(y, reference, element)
                    if error > worst:
                        worst, at = error, x
                bound = bounds.get(variant, bounds["*"])
                verdict = "ok" if worst <= bound else "FAILED"
                failures += worst > bound
                print(f"{variant} {kernel} {element}: {len(values)} arguments, "
                      f"largest error {worst:.3f} ulp at {float(at).hex() if at is not None else '-'}"
                      f" (bound {bound}) {verdict}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
