# SPDX-License-Identifier: Apache-2.0
"""kestrel.Generator's methods served by the library's distribution fills:
fit against scipy's exact distributions, numpy's refusals and result types,
and numpy's own algorithm where the fills do not take the call."""
import numpy as np
import pytest
from scipy import stats

import kestrel

N = 100_000
SEED = 20270102

# (method, arguments, scipy distribution of the values)
CONTINUOUS = [
    ("exponential", (2.5,), stats.expon(scale=2.5)),
    ("standard_exponential", (), stats.expon()),
    ("lognormal", (0.5, 0.75), stats.lognorm(0.75, scale=np.exp(0.5))),
    ("standard_cauchy", (), stats.cauchy()),
    ("laplace", (-1.0, 2.0), stats.laplace(-1.0, 2.0)),
    ("logistic", (3.0, 0.5), stats.logistic(3.0, 0.5)),
    ("gumbel", (1.0, 2.0), stats.gumbel_r(1.0, 2.0)),
    ("weibull", (1.7,), stats.weibull_min(1.7)),
    ("weibull", (0.3,), stats.weibull_min(0.3)),
    ("rayleigh", (1.5,), stats.rayleigh(scale=1.5)),
    ("pareto", (3.0,), stats.lomax(3.0)),
    ("pareto", (0.5,), stats.lomax(0.5)),
    ("gamma", (0.7, 2.0), stats.gamma(0.7, scale=2.0)),
    ("gamma", (9.0,), stats.gamma(9.0)),
    ("standard_gamma", (0.05,), stats.gamma(0.05)),
    ("standard_gamma", (3.5,), stats.gamma(3.5)),
]
# chi-square, t, beta and F, their edges among them
CONTINUOUS += [
    ("chisquare", (3.0,), stats.chi2(3.0)),
    ("chisquare", (0.1,), stats.chi2(0.1)),
    ("standard_t", (2.5,), stats.t(2.5)),
    ("standard_t", (0.1,), stats.t(0.1)),
    ("beta", (0.5, 3.0), stats.beta(0.5, 3.0)),
    ("beta", (2.0, 30.0), stats.beta(2.0, 30.0)),
    ("f", (4.0, 9.0), stats.f(4.0, 9.0)),
    ("f", (0.7, 1.5), stats.f(0.7, 1.5)),
]

# (method, arguments, scipy distribution of the counts)
DISCRETE = [
    ("poisson", (3.5,), stats.poisson(3.5)),
    ("poisson", (250.0,), stats.poisson(250.0)),
    ("binomial", (20, 0.3), stats.binom(20, 0.3)),
    ("binomial", (1000, 0.5), stats.binom(1000, 0.5)),
    ("binomial", (np.int64(60), 0.9), stats.binom(60, 0.9)),
    ("geometric", (0.3,), stats.geom(0.3)),
    ("geometric", (0.002,), stats.geom(0.002)),
    ("negative_binomial", (3.5, 0.2), stats.nbinom(3.5, 0.2)),
    ("negative_binomial", (0.3, 0.9), stats.nbinom(0.3, 0.9)),
    ("hypergeometric", (20, 30, 10), stats.hypergeom(50, 20, 10)),
    ("hypergeometric", (np.int64(700), 300, 600), stats.hypergeom(1000, 700, 600)),
]


def numpys_values(name, arguments, size):
    """numpy's algorithm over the same mt19937 sequence as kestrel.Generator(SEED)."""
    return getattr(np.random.Generator(np.random.MT19937(SEED)), name)(*arguments, size=size)


@pytest.mark.parametrize("name, arguments, law", CONTINUOUS,
                         ids=[f"{c[0]}{c[1]}" for c in CONTINUOUS])
def test_continuous_fills_fit_their_distribution(name, arguments, law):
    values = getattr(kestrel.Generator(SEED), name)(*arguments, size=N)
    assert values.dtype == np.float64 and values.shape == (N,)
    assert stats.kstest(values, law.cdf).pvalue > 1e-4
    # The library's fill, not numpy's algorithm over the same sequence.
    assert not np.array_equal(values[:100], numpys_values(name, arguments, 100))


@pytest.mark.parametrize("name, arguments, law", DISCRETE,
                         ids=[f"{c[0]}{c[1]}" for c in DISCRETE])
