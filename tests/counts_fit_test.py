#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Goodness of fit of the stream fills of counts made from one uniform value
each (Bernoulli, geometric, weighted indices by an alias table) and of the
negative binomial and hypergeometric fills, with fixed seeds, against
scipy's exact pmfs:

  - chi-square over up to 200 bins of whole numbers, cut at scipy's
    quantiles, each bin's expected count from the exact CDF: 10^7 values on
    the variant AUTO picks, 10^6 on sse2 and archavx2 where they run here;
    p-value at least 1e-6;
  - the first four raw moments within 6 standard errors of the exact ones;
  - a constant distribution (p 0 or 1) gives its constant and nothing else.

Parameters include the edges of each domain: p 0 and 1, p near 0 and 1,
the smallest geometric p (10^-7); weights with zeros (never drawn), of
one outcome, spanning 300 orders of magnitude, and 10^5 of them; negative
binomial k tiny and large, p near 0 and 1, both methods of the Poisson
stage; hypergeometric samples of 0 and of the whole population, no good
items, both methods and every mapping back, populations up to 2^31 - 1.

Multinomial rows: every row sums to the trials; each category's count is
tested as above against scipy's binomial of the trials and the category's
probability (the last one's the rest), and the joint counts of small cases
against scipy's exact multinomial pmf (chi-square over every outcome); 10^6
rows on AUTO, 2 x 10^5 on sse2 and archavx2.

usage: counts_fit_test.py LIBRARY   (the built libkestrel.so)
"""
import ctypes
import math
import sys

import numpy as np
from scipy import stats

from transformed_fit_test import KIND, THRESHOLD, VARIANT, exact_moments, load, moment_z_scores

BINS = 200

# name, the p to try, scipy's distribution of the count for p
CASES = [
    ("bernoulli", [0.0, 1e-6, 1e-3, 0.3, 0.5, 0.97, 1 - 1e-6, 1.0], stats.bernoulli),
    # Failures before the first success: scipy's geom counts the trials.
    ("geometric", [1e-7, 1e-4, 0.01, 0.3, 0.5, 0.9, 1 - 1e-6, 1.0],
     lambda p: stats.geom(p, loc=-1)),
]


# Negative binomial (k, p): scipy's nbinom counts the failures before the
# k-th success, as the fill does.
NEGATIVE_BINOMIAL = [(1.0, 0.5), (5.0, 0.3), (0.01, 0.5), (0.3, 0.05), (0.5, 1e-3),
                     (2.5, 1 - 1e-6), (1e4, 0.99), (100.0, 0.01), (1e6, 0.5), (3.0, 1e-7),
                     (1e-3, 1e-7), (7.0, 1.0)]
# Hypergeometric (good, bad, sample): scipy's hypergeom(total, good, sample).
HYPERGEOMETRIC = [(0, 10, 5), (10, 20, 0), (10, 20, 30), (1, 1, 1), (10, 20, 5), (7, 3, 6),
                  (50, 50, 50), (1000, 50, 300), (500, 300, 600), (40, 160, 100),
                  (10 ** 6, 10 ** 6, 10 ** 5), (5, 10 ** 8, 10 ** 7), (30, 10 ** 9, 5 * 10 ** 8),
                  (2 ** 30, 2 ** 30 - 1, 2 ** 29)]
PARAMETER_CASES = [
    ("negative_binomial", [ctypes.c_double, ctypes.c_double], NEGATIVE_BINOMIAL),
    ("hypergeometric", [ctypes.c_int32] * 3, HYPERGEOMETRIC),
]


def hypergeometric_window(good, bad, sample):
    """The whole numbers within 60 standard deviations of the mean, inside
    the support, and scipy's exact pmf there (scipy's moments and
    quantiles are wrong or slow for populations near 2^31)."""
    total = good + bad
    mean = sample * good / total if total else 0.0
    deviation = math.sqrt(sample * (good / total) * (bad / total) * (total - sample) /
                          (total - 1)) if total > 1 else 0.0
    low = max(0, sample - bad, int(mean - 60 * deviation) - 1)
    high = min(sample, good, int(mean + 60 * deviation) + 1)
    support = np.arange(low, high + 1)
    return support, stats.hypergeom(total, good, sample).pmf(support)


def window_moments(support, pmf):
    """(E X^k, E X^2k) for k = 1 ... 4 from a pmf on `support`, through the
    central moments, which keep their digits."""
    pmf = pmf / pmf.sum()
    x = support.astype(np.float64)
    centre = float((x * pmf).sum())
    central = [float(((x - centre) ** j * pmf).sum()) for j in range(9)]
    raw = [sum(math.comb(k, j) * central[j] * centre ** (k - j) for j in range(k + 1))
           for k in range(9)]
    return [(raw[k], raw[2 * k]) for k in range(1, 5)]


def window_chi_square(values, support, pmf):
    """Chi-square of the counts in up to BINS bins of whole numbers cut at
    the quantiles of the pmf on `support`; a value outside it fails."""
    cdf = np.cumsum(pmf)
    cdf /= cdf[-1]
    cuts = np.unique(np.searchsorted(cdf, np.linspace(0, 1, BINS + 1)[1:-1]))
    edges = np.concatenate([support[cuts], [support[-1]]])  # bin i: (edges[i-1], edges[i]]
    edges = np.unique(edges)
    if np.any(values < support[0]) or np.any(values > support[-1]):
        return math.inf, 0.0
    bins = np.searchsorted(edges, values, side="left")
    counts = np.bincount(bins, minlength=len(edges)).astype(float)
    probabilities = np.diff(np.concatenate([[0.0], cdf[np.searchsorted(support, edges)]]))
    used = probabilities > 0
    if np.any(counts[~used] > 0):
        return math.inf, 0.0
    expected = len(values) * probabilities[used]
    statistic = float(((counts[used] - expected) ** 2 / expected).sum())
    if used.sum() < 2:
        return statistic, 1.0
    return statistic, float(stats.chi2.sf(statistic, int(used.sum()) - 1))


def binned_chi_square(values, distribution):
    """Chi-square of the counts in bins (e_i-1, e_i] of whole numbers, the
    edges e_i at the distribution's quantiles, against the exact CDF."""
    n = len(values)
    inner = np.unique(distribution.ppf(np.linspace(0, 1, BINS + 1)[1:-1]))
    inner = inner[np.isfinite(inner)]
    edges = np.concatenate([inner, [np.inf]])
    cdf = np.concatenate([distribution.cdf(inner), [1.0]])
    probabilities = np.diff(np.concatenate([[0.0], cdf]))
    counts = np.bincount(np.searchsorted(edges, values, side="left"),
                         minlength=len(edges)).astype(float)
    if len(counts) > len(edges) or np.any(counts[probabilities <= 0] > 0):
        return math.inf, 0.0
    used = probabilities > 0
    expected = n * probabilities[used]
    statistic = float(((counts[used] - expected) ** 2 / expected).sum())
    if used.sum() < 2:
        return statistic, 1.0
    return statistic, float(stats.chi2.sf(statistic, int(used.sum()) - 1))


