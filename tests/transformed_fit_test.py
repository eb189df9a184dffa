#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Goodness of fit of the real-valued distributions' stream fills, with fixed
seeds (so every run gives the same verdicts), against scipy's exact CDFs:

  - chi-square over 200 bins of equal probability (edges from scipy's ppf)
    for 10^7 values (10^6 for float and for the pinned variants): p-value at
    least 1e-6;
  - Kolmogorov-Smirnov on the first 10^6 values: p-value at least 1e-6;
  - the first four raw moments, where the distribution's moment of twice
    the order exists: each within 6 standard errors (computed from the exact
    moments) of the exact one.

Every distribution runs with a table of parameters including the edges of
its domain, in double and float, on the variant AUTO picks (and, double
only, on sse2 and archavx2 where they run here), from three engine kinds
with seeds spread over their range (a congruential kind hands out its seed
first).  Float values may overflow to infinity or underflow to zero where
the distribution has mass beyond float's range: they count as the largest
or smallest bin, and the edge rows whose mass there is visible at 10^6
values (Weibull with shape 0.05, gamma with shape 0.01) run in double only, as do the rows whose
scale is so far below the location that float's spacing there is a visible
fraction of a bin.

usage: transformed_fit_test.py LIBRARY [NAME...]   (the built libkestrel.so;
       NAMEs: only those continuous distributions, and no counts)
"""
import ctypes
import math
import sys

import numpy as np
from scipy import stats

KIND = {"mcg31m1": 2, "mcg59": 3, "mt19937": 4}
VARIANT = {"auto": 0, "sse2": 1, "archavx2": 2}
THRESHOLD = 1e-6
BINS = 200

# name, arity, parameter rows, scipy distribution of the parameters
CASES = [
    ("open_uniform", 0, [()], lambda: stats.uniform()),
    ("exponential", 1, [(1.0,), (1e-3,), (2.5e6,)], lambda s: stats.expon(scale=s)),
    ("rayleigh", 1, [(1.0,), (1e-4,), (300.0,)], lambda s: stats.rayleigh(scale=s)),
    ("laplace", 2, [(0.0, 1.0), (-5.0, 1e-3, "double"), (-0.05, 1e-3), (1e3, 50.0)],
     lambda m, s: stats.laplace(loc=m, scale=s)),
    ("logistic", 2, [(0.0, 1.0), (2.0, 1e-3), (-1e4, 300.0)],
     lambda m, s: stats.logistic(loc=m, scale=s)),
    ("gumbel", 2, [(0.0, 1.0), (1.0, 1e-3), (-50.0, 20.0)],
     lambda m, s: stats.gumbel_r(loc=m, scale=s)),
    ("cauchy", 2, [(0.0, 1.0), (10.0, 1e-3, "double"), (0.1, 1e-3), (-3.0, 1e4)],
     lambda m, s: stats.cauchy(loc=m, scale=s)),
    ("lognormal", 2, [(0.0, 1.0), (1.0, 0.01), (-2.0, 4.0)],
     lambda m, s: stats.lognorm(s=s, scale=math.exp(m))),
    ("weibull", 2, [(1.0, 1.0), (0.05, 1.0, "double"), (0.5, 3.0), (30.0, 2.0)],
     lambda k, s: stats.weibull_min(c=k, scale=s)),
    ("pareto", 2, [(3.0, 1.0), (0.1, 2.0), (1.0, 1e-3), (50.0, 4.0)],
     lambda a, s: stats.pareto(b=a, scale=s)),
    ("gamma", 2, [(1.0, 1.0), (0.7, 2.0), (0.01, 1.0, "double"), (3.5, 1e-3), (100.0, 1.0), (1e4, 5.0)],
     lambda a, s: stats.gamma(a=a, scale=s)),
    ("chi_square", 1, [(1.0,), (0.02, "double"), (2.0,), (7.5,), (1e4,)], lambda k: stats.chi2(k)),
    # nu below 0.2 takes the far branch; 1e6 the near-normal one
    ("student_t", 1, [(1.0,), (0.3,), (0.05, "double"), (2.5,), (30.0,), (1e6,)],
     lambda nu: stats.t(nu)),
    # BC where the smaller shape is at most 1, BB above
    ("beta", 2, [(1.0, 1.0), (0.5, 0.5), (0.05, 2.0, "double"), (0.1, 5.0), (0.3, 50.0),
                 (3.0, 0.7), (1.0001, 2.0), (2.0, 3.0), (40.0, 7.0), (1e4, 1e4), (5.0, 1e6)],
     lambda a, b: stats.beta(a, b)),
    ("fisher_f", 2, [(1.0, 1.0), (0.5, 0.5, "double"), (5.0, 2.0), (2.0, 7.0), (10.0, 50.0),
                     (1e3, 1e4), (3.0, 1e6)],
     lambda d1, d2: stats.f(d1, d2)),
]


def load(path):
    lib = ctypes.CDLL(path)
    lib.kestrel_stream_new.restype = ctypes.c_void_p
    lib.kestrel_stream_new.argtypes = [ctypes.c_int, ctypes.c_uint64, ctypes.c_int]
    lib.kestrel_stream_delete.argtypes = [ctypes.c_void_p]
    lib.kestrel_variant_supported.argtypes = [ctypes.c_int]
    return lib


def fill(lib, name, element, kind, variant, seed, parameters, n):
    stream = lib.kestrel_stream_new(KIND[kind], seed, VARIANT[variant])
    if not stream:
        raise SystemExit(f"FAILED: no {kind} stream on {variant}")
    scalar = ctypes.c_float if element == "float" else ctypes.c_double
    function = getattr(lib, f"kestrel_stream_fill_{name}_{element}")
    function.argtypes = ([ctypes.c_void_p] + [scalar] * len(parameters) +
                         [ctypes.c_size_t, ctypes.c_void_p])
    out = np.empty(n, dtype=np.float32 if element == "float" else np.float64)
    status = function(stream, *parameters, n, out.ctypes.data)
    lib.kestrel_stream_delete(stream)
    if status != 0:
        raise SystemExit(f"FAILED: {name} {element} {parameters}: status {status}")
    return out.astype(np.float64)


def chi_square(values, distribution):
    # Bins of equal probability, counted in probability space.
    edges = distribution.ppf(np.linspace(0, 1, BINS + 1)[1:-1])
    counts = np.bincount(np.searchsorted(edges, values, side="right"), minlength=BINS)
    expected = len(values) / BINS
    statistic = float(((counts - expected) ** 2 / expected).sum())
    return statistic, float(stats.chi2.sf(statistic, BINS - 1))


def exact_moments(distribution):
    """(E X^k, E X^2k) for k = 1 ... 4, as far as both are finite."""
    pairs = []
    for k in range(1, 5):
        exact, twice = distribution.moment(k), distribution.moment(2 * k)
        if not (np.isfinite(exact) and np.isfinite(twice)) or twice > 1e300:
            break
        pairs.append((exact, twice))
    return pairs


def discrete_chi_square(values, distribution):
    # One bin per value of expected count at least 100, the tails pooled.
    n = len(values)
    low, high = int(distribution.ppf(1e-12)), int(distribution.ppf(1 - 1e-12)) + 1
    support = np.arange(low, high + 1)
    expected = n * distribution.pmf(support)
    keep = expected >= 100
    if not keep.any():  # all the mass on one value (lambda 0 or tiny)
        keep = expected == expected.max()
    first, last = support[keep][0], support[keep][-1]
    edges = np.arange(first, last + 1)
    counts = np.bincount(np.clip(values.astype(np.int64) - first + 1, 0, len(edges) + 1),
                         minlength=len(edges) + 2).astype(float)
    probabilities = np.concatenate([[distribution.cdf(first - 1)], distribution.pmf(edges),
                                    [distribution.sf(last)]])
    used = probabilities * n > 0
    if np.any(counts[~used] > 0):
        return math.inf, 0.0
    statistic = float(((counts[used] - n * probabilities[used]) ** 2 /
                       (n * probabilities[used])).sum())
    dof = max(int(used.sum()) - 1, 1)
    return statistic, float(stats.chi2.sf(statistic, dof)) if used.sum() > 1 else 1.0


def fill_counts(lib, kind, variant, seed, parameters, n):
    """Poisson counts for (lambda,), binomial ones for (trials, p)."""
    stream = lib.kestrel_stream_new(KIND[kind], seed, VARIANT[variant])
    if len(parameters) == 1:
        function = lib.kestrel_stream_fill_poisson_int32
        function.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_size_t, ctypes.c_void_p]
    else:
        function = lib.kestrel_stream_fill_binomial_int32
        function.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_double, ctypes.c_size_t,
                             ctypes.c_void_p]
    out = np.empty(n, dtype=np.int32)
    status = function(stream, *parameters, n, out.ctypes.data)
    lib.kestrel_stream_delete(stream)
    if status != 0:
        raise SystemExit(f"FAILED: counts {parameters}: status {status}")
    return out


# Poisson means: 0, tiny, the inversion's range and its edge, the
# rejection's edge and beyond, up to the largest allowed.
POISSON = [0.0, 1e-6, 0.5, 3.5, 9.99, 10.0, 37.2, 1000.0, 1e6, 1e9]
# Binomial trials and p: no trials, p at 0 and 1, the inversion, the
# rejection from n min(p, 1 - p) = 10, p above 1/2 (reflected), the largest n.
BINOMIAL = [(0, 0.3), (10, 0.0), (10, 1.0), (1, 0.5), (20, 0.3), (50, 0.97), (100, 0.1),
            (1000, 0.5), (10 ** 6, 0.999), (2 ** 31 - 1, 1e-9), (2 ** 31 - 1, 0.5)]


def moment_z_scores(values, moments):
    scores = []
    if not np.all(np.isfinite(values)):
        return scores
    for k, (exact, twice) in enumerate(moments, start=1):
        error = math.sqrt(max(twice - exact * exact, 0.0) / len(values))
        sample = float(np.mean(values ** k))
        scores.append(abs(sample - exact) / error if error > 0 else 0.0)
    return scores


def main():
    lib = load(sys.argv[1])
    failures = 0
    runs = [("auto", 10 ** 7)]
    for variant in ("sse2", "archavx2"):
        if lib.kestrel_variant_supported(VARIANT[variant]):
            runs.append((variant, 10 ** 6))
    case = 0
    only = sys.argv[2:]
    for name, arity, rows, scipy_distribution in CASES:
        if only and name not in only:
            continue
        for row in rows:
            parameters = tuple(p for p in row if not isinstance(p, str))
            elements = [p for p in row if isinstance(p, str)] or ["double", "float"]
            distribution = scipy_distribution(*parameters)
            moments = exact_moments(distribution)
            for element, (variant, n) in [(e, r) for e in elements for r in runs]:
                if element == "float" and variant != "auto":
                    continue
                if element == "float":
                    n = min(n, 10 ** 6)
                case += 1
                kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
                seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
                values = fill(lib, name, element, kind, variant, seed, parameters, n)
                if True:
                    statistic, p_chi = chi_square(values, distribution)
                    p_ks = float(stats.kstest(values[:10 ** 6], distribution.cdf).pvalue)
                    scores = moment_z_scores(values, moments)
                    beyond = 1.0 if element == "double" else float(
                        distribution.sf(float(np.finfo(np.float32).max)))
                    bad = (p_chi < THRESHOLD or p_ks < THRESHOLD or any(z > 6 for z in scores) or
                           (beyond < 1e-9 and not np.all(np.isfinite(values))) or
                           np.any(np.isnan(values)))
                    failures += bad
                    print(f"{'FAILED' if bad else 'ok':6} {name}{parameters} {element} {variant} "
                          f"{kind} n={n}: chi2 {statistic:.1f} (p {p_chi:.3g}), KS p {p_ks:.3g}, "
                          f"moment z {' '.join(f'{z:.2f}' for z in scores) or '-'}")
    count_cases = [] if only else [((lam,), stats.poisson(lam)) for lam in POISSON]
    count_cases += [] if only else [((trials, p), stats.binom(trials, p)) for trials, p in BINOMIAL]
    for parameters, distribution in count_cases:
        lam = distribution.mean()
        moments = exact_moments(distribution)
        for variant, n in runs:
            case += 1
            kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
            seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
            counts = fill_counts(lib, kind, variant, seed, parameters, n)
            statistic, p_chi = discrete_chi_square(counts, distribution)
            scores = moment_z_scores(counts.astype(np.float64), moments) if lam > 0 else []
            constant = distribution.std() == 0
            scores = [] if constant else scores
            bad = (p_chi < THRESHOLD or any(z > 6 for z in scores) or
                   (constant and np.any(counts != lam)))
            failures += bad
            name = "poisson" if len(parameters) == 1 else "binomial"
            print(f"{'FAILED' if bad else 'ok':6} {name}{parameters} int32 {variant} {kind} n={n}: "
                  f"chi2 {statistic:.1f} (p {p_chi:.3g}), "
                  f"moment z {' '.join(f'{z:.2f}' for z in scores) or '-'}")
    print(f"{failures} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