def test_counts_fit_their_distribution(name, arguments, law):
    counts = getattr(kestrel.Generator(SEED), name)(*arguments, size=N)
    assert counts.dtype == np.int64 and counts.shape == (N,)
    # Chi-square over the counts, the tails pooled to expected frequencies >= 20.
    support = np.arange(law.ppf(1e-9), law.ppf(1 - 1e-9) + 1)
    expected = N * law.pmf(support)
    edges = [support[0]]
    total = 0.0
    for k, e in zip(support, expected):
        total += e
        if total >= 20:
            edges.append(k + 1)
            total = 0.0
    edges[-1] = support[-1] + 1
    edges = np.array(edges)
    observed = np.histogram(np.clip(counts, support[0], support[-1]), edges)[0]
    cdf = law.cdf(edges - 1)
    cdf[0], cdf[-1] = 0.0, 1.0
    assert stats.chisquare(observed, N * np.diff(cdf)).pvalue > 1e-4
    assert not np.array_equal(counts[:100], numpys_values(name, arguments, 100))


@pytest.mark.parametrize("dtype", [np.float32, np.float64])
def test_dtype_and_out(dtype):
    g = kestrel.Generator(SEED)
    for name, arguments in [("standard_exponential", ()), ("standard_gamma", (0.7,))]:
        law = stats.expon() if name == "standard_exponential" else stats.gamma(0.7)
        values = getattr(g, name)(*arguments, size=(200, 500), dtype=dtype)
        assert values.dtype == dtype and values.shape == (200, 500)
        assert stats.kstest(values.ravel(), law.cdf).pvalue > 1e-4
        out = np.zeros((3, 4), dtype=dtype, order="F")
        assert getattr(g, name)(*arguments, dtype=dtype, out=out) is out
        assert np.all(out > 0)


# Calls as numpy's result types and shapes: (method, arguments, size)
SHAPE_CALLS = [
    (name, arguments, size)
    for name, arguments, _ in CONTINUOUS[::3] + DISCRETE[::2]
    for size in [None, (), 0, 7, (2, 3), (4, 0, 2)]
]


@pytest.mark.parametrize("name, arguments, size", SHAPE_CALLS)
def test_results_have_numpys_types_and_shapes(name, arguments, size):
    ours = getattr(kestrel.Generator(SEED), name)(*arguments, size=size)
    theirs = numpys_values(name, arguments, size)
    assert type(ours) is type(theirs)
    assert np.shape(ours) == np.shape(theirs)
    assert np.asarray(ours).dtype == np.asarray(theirs).dtype


# Calls that the fills do not take: numpy's algorithm, numpy's values.
NUMPY_CALLS = [
    ("exponential", ([1.0, 2.0, 3.0],)), ("exponential", (0.0, 4)), ("exponential", (np.inf, 2)),
    ("gamma", (0.0, 1.0, 3)), ("gamma", (np.array([0.5, 5.0]), 2.0)), ("gamma", (2.0, 0.0, 2)),
    ("standard_gamma", ([0.5, 5.0],)), ("weibull", (0.0, 3)), ("weibull", ([1.0, 2.0],)),
    ("lognormal", (0.0, 0.0, 2)), ("lognormal", ([0.0, 1.0], 1.0)), ("laplace", (np.nan, 1.0)),
    ("exponential", (np.nan, 2)), ("logistic", (0.0, np.nan, 2)),
    ("logistic", (0.0, [1.0, 2.0])), ("gumbel", (0.0, 0.0, 2)), ("rayleigh", ([1.0, 2.0],)),
    ("pareto", ([1.0, 2.0],)), ("poisson", ([1.0, 50.0],)), ("poisson", (2e9, 3)),
    ("binomial", ([5, 10], 0.5)), ("binomial", (5.5, 0.5, 3)), ("binomial", (2**31, 0.5, 2)),
    ("binomial", (10, [0.1, 0.9])), ("standard_exponential", (4,), {"method": "other"}),
    ("geometric", ([0.5, 0.1],)), ("geometric", (1e-8, 3)),
    ("negative_binomial", ([1.0, 2.0], 0.5)), ("negative_binomial", (2.0, 1e-8, 3)),
    ("negative_binomial", (1e9, 0.5, 2)), ("hypergeometric", ([5, 6], 7, 3)),
    ("hypergeometric", (5.0, 7, 3)), ("hypergeometric", (10, 20, [1, 2])),
]
NUMPY_CALLS += [
    ("chisquare", ([1.0, 2.0],)), ("chisquare", (np.inf, 2)), ("standard_t", ([1.0, 5.0],)),
    ("standard_t", (np.inf, 2)), ("beta", ([0.5, 2.0], 1.0)), ("beta", (1.0, np.inf, 2)),
    ("f", (1.0, [2.0, 3.0])), ("f", (np.inf, 2.0, 2)), ("beta", (np.nan, 1.0, 2)),
]