def fill(lib, name, kind, variant, seed, p, n):
    stream = lib.kestrel_stream_new(KIND[kind], seed, VARIANT[variant])
    function = getattr(lib, f"kestrel_stream_fill_{name}_int32")
    function.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_size_t, ctypes.c_void_p]
    out = np.empty(n, dtype=np.int32)
    status = function(stream, p, n, out.ctypes.data)
    lib.kestrel_stream_delete(stream)
    if status != 0:
        raise SystemExit(f"FAILED: {name}({p}): status {status}")
    return out


def fill_parameters(lib, name, argtypes, kind, variant, seed, parameters, n):
    stream = lib.kestrel_stream_new(KIND[kind], seed, VARIANT[variant])
    function = getattr(lib, f"kestrel_stream_fill_{name}_int32")
    function.argtypes = [ctypes.c_void_p, *argtypes, ctypes.c_size_t, ctypes.c_void_p]
    out = np.empty(n, dtype=np.int32)
    status = function(stream, *parameters, n, out.ctypes.data)
    lib.kestrel_stream_delete(stream)
    if status != 0:
        raise SystemExit(f"FAILED: {name}{parameters}: status {status}")
    return out


def fill_discrete(lib, kind, variant, seed, weights, n):
    stream = lib.kestrel_stream_new(KIND[kind], seed, VARIANT[variant])
    function = lib.kestrel_stream_fill_discrete_int32
    function.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t,
                         ctypes.c_void_p]
    weights = np.ascontiguousarray(weights, dtype=np.float64)
    out = np.empty(n, dtype=np.int32)
    status = function(stream, len(weights), weights.ctypes.data, n, out.ctypes.data)
    lib.kestrel_stream_delete(stream)
    if status != 0:
        raise SystemExit(f"FAILED: discrete {weights[:4]}...: status {status}")
    return out


