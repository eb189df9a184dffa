#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""numpy's Generator (PCG64) against the library's stream fills (mt19937,
the variant AUTO picks, through ctypes into the same kind of buffer), n =
10^6 doubles, interleaved rounds, medians in nanoseconds per value.

usage: real_distributions_numpy.py LIBRARY   (run by bench/real_distributions.sh)
"""
import ctypes
import statistics
import sys
import time

import numpy as np

N = 10 ** 6
ROUNDS = 9
WEIGHTS = {k: np.arange(1, k + 1) / (k * (k + 1) / 2) for k in (10, 1000)}

# name, the library's fill and parameters, numpy's call
ROWS = [
    ("normal", "normal", (0.0, 1.0), lambda g: g.standard_normal(N)),
    ("exponential", "exponential", (1.0,), lambda g: g.exponential(1.0, N)),
    ("lognormal", "lognormal", (0.0, 1.0), lambda g: g.lognormal(0.0, 1.0, N)),
    ("cauchy", "cauchy", (0.0, 1.0), lambda g: g.standard_cauchy(N)),
    ("laplace", "laplace", (0.0, 1.0), lambda g: g.laplace(0.0, 1.0, N)),
    ("logistic", "logistic", (0.0, 1.0), lambda g: g.logistic(0.0, 1.0, N)),
    ("gumbel", "gumbel", (0.0, 1.0), lambda g: g.gumbel(0.0, 1.0, N)),
    ("weibull", "weibull", (1.5, 1.0), lambda g: g.weibull(1.5, N)),
    ("rayleigh", "rayleigh", (1.0,), lambda g: g.rayleigh(1.0, N)),
    # numpy's pareto is the Lomax form, ours the classical one less nothing
    ("pareto", "pareto", (3.0, 1.0), lambda g: g.pareto(3.0, N)),
    ("gamma(0.7)", "gamma", (0.7, 1.0), lambda g: g.gamma(0.7, 1.0, N)),
    ("gamma(3.5)", "gamma", (3.5, 1.0), lambda g: g.gamma(3.5, 1.0, N)),
    ("chi_square(3)", "chi_square", (3.0,), lambda g: g.chisquare(3.0, N)),
    ("student_t(5)", "student_t", (5.0,), lambda g: g.standard_t(5.0, N)),
    ("beta(0.5, 0.5)", "beta", (0.5, 0.5), lambda g: g.beta(0.5, 0.5, N)),
    ("beta(2, 3)", "beta", (2.0, 3.0), lambda g: g.beta(2.0, 3.0, N)),
    ("fisher_f(5, 10)", "fisher_f", (5.0, 10.0), lambda g: g.f(5.0, 10.0, N)),
    ("poisson(3.5)", "poisson", (3.5,), lambda g: g.poisson(3.5, N)),
    ("poisson(100)", "poisson", (100.0,), lambda g: g.poisson(100.0, N)),
    ("binomial(20, .3)", "binomial", (20, 0.3), lambda g: g.binomial(20, 0.3, N)),
    ("binomial(1000, .5)", "binomial", (1000, 0.5), lambda g: g.binomial(1000, 0.5, N)),
    # Counts of one uniform value each; numpy has no Bernoulli method of its own
    ("bernoulli(.3)", "bernoulli", (0.3,), lambda g: g.binomial(1, 0.3, N)),
    ("geometric(.3)", "geometric", (0.3,), lambda g: g.geometric(0.3, N)),
    ("geometric(.01)", "geometric", (0.01,), lambda g: g.geometric(0.01, N)),
    ("neg_binomial(5, .3)", "negative_binomial", (5.0, 0.3),
     lambda g: g.negative_binomial(5, 0.3, N)),
    ("neg_binomial(1, .9)", "negative_binomial", (1.0, 0.9),
     lambda g: g.negative_binomial(1, 0.9, N)),
    ("hypergeom(10,20,5)", "hypergeometric", (10, 20, 5), lambda g: g.hypergeometric(10, 20, 5, N)),
    ("hypergeom(100,200,50)", "hypergeometric", (100, 200, 50),
     lambda g: g.hypergeometric(100, 200, 50, N)),
    # Weighted indices, weights 1 .. k: numpy's choice with p
    ("discrete(10)", "discrete", (10,), lambda g: g.choice(10, N, p=WEIGHTS[10])),
    ("discrete(1000)", "discrete", (1000,), lambda g: g.choice(1000, N, p=WEIGHTS[1000])),
]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.kestrel_stream_new.restype = ctypes.c_void_p
    lib.kestrel_stream_new.argtypes = [ctypes.c_int, ctypes.c_uint64, ctypes.c_int]
    stream = lib.kestrel_stream_new(4, 5489, 0)
    generator = np.random.Generator(np.random.PCG64(5489))
    out = np.empty(N)
    counts = np.empty(N, dtype=np.int32)
    times = {name: ([], []) for name, *_ in ROWS}
    for _ in range(ROUNDS):
        for name, fill, parameters, call in ROWS:
            integer = fill in ("poisson", "binomial", "bernoulli", "geometric", "discrete",
                               "negative_binomial", "hypergeometric")
            function = getattr(lib, f"kestrel_stream_fill_{fill}_{'int32' if integer else 'double'}")
            kinds = [ctypes.c_int32, ctypes.c_double] if fill == "binomial" else [ctypes.c_double] * len(parameters)
            if fill == "hypergeometric":
                kinds = [ctypes.c_int32] * 3
            if fill == "discrete":
                kinds = [ctypes.c_size_t, ctypes.c_void_p]
                parameters = (parameters[0], WEIGHTS[parameters[0]].ctypes.data)
            function.argtypes = [ctypes.c_void_p] + kinds + [ctypes.c_size_t, ctypes.c_void_p]
            start = time.perf_counter()
            function(stream, *parameters, N, (counts if integer else out).ctypes.data)
            middle = time.perf_counter()
            call(generator)
            end = time.perf_counter()
            times[name][0].append((middle - start) / N * 1e9)
            times[name][1].append((end - middle) / N * 1e9)
    print(f"numpy {np.__version__} Generator(PCG64) against the library (mt19937, AUTO), "
          f"n = {N} values (int32 for our counts, numpy's int64), median of {ROUNDS} interleaved rounds, ns per value")
    print(f"{'distribution':18} {'kestrel':>9} {'numpy':>9} {'x numpy':>9}")
    for name, *_ in ROWS:
        ours, theirs = (statistics.median(t) for t in times[name])
        print(f"{name:18} {ours:9.2f} {theirs:9.2f} {theirs / ours:9.1f}")


if __name__ == "__main__":
    main()