@pytest.mark.parametrize("entry", NUMPY_CALLS, ids=repr)
def test_other_parameters_take_numpys_algorithm(entry):
    name, arguments, *options = entry
    options = options[0] if options else {}
    ours = getattr(kestrel.Generator(SEED), name)(*arguments, **options)
    theirs = getattr(np.random.Generator(np.random.MT19937(SEED)), name)(*arguments, **options)
    np.testing.assert_array_equal(ours, theirs)


# Refused calls: numpy raises the same error type for each.
BAD_CALLS = [
    ("exponential", (-1.0,)), ("standard_exponential", (3,), {"dtype": np.int32}),
    ("standard_gamma", (-1.0,)), ("standard_gamma", (1.0,), {"dtype": np.float16}),
    ("gamma", (1.0, -2.0)), ("gamma", (-0.5,)), ("lognormal", (0.0, -1.0)),
    ("laplace", (0.0, -1.0)), ("logistic", (0.0, -0.5)), ("gumbel", (0.0, -np.inf)),
    ("weibull", (-1.0,)), ("rayleigh", (-2.0,)), ("pareto", (0.0,)), ("pareto", (-1.0,)),
    ("poisson", (-1.0,)), ("poisson", (np.nan,)), ("poisson", (1e19,)),
    ("binomial", (-1, 0.5)), ("binomial", (10, 1.5)), ("binomial", (10, np.nan)),
    ("binomial", ("ten", 0.5)), ("exponential", (1.0, -3)), ("standard_cauchy", ((2, -1),)),
    ("gamma", (2.0, 1.0, "7")), ("poisson", (3.0, 2.5)),
    ("geometric", (0.0,)), ("geometric", (1.5,)), ("geometric", (np.nan,)),
    ("negative_binomial", (0.0, 0.5)), ("negative_binomial", (2.0, 0.0)),
    ("negative_binomial", (2.0, 1.5)), ("negative_binomial", (np.nan, 0.5)),
    ("hypergeometric", (-1, 5, 2)), ("hypergeometric", (5, -1, 2)),
    ("hypergeometric", (5, 5, 11)), ("hypergeometric", (5, 5, -1)),
    ("hypergeometric", (10 ** 9, 1, 2)),
    ("standard_exponential", (3,), {"out": np.zeros(3, dtype=np.float32)}),
]
BAD_CALLS += [
    ("multinomial", (-1, [0.5, 0.5])), ("multinomial", (10, [0.6, 0.6, 0.1])),
    ("multinomial", (10, [np.nan, 0.5])), ("multinomial", (10, [-0.1, 1.1])),
    ("multinomial", (10, [0.5, 1.5])), ("multinomial", (10, [0.5, 0.5], -2)),
]
BAD_CALLS += [
    ("chisquare", (0.0,)), ("chisquare", (-1.0,)), ("standard_t", (0.0,)), ("standard_t", (-2.0,)),
    ("beta", (0.0, 1.0)), ("beta", (1.0, -1.0)), ("f", (0.0, 1.0)),
    ("f", (1.0, -1.0)), ("f", (1.0, 2.0, "3")),
]


@pytest.mark.parametrize("entry", BAD_CALLS, ids=repr)
def test_bad_parameters_raise_numpys_error_type(entry):
    name, arguments, *options = entry
    options = options[0] if options else {}
    with pytest.raises(Exception) as numpys:
        getattr(np.random.default_rng(1), name)(*arguments, **options)
    g = kestrel.Generator(SEED)
    with pytest.raises(numpys.type):
        getattr(g, name)(*arguments, **options)
    assert g.random_raw() == kestrel.Generator(SEED).random_raw()  # nothing drawn


def test_geometric_counts_trials_from_one():
    g = kestrel.Generator(SEED)
    assert np.all(g.geometric(1.0, size=50) == 1)
    counts = g.geometric(0.5, size=1000)
    assert counts.min() == 1 and counts.dtype == np.int64
    assert isinstance(g.geometric(0.25), int)


# choice with p and replacement: the alias-table fill.
CHOICES = [
    (5, [0.1, 0.0, 0.4, 0.3, 0.2]),
    (np.array([10, 20, 30]), np.array([0.5, 0.25, 0.25], dtype=np.float32)),
    (40, np.full(40, 1 / 40)),
]