def fill_multinomial(lib, kind, variant, seed, trials, p, rows):
    stream = lib.kestrel_stream_new(KIND[kind], seed, VARIANT[variant])
    function = lib.kestrel_stream_fill_multinomial_int32
    function.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_size_t, ctypes.c_void_p,
                         ctypes.c_size_t, ctypes.c_void_p]
    p = np.ascontiguousarray(p, dtype=np.float64)
    out = np.empty((rows, len(p)), dtype=np.int32)
    status = function(stream, trials, len(p), p.ctypes.data, rows, out.ctypes.data)
    lib.kestrel_stream_delete(stream)
    if status != 0:
        raise SystemExit(f"FAILED: multinomial({trials}, {p}): status {status}")
    return out


# trials, probabilities: zeros, a certain category, a last category taking
# the rest, tiny probabilities beside large trials (the conditional
# binomials then run by BTRS and by inversion).
MULTINOMIAL_CASES = [
    (20, [0.2, 0.3, 0.5]),
    (1000, [0.1, 0.0, 0.45, 0.05, 0.4]),
    (50, [0.25, 0.25, 0.2]),
    (7, [0.0, 1.0, 0.0]),
    (100000, [0.3, 1e-4, 0.2, 0.4999]),
    (10 ** 9, [1e-8, 0.5, 0.25, 0.25]),
    (30, [0.1] * 10),
]
# The joint of these: every outcome a cell.
MULTINOMIAL_JOINT = [(4, [0.2, 0.3, 0.5]), (6, [0.5, 0.1, 0.1, 0.3])]


def multinomial_joint(rows, trials, p):
    """Chi-square of the rows' outcomes against scipy's multinomial pmf."""
    k = len(p)
    p = np.asarray(p)
    outcomes = [c for c in np.ndindex(*([trials + 1] * (k - 1))) if sum(c) <= trials]
    cells = np.array([list(c) + [trials - sum(c)] for c in outcomes])
    expected = len(rows) * stats.multinomial.pmf(cells, trials, p)
    index = {tuple(c): i for i, c in enumerate(cells)}
    counts = np.zeros(len(cells))
    for row, count in zip(*np.unique(rows, axis=0, return_counts=True)):
        if tuple(row) not in index:
            return math.inf, 0.0
        counts[index[tuple(row)]] = count
    statistic = float(((counts - expected) ** 2 / expected).sum())
    return statistic, float(stats.chi2.sf(statistic, len(cells) - 1))


def weight_tables():
    spread = np.random.default_rng(7)
    return [
        ("one outcome", [2.5]),
        ("1 2 3 4", [1.0, 2.0, 3.0, 4.0]),
        ("zeros among them", [0.0, 1.0, 0.0, 3.0, 0.0]),
        ("tiny beside large", [1e-300, 1.0, 1e-3]),
        ("1000 equal", np.ones(1000)),
        ("geometric 0.8^i, 60", 0.8 ** np.arange(60)),
        ("10^5 random", spread.random(10 ** 5) ** 3),
    ]


