# SPDX-License-Identifier: Apache-2.0
"""Times kestrel's Generator and bit generators beside numpy's in the same
run: rounds interleave the contenders, each figure is the median over the
rounds, and each ratio compares two figures of this run.

    taskset -c 3 env -u OPENBLAS_CORETYPE .venv/bin/python python/bench/bench_numpy.py [--rounds N]

Pin it to one core and say the load (uptime) beside the figures.  Large
fills use as many threads as the cores it may run on (at most 8;
KESTREL_THREADS=n sets it): pinned to one core they run on one thread,
pinned to several (taskset -c 3-6) they show the threaded fills.
"""
import argparse
import statistics
import sys
import timeit

import numpy as np

import kestrel

LARGE = 10**7


def per_call(call, number):
    return timeit.timeit(call, number=number) / number


def contenders():
    """(name, ours, theirs, calls per timing): ours against numpy's."""
    g = kestrel.default_rng(5489)
    rng = np.random.default_rng(5489)
    over_kestrel = np.random.Generator(kestrel.MT19937(5489))
    over_numpy = np.random.Generator(np.random.MT19937(5489))
    buffer = np.zeros(LARGE)
    rows = [
        ("standard_normal(10**7)", lambda: g.standard_normal(LARGE),
         lambda: rng.standard_normal(LARGE), 1),
        ("random(10**7)", lambda: g.random(LARGE), lambda: rng.random(LARGE), 1),
        ("integers(0, 1000, 10**7)", lambda: g.integers(0, 1000, LARGE),
         lambda: rng.integers(0, 1000, LARGE), 1),
        ("uniform(-1, 1, 10**7)", lambda: g.uniform(-1.0, 1.0, LARGE),
         lambda: rng.uniform(-1.0, 1.0, LARGE), 1),
        # Into an array that exists: without the fresh pages' faults and zeroing.
        ("standard_normal(out=10**7 doubles)", lambda: g.standard_normal(out=buffer),
         lambda: rng.standard_normal(out=buffer), 1),
        ("random(out=10**7 doubles)", lambda: g.random(out=buffer),
         lambda: rng.random(out=buffer), 1),
    ]
    # The methods served by the library's distribution fills: (call, arguments, size).
    fills = [("exponential", (), LARGE), ("standard_exponential", (), LARGE),
             ("lognormal", (), 10**6), ("standard_cauchy", (), 10**6), ("laplace", (), 10**6),
             ("logistic", (), 10**6), ("gumbel", (), 10**6), ("weibull", (1.5,), 10**6),
             ("rayleigh", (), 10**6), ("pareto", (3.0,), 10**6), ("gamma", (0.7,), 10**6),
             ("gamma", (3.5,), 10**6), ("poisson", (3.5,), 10**6), ("poisson", (100.0,), 10**6),
             ("binomial", (20, 0.3), 10**6), ("binomial", (1000, 0.5), 10**6),
             ("geometric", (0.3,), 10**6), ("geometric", (0.01,), 10**6)]
    weights = np.arange(1, 1001) / 500500
    rows.append(("choice(1000, 10**6, p=weights 1..1000)",
                 lambda: g.choice(1000, 10**6, p=weights),
                 lambda: rng.choice(1000, 10**6, p=weights), 1))
    for name, arguments, size in fills:
        label = f"{name}({', '.join(map(repr, arguments + (size,)))})".replace("10000000", "10**7")
        rows.append((label.replace("1000000", "10**6"),
                     lambda f=getattr(g, name), a=arguments, n=size: f(*a, size=n),
                     lambda f=getattr(rng, name), a=arguments, n=size: f(*a, size=n), 1))
    small = [("random()", lambda r: r.random()), ("random(1)", lambda r: r.random(1)),
             ("standard_normal()", lambda r: r.standard_normal()),
             ("standard_normal(1)", lambda r: r.standard_normal(1)),
             ("normal()", lambda r: r.normal()), ("normal(1.0, 2.0)", lambda r: r.normal(1.0, 2.0)),
             ("uniform(0, 1)", lambda r: r.uniform(0, 1)),
             ("integers(0, 10)", lambda r: r.integers(0, 10)),
             ("integers(0, 10, 1)", lambda r: r.integers(0, 10, 1)),
             ("random(size=1000)", lambda r: r.random(size=1000))]
    rows += [(name, (lambda c=call: c(g)), (lambda c=call: c(rng)), 20000) for name, call in small]
    rows += [
        ("numpy Generator over MT19937: random()", lambda: over_kestrel.random(),
         lambda: over_numpy.random(), 20000),
        ("numpy Generator over MT19937: standard_normal()", lambda: over_kestrel.standard_normal(),
         lambda: over_numpy.standard_normal(), 20000),
        ("numpy Generator over MT19937: random(10**7)", lambda: over_kestrel.random(LARGE),
         lambda: over_numpy.random(LARGE), 1),
        ("numpy Generator over MT19937: standard_normal(10**7)",
         lambda: over_kestrel.standard_normal(LARGE), lambda: over_numpy.standard_normal(LARGE), 1),
        ("numpy Generator over MT19937: integers(0, 1000, 10**7)",
         lambda: over_kestrel.integers(0, 1000, LARGE),
         lambda: over_numpy.integers(0, 1000, LARGE), 1),
    ]
    return g, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    rounds = parser.parse_args().rounds
    g, rows = contenders()
    print(f"kestrel {kestrel.__version__}, variant {g.variant}, "
          f"{kestrel.fill_threads()} fill threads; numpy {np.__version__}; "
          f"Python {sys.version.split()[0]}; {rounds} rounds, medians")
    times = {name: ([], []) for name, *_ in rows}
    for _ in range(rounds):
        for name, ours, theirs, number in rows:
            times[name][0].append(per_call(ours, number))
            times[name][1].append(per_call(theirs, number))
    print(f"{'call':56s}{'kestrel':>12s}{'numpy':>12s}{'speed-up':>10s}")
    for name, *_ in rows:
        ours, theirs = (statistics.median(t) for t in times[name])
        unit, scale = ("ms", 1e3) if ours > 1e-4 else ("us", 1e6)
        print(f"{name:56s}{ours * scale:9.3f} {unit}{theirs * scale:9.3f} {unit}"
              f"{theirs / ours:9.2f}x")


if __name__ == "__main__":
    main()