@pytest.mark.parametrize("a, p", CHOICES, ids=["int", "array float32 p", "40 equal"])
def test_choice_with_p_fits_p(a, p):
    g = kestrel.Generator(SEED)
    picks = g.choice(a, size=N, p=p)
    population = np.arange(a) if isinstance(a, int) else a
    assert picks.dtype == np.asarray(population).dtype and picks.shape == (N,)
    index = np.searchsorted(np.sort(population), picks)
    counts = np.bincount(index, minlength=len(population))
    p = np.asarray(p, dtype=np.float64)
    assert np.all(counts[p == 0] == 0)
    kept = p > 0
    assert stats.chisquare(counts[kept], N * p[kept] / p[kept].sum()).pvalue > 1e-4
    theirs = np.random.Generator(np.random.MT19937(SEED)).choice(a, size=100, p=p)
    assert not np.array_equal(picks[:100], theirs)
    one = kestrel.Generator(SEED).choice(a, p=p)
    assert type(one) is type(np.random.default_rng(1).choice(a, p=p))


# What the fill does not take keeps numpy's algorithm (and its errors).
@pytest.mark.parametrize("arguments", [
    dict(a=3, size=2, p=[0.5, 0.5, 0.0], replace=False),
    dict(a=np.arange(6).reshape(3, 2), size=2, p=[0.2, 0.3, 0.5]),
    dict(a=3, size=4, p=[1, 0, 0]),
    dict(a=3, size=4),
], ids=["without replacement", "2-d a", "integer p", "no p"])
def test_choice_otherwise_takes_numpys_algorithm(arguments):
    ours = kestrel.Generator(SEED).choice(**arguments)
    theirs = np.random.Generator(np.random.MT19937(SEED)).choice(**arguments)
    np.testing.assert_array_equal(ours, theirs)


@pytest.mark.parametrize("p", [[0.5, 0.6], [0.5, np.nan], [1.5, -0.5], [[0.5, 0.5]], [1.0]],
                         ids=["sum above 1", "nan", "negative", "2-d", "wrong length"])
def test_choice_refuses_what_numpy_refuses(p):
    with pytest.raises(Exception) as numpys:
        np.random.default_rng(1).choice(2, size=3, p=p)
    g = kestrel.Generator(SEED)
    with pytest.raises(numpys.type):
        g.choice(2, size=3, p=p)
    assert g.random_raw() == kestrel.Generator(SEED).random_raw()


# multinomial: numpy's shapes and type for every form of size and for
# parameters the fill does not take (array n, 2-d pvals: numpy's path).
@pytest.mark.parametrize("n, pvals, size", [
    (20, [0.2, 0.3, 0.5], None), (20, [0.2, 0.3, 0.5], 7), (20, [0.2, 0.3, 0.5], (2, 3)),
    (5, np.array([0.5, 0.5], dtype=np.float32), ()), (0, [1.0], 4), (9, [0.25] * 4, (0, 2)),
    ([5, 10], [0.2, 0.8], None), (np.array([[3], [4]]), [0.5, 0.5], (2, 3)),
    (6, [[0.5, 0.5], [0.1, 0.9]], None), (2**31, [0.5, 0.5], 2),
], ids=["None", "int", "tuple", "float32 pvals, ()", "one category", "empty",
        "array n", "array n broadcast to size", "2-d pvals", "n of 2^31"])
def test_multinomial_has_numpys_shapes(n, pvals, size):
    ours = kestrel.Generator(SEED).multinomial(n, pvals, size)
    theirs = np.random.default_rng(1).multinomial(n, pvals, size)
    assert ours.shape == theirs.shape and ours.dtype == theirs.dtype
    np.testing.assert_array_equal(ours.sum(axis=-1), np.broadcast_to(n, ours.shape[:-1]))


def test_multinomial_fits_and_is_kestrels_own():
    p = [0.1, 0.0, 0.25, 0.4, 0.2]  # the last takes 0.25
    rows = kestrel.Generator(SEED).multinomial(40, p, size=N)
    assert np.all(rows.sum(axis=1) == 40) and np.all(rows[:, 1] == 0)
    for j, pj in enumerate([0.1, 0.25, 0.4, 0.25]):
        column = rows[:, [0, 2, 3, 4][j]]
        counts = np.bincount(column, minlength=41)
        expected = N * stats.binom(40, pj).pmf(np.arange(41))
        kept = expected > 5
        observed = np.append(counts[kept], counts[~kept].sum())
        wanted = np.append(expected[kept], N - expected[kept].sum())
        assert stats.chisquare(observed, wanted).pvalue > 1e-4
    theirs = np.random.Generator(np.random.MT19937(SEED)).multinomial(40, p, size=100)
    assert not np.array_equal(rows[:100], theirs)
    # Rows are one sequence however they are asked for.
    g = kestrel.Generator(SEED)
    np.testing.assert_array_equal(np.concatenate([g.multinomial(40, p, size=300),
                                                  g.multinomial(40, p, size=(2, 100)).reshape(-1, 5),
                                                  [g.multinomial(40, p)]]), rows[:501])