def main():
    lib = load(sys.argv[1])
    runs = [("auto", 10 ** 7)]
    for variant in ("sse2", "archavx2"):
        if lib.kestrel_variant_supported(VARIANT[variant]):
            runs.append((variant, 10 ** 6))
    failures = case = 0
    for name, probabilities, scipy_distribution in CASES:
        for p in probabilities:
            distribution = scipy_distribution(p)
            constant = distribution.std() == 0
            moments = [] if constant else exact_moments(distribution)
            for variant, n in runs:
                case += 1
                kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
                seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
                values = fill(lib, name, kind, variant, seed, p, n)
                statistic, p_chi = binned_chi_square(values, distribution)
                scores = moment_z_scores(values.astype(np.float64), moments)
                bad = (p_chi < THRESHOLD or any(z > 6 for z in scores) or
                       (constant and np.any(values != distribution.mean())))
                failures += bad
                print(f"{'FAILED' if bad else 'ok':6} {name}({p}) int32 {variant} {kind} n={n}: "
                      f"chi2 {statistic:.1f} (p {p_chi:.3g}), "
                      f"moment z {' '.join(f'{z:.2f}' for z in scores) or '-'}")
    for name, argtypes, rows in PARAMETER_CASES:
        for parameters in rows:
            if name == "negative_binomial":
                distribution = stats.nbinom(*parameters)
                constant = parameters[1] == 1
                moments = [] if constant else exact_moments(distribution)
            else:
                support, pmf = hypergeometric_window(*parameters)
                constant = len(support) == 1
                moments = [] if constant else window_moments(support, pmf)
            for variant, n in runs:
                case += 1
                kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
                seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
                values = fill_parameters(lib, name, argtypes, kind, variant, seed, parameters, n)
                if constant:
                    statistic, p_chi = 0.0, 1.0
                    bad = bool(np.any(values != (0 if name == "negative_binomial"
                                                 else support[0])))
                    scores = []
                else:
                    statistic, p_chi = (binned_chi_square(values, distribution)
                                        if name == "negative_binomial"
                                        else window_chi_square(values, support, pmf))
                    scores = moment_z_scores(values.astype(np.float64), moments)
                    bad = p_chi < THRESHOLD or any(z > 6 for z in scores)
                failures += bad
                print(f"{'FAILED' if bad else 'ok':6} {name}{parameters} int32 {variant} {kind} "
                      f"n={n}: chi2 {statistic:.1f} (p {p_chi:.3g}), "
                      f"moment z {' '.join(f'{z:.2f}' for z in scores) or '-'}")
    for label, weights in weight_tables():
        weights = np.asarray(weights, dtype=np.float64)
        pmf = weights / weights.sum()
        distribution = stats.rv_discrete(values=(np.arange(len(weights)), pmf))
        constant = len(weights) == 1
        for variant, n in runs:
            case += 1
            kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
            seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
            values = fill_discrete(lib, kind, variant, seed, weights, n)
            outside = np.any(values < 0) or np.any(values >= len(weights))
            never = not outside and np.any(np.bincount(values, minlength=len(weights))[pmf == 0])
            statistic, p_chi = (0.0, 1.0) if constant else binned_chi_square(values, distribution)
            bad = outside or never or p_chi < THRESHOLD or (constant and np.any(values != 0))
            failures += bad
            print(f"{'FAILED' if bad else 'ok':6} discrete({label}) int32 {variant} {kind} n={n}: "
                  f"chi2 {statistic:.1f} (p {p_chi:.3g})")
    multinomial_runs = [(variant, 10 ** 6 if variant == "auto" else 2 * 10 ** 5)
                        for variant, _ in runs]
    for trials, p in MULTINOMIAL_CASES:
        marginals = list(p[:-1]) + [max(0.0, 1 - math.fsum(p[:-1]))]
        for variant, rows in multinomial_runs:
            case += 1
            kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
            seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
            values = fill_multinomial(lib, kind, variant, seed, trials, p, rows)
            bad = bool(np.any(values.sum(axis=1, dtype=np.int64) != trials))
            worst = 1.0
            for j, pj in enumerate(marginals):
                distribution = stats.binom(trials, pj)
                if distribution.std() == 0:
                    bad |= bool(np.any(values[:, j] != distribution.mean()))
                    continue
                _, p_chi = binned_chi_square(values[:, j], distribution)
                scores = moment_z_scores(values[:, j].astype(np.float64),
                                         exact_moments(distribution))
                worst = min(worst, p_chi)
                bad |= p_chi < THRESHOLD or any(z > 6 for z in scores)
            failures += bad
            print(f"{'FAILED' if bad else 'ok':6} multinomial({trials}, {p}) {variant} {kind} "
                  f"rows={rows}: sums, marginals' smallest chi2 p {worst:.3g}")
    for trials, p in MULTINOMIAL_JOINT:
        for variant, rows in multinomial_runs:
            case += 1
            kind = ("mt19937", "mcg59", "mcg31m1")[case % 3]
            seed = (case * 0x9E3779B97F4A7C15) % (2 ** 59 if kind == "mcg59" else 2 ** 31 - 1)
            values = fill_multinomial(lib, kind, variant, seed, trials, p, rows)
            statistic, p_chi = multinomial_joint(values, trials, p)
            bad = p_chi < THRESHOLD
            failures += bad
            print(f"{'FAILED' if bad else 'ok':6} multinomial joint({trials}, {p}) {variant} "
                  f"{kind} rows={rows}: chi2 {statistic:.1f} (p {p_chi:.3g})")
    print(f"{failures} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
