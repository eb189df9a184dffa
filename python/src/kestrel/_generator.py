# SPDX-License-Identifier: Apache-2.0
"""kestrel.Generator: numpy's Generator interface over a kestrel bit generator.

``random``, ``uniform``, ``integers``, ``standard_normal`` and ``normal`` run
through kestrel's bulk fills.  So do, for scalar parameters inside the fills'
domains, ``exponential``, ``standard_exponential``, ``lognormal``,
``standard_cauchy``, ``laplace``, ``logistic``, ``gumbel``, ``weibull``,
``rayleigh``, ``pareto``, ``gamma``, ``standard_gamma``, ``chisquare``,
``standard_t``, ``beta``, ``f``, ``poisson``, ``binomial``, ``geometric``,
``multinomial`` and ``choice`` with ``p`` and replacement: their
values are kestrel's transformations, rejection methods and alias tables
(docs/distributions.md), not numpy's algorithms.  With array parameters, or
parameters numpy takes but the fills do not (a scale of 0, Poisson means above
10^9, binomial trials of 2^31 or more, geometric p below 10^-7), these
methods and every other method
run numpy's own Generator method over the same bit generator, so all of them
draw from one sequence.  numpy's Generator over ``bit_generator`` keeps
numpy's algorithms and values.
"""
import math
from typing import Optional, Tuple, Union

import numpy as np

from ._bit_generator import BitGenerator, bit_generator_class

Size = Optional[Union[int, Tuple[int, ...]]]

# The extension's fill numbers (its kTransformed rows and counts codes).
(_EXPONENTIAL, _RAYLEIGH, _LAPLACE, _LOGISTIC, _GUMBEL, _CAUCHY, _LOGNORMAL, _WEIBULL, _PARETO,
 _GAMMA, _CHI_SQUARE, _STUDENT_T, _BETA, _FISHER_F) = range(14)
_POISSON, _BINOMIAL, _GEOMETRIC, _NEGATIVE_BINOMIAL = range(4)

_SIZE = """size : int or tuple of ints, optional
    Output shape.  None: a single value when the parameters are scalars,
    otherwise the broadcast shape of the parameters."""


def _delegated(summary, fast=None, **parameters):
    """Docstring of a method that runs numpy's Generator method of the same
    name over this generator's bit generator, or, given ``fast`` (when the
    library's fill serves the call), a method that does so only otherwise."""
    def decorate(method):
        lines = [summary, "", "Parameters", "----------"]
        for name, text in parameters.items():
            lines += [f"{name} : {text}"]
        if "size" in method.__code__.co_varnames[:method.__code__.co_argcount]:
            lines += _SIZE.splitlines()
        lines += ["", "Returns", "-------", "scalar or ndarray", "", "Notes", "-----"]
        if fast:
            lines += [f"Draws: kestrel's fill {fast}, for scalar parameters",
                      "inside its domain; its values differ from numpy's algorithm's.",
                      "Otherwise (array parameters, numpy's edge cases and refusals):"]
        lines += [f"numpy's ``Generator.{method.__name__}`` algorithm over this",
                  "generator's bit generator, so the values equal",
                  f"``numpy.random.Generator(g.bit_generator).{method.__name__}(...)``."]
        method.__doc__ = "\n".join(lines)
        return method
    return decorate


def _weights_of(a, p):
    """p as a float64 array for the alias-table fill where numpy would take
    it for choice(a, p=p): a population of len(p), p 1-d, finite, >= 0,
    summing to 1 within numpy's tolerance; else None (numpy's path, which
    raises numpy's errors)."""
    if isinstance(a, (int, np.integer)) and not isinstance(a, (bool, np.bool_)):
        population = int(a)
    else:
        shaped = np.asarray(a)
        if shaped.ndim != 1:
            return None
        population = shaped.shape[0]
    weights = np.asarray(p)
    if weights.dtype.kind != "f" or weights.ndim != 1 or weights.shape[0] != population:
        return None
    tolerance = max(np.sqrt(np.finfo(np.float64).eps), np.sqrt(np.finfo(weights.dtype).eps))
    weights = np.ascontiguousarray(weights, dtype=np.float64)
    if population == 0 or not np.all(np.isfinite(weights)) or np.any(weights < 0):
        return None
    if abs(math.fsum(weights) - 1.0) > tolerance:
        return None
    return weights


def _multinomial_shape(n, pvals, size):
    """(pvals as a float64 array, the result's shape) where the multinomial
    fill can serve multinomial(n, pvals, size): n an int, pvals 1-d numbers;
    else None (numpy's path, its broadcasting and its errors)."""
    if not isinstance(n, (int, np.integer)) or isinstance(n, (bool, np.bool_)):
        return None
    probabilities = np.asarray(pvals)
    if probabilities.ndim != 1 or probabilities.dtype.kind not in "fiu":
        return None
    probabilities = np.ascontiguousarray(probabilities, dtype=np.float64)
    if size is None:
        rows = ()
    elif isinstance(size, (int, np.integer)):
        rows = (int(size),)
    else:
        rows = tuple(size)
    return probabilities, rows + probabilities.shape


class Generator:
    """numpy's Generator interface over a kestrel engine.

    Parameters
    ----------
    seed : None, int, sequence of ints, numpy.random.SeedSequence or kestrel bit generator
        Entropy mixed by numpy's SeedSequence, as ``numpy.random.default_rng``
        takes it (None: fresh entropy from the operating system); a kestrel
        bit generator is used as it is.
    kind : str, optional
        Engine kind, one of ``kestrel.kinds``.
    variant : str, optional
        One of ``kestrel.variants``; "auto" picks the widest this processor
        runs (``KESTREL_VARIANT`` overrides it).

    Notes
    -----
    With kind="mt19937", the raw sequence is numpy's ``MT19937(seed)``, and
    ``random``, ``uniform`` and ``integers`` give numpy's
    ``Generator(MT19937(seed))`` values; for every kind they equal numpy's
    methods over ``bit_generator``.  ``standard_normal`` and ``normal`` are kestrel's own (one raw
    value each, by the inverse error function), not numpy's ziggurat.  The
    methods that the module's docstring lists run the library's distribution
    fills for scalar parameters (each method's Notes say which fill), so
    their values differ from numpy's algorithms; numpy's Generator over
    ``bit_generator`` keeps numpy's values.
    """

    def __init__(self, seed=None, kind: str = "mt19937", variant: str = "auto"):
        if isinstance(seed, BitGenerator):
            bit_generator = seed
        elif isinstance(seed, str):
            raise TypeError(f"seed must be None, an int, a sequence of ints or a SeedSequence, "
                            f"got {seed!r}; the engine goes by keyword: "
                            f"Generator(seed, kind={seed!r})")
        else:
            bit_generator = bit_generator_class(kind)(seed, variant=variant)
        self._attach(bit_generator)

    def _attach(self, bit_generator):
        self._bit_generator = bit_generator
        self._numpy = np.random.Generator(bit_generator)
        engine = bit_generator._engine
        self._engine = engine
        self._random = engine.random
        self._standard_normal = engine.standard_normal
        self._normal = engine.normal
        self._uniform = engine.uniform
        self._integers = engine.integers
        self._transformed = engine.transformed
        self._counts = engine.counts
        self._weighted = engine.weighted
        self._hypergeometric = engine.hypergeometric
        self._multinomial = engine.multinomial

    @classmethod
    def from_raw_seed(cls, kind: str, seed, variant: str = "auto") -> "Generator":
        """The raw-seeded stream of the stream interface (kestrel_stream_new).

        Parameters
        ----------
        kind : str
            Engine kind, one of ``kestrel.kinds``.
        seed : int or, for mt19937, sequence of ints
            The seed itself, not mixed: mt19937 seeded s is
            ``numpy.random.RandomState(s)``'s stream; a congruential kind's
            first values follow from the seed directly (small seeds give small
            first values).
        variant : str, optional

        Returns
        -------
        Generator
        """
        generator = cls.__new__(cls)
        generator._attach(bit_generator_class(kind).from_raw_seed(seed, variant=variant))
        return generator

    # kestrel's own fills.

    def random(self, size: Size = None, dtype=np.float64, out: Optional[np.ndarray] = None):
        """Uniform values in [0, 1).

        Parameters
        ----------
        size : int or tuple of ints, optional
            Output shape; None: one value.
        dtype : {float64, float32}, optional
        out : ndarray, optional
            C- or Fortran-contiguous, writable, of dtype, filled in place.

        Returns
        -------
        float or ndarray

        Notes
        -----
        Doubles carry 53 random bits, floats 24; never 1.0.  The library's
        canonical fills: the doubles are the bit generator's next_double, so
        they equal numpy's ``random`` over the bit generator (with mt19937,
        numpy's ``Generator(MT19937(seed))``); so do the floats but for the
        31-bit kinds, whose floats take one raw value each.
        """
        return self._random(size, dtype, out)

    def standard_normal(self, size: Size = None, dtype=np.float64,
                        out: Optional[np.ndarray] = None):
        """Standard normal values, kestrel's.

        Parameters
        ----------
        size : int or tuple of ints, optional
            Output shape; None: one value.
        dtype : {float64, float32}, optional
        out : ndarray, optional
            C- or Fortran-contiguous, writable, of dtype, filled in place.

        Returns
        -------
        float or ndarray

        Notes
        -----
        One raw value each, through the library's inverse error function
        (docs/distributions.md states the ranges), not numpy's ziggurat.
        """
        return self._standard_normal(size, dtype, out)

    def normal(self, loc=0.0, scale=1.0, size: Size = None):
        """Normal values of mean loc and standard deviation scale, kestrel's.

        Parameters
        ----------
        loc : float or array_like of floats, optional
        scale : float or array_like of floats, optional
            >= 0.
        size : int or tuple of ints, optional
            Output shape.  None: a single value when the parameters are
            scalars, otherwise the broadcast shape of the parameters.

        Returns
        -------
        float or ndarray

        Notes
        -----
        Scalar parameters: the library's normal fill with them.  Array
        parameters: ``loc + scale * z``, z of ``standard_normal`` in C order.
        """
        values = self._normal(loc, scale, size)
        if values is NotImplemented:
            loc, scale = np.asarray(loc, dtype=np.float64), np.asarray(scale, dtype=np.float64)
            if np.any(np.isnan(scale) | (scale < 0)):
                raise ValueError("scale must be non-negative")
            shape = _broadcast_shape(size, loc, scale)
            values = loc + scale * self._standard_normal(shape, None, None)
        return values

    def uniform(self, low=0.0, high=1.0, size: Size = None):
        """Uniform values in [low, high).

        Parameters
        ----------
        low, high : float or array_like of floats, optional
            0 <= high - low < infinity.
        size : int or tuple of ints, optional
            Output shape.  None: a single value when the parameters are
            scalars, otherwise the broadcast shape of the parameters.

        Returns
        -------
        float or ndarray

        Notes
        -----
        ``low + (high - low) * u`` with u of ``random``: numpy's uniform over
        the bit generator, value for value.  Rounding can give high itself for
        some u close to 1, as in numpy; never a value beyond high.
        """
        values = self._uniform(low, high, size)
        if values is NotImplemented:
            low, high = np.asarray(low, dtype=np.float64), np.asarray(high, dtype=np.float64)
            scale = high - low
            if np.any(scale < 0):
                raise ValueError("high - low < 0")
            if not np.all(np.isfinite(scale)):
                raise OverflowError("high - low range exceeds valid bounds")
            shape = _broadcast_shape(size, low, high)
            values = low + scale * self._random(shape, None, None)
        return values

    def integers(self, low, high=None, size: Size = None, dtype=np.int64,
                 endpoint: bool = False):
        """Uniform integers in [low, high), or [low, high] with endpoint=True.

        Parameters
        ----------
        low : int or array_like of ints
            Lowest value (high None: 0 is the lowest and low the bound).
        high : int or array_like of ints, optional
        size : int or tuple of ints, optional
            Output shape.  None: a single value when the bounds are
            scalars, otherwise the broadcast shape of the bounds.
        dtype : integer dtype, optional
        endpoint : bool, optional
            Whether high itself is a possible value.

        Returns
        -------
        int or ndarray

        Notes
        -----
        Unbiased, and never the excluded bound.  int32, int64, uint32 and
        uint64 with scalar bounds: the library's bounded fills (Lemire's
        method on the bit generator's 32-bit words for ranges up to 2^32,
        64-bit ones beyond), which are numpy's ``integers`` over the bit
        generator value for value; a range of one value draws nothing, as in
        numpy.  Other dtypes and array bounds: numpy's ``integers`` over the
        bit generator.
        """
        values = self._integers(low, high, size, dtype, endpoint)
        if values is NotImplemented:
            values = self._numpy.integers(low, high, size, dtype, endpoint)
        return values

    # numpy's algorithms over kestrel's bit generator.

    @_delegated("Random bytes.", length="int\n    How many bytes.")
    def bytes(self, length: int) -> bytes:
        return self._numpy.bytes(length)

    @_delegated("A random sample from an array, or from range(a).",
                a="array_like or int", replace="bool, optional", p="array_like, optional",
                axis="int, optional", shuffle="bool, optional",
                fast="discrete_int32(p) (an alias table) for replace=True with p, a an int "
                     "or a 1-d array, p a 1-d float array numpy takes")
    def choice(self, a, size: Size = None, replace: bool = True, p=None, axis: int = 0,
               shuffle: bool = True):
        weights = _weights_of(a, p) if replace and p is not None and axis == 0 else None
        if weights is not None:
            indices = self._weighted(weights, size)
            if indices is not NotImplemented:
                return indices if isinstance(a, (int, np.integer)) else np.asarray(a)[indices]
        return self._numpy.choice(a, size, replace, p, axis, shuffle)

    @_delegated("Shuffles an array or sequence in place along an axis.",
                x="ndarray or MutableSequence", axis="int, optional")
    def shuffle(self, x, axis: int = 0) -> None:
        return self._numpy.shuffle(x, axis)

    @_delegated("A permuted copy of an array, or a permutation of range(x).",
                x="int or array_like", axis="int, optional")
    def permutation(self, x, axis: int = 0):
        return self._numpy.permutation(x, axis)

    @_delegated("An array with each slice along axis shuffled independently.",
                x="array_like", axis="int, optional", out="ndarray, optional")
    def permuted(self, x, axis: Optional[int] = None, out: Optional[np.ndarray] = None):
        return self._numpy.permuted(x, axis=axis, out=out)

    @_delegated("Beta distribution.", fast="beta(a, b)", a="float or array_like, > 0",
                b="float or array_like, > 0")
    def beta(self, a, b, size: Size = None):
        values = self._transformed(_BETA, a, b, size, None, None)
        return self._numpy.beta(a, b, size) if values is NotImplemented else values

    @_delegated("Binomial distribution.", n="int or array_like, >= 0",
                p="float or array_like, in [0, 1]",
                fast="binomial_int32(n, p) (int n below 2^31)")
    def binomial(self, n, p, size: Size = None):
        values = self._counts(_BINOMIAL, n, p, size)
        return self._numpy.binomial(n, p, size) if values is NotImplemented else values

    @_delegated("Chi-square distribution.", fast="chi_square(df)", df="float or array_like, > 0")
    def chisquare(self, df, size: Size = None):
        values = self._transformed(_CHI_SQUARE, df, 1.0, size, None, None)
        return self._numpy.chisquare(df, size) if values is NotImplemented else values

    @_delegated("Dirichlet distribution.", alpha="sequence of floats, each > 0")
    def dirichlet(self, alpha, size: Size = None):
        return self._numpy.dirichlet(alpha, size)

    @_delegated("Exponential distribution.", fast="exponential(scale)",
                scale="float or array_like, >= 0, optional")
    def exponential(self, scale=1.0, size: Size = None):
        values = self._transformed(_EXPONENTIAL, scale, 1.0, size, None, None)
        return self._numpy.exponential(scale, size) if values is NotImplemented else values

    @_delegated("F distribution.", fast="fisher_f(dfnum, dfden)",
                dfnum="float or array_like, > 0", dfden="float or array_like, > 0")
    def f(self, dfnum, dfden, size: Size = None):
        values = self._transformed(_FISHER_F, dfnum, dfden, size, None, None)
        return self._numpy.f(dfnum, dfden, size) if values is NotImplemented else values

    @_delegated("Gamma distribution.", fast="gamma(shape, scale)",
                shape="float or array_like, >= 0",
                scale="float or array_like, >= 0, optional")
    def gamma(self, shape, scale=1.0, size: Size = None):
        values = self._transformed(_GAMMA, shape, scale, size, None, None)
        return self._numpy.gamma(shape, scale, size) if values is NotImplemented else values

    @_delegated("Geometric distribution: trials up to the first success.",
                p="float or array_like, in (0, 1]",
                fast="geometric_int32(p) + 1 (p from 1e-7)")
    def geometric(self, p, size: Size = None):
        values = self._counts(_GEOMETRIC, p, 0.0, size)
        return self._numpy.geometric(p, size) if values is NotImplemented else values

    @_delegated("Gumbel distribution.", fast="gumbel(loc, scale)",
                loc="float or array_like, optional",
                scale="float or array_like, >= 0, optional")
    def gumbel(self, loc=0.0, scale=1.0, size: Size = None):
        values = self._transformed(_GUMBEL, loc, scale, size, None, None)
        return self._numpy.gumbel(loc, scale, size) if values is NotImplemented else values

    @_delegated("Hypergeometric distribution.", ngood="int or array_like, >= 0",
                nbad="int or array_like, >= 0", nsample="int or array_like, in [0, ngood + nbad]",
                fast="hypergeometric_int32(ngood, nbad, nsample) (int parameters)")
    def hypergeometric(self, ngood, nbad, nsample, size: Size = None):
        values = self._hypergeometric(ngood, nbad, nsample, size)
        if values is NotImplemented:
            return self._numpy.hypergeometric(ngood, nbad, nsample, size)
        return values

    @_delegated("Laplace distribution.", fast="laplace(loc, scale)",
                loc="float or array_like, optional",
                scale="float or array_like, >= 0, optional")
    def laplace(self, loc=0.0, scale=1.0, size: Size = None):
        values = self._transformed(_LAPLACE, loc, scale, size, None, None)
        return self._numpy.laplace(loc, scale, size) if values is NotImplemented else values

    @_delegated("Logistic distribution.", fast="logistic(loc, scale)",
                loc="float or array_like, optional",
                scale="float or array_like, >= 0, optional")
    def logistic(self, loc=0.0, scale=1.0, size: Size = None):
        values = self._transformed(_LOGISTIC, loc, scale, size, None, None)
        return self._numpy.logistic(loc, scale, size) if values is NotImplemented else values

    @_delegated("Log-normal distribution.", fast="lognormal(mean, sigma)",
                mean="float or array_like, optional",
                sigma="float or array_like, >= 0, optional")
    def lognormal(self, mean=0.0, sigma=1.0, size: Size = None):
        values = self._transformed(_LOGNORMAL, mean, sigma, size, None, None)
        return self._numpy.lognormal(mean, sigma, size) if values is NotImplemented else values

    @_delegated("Logarithmic series distribution.", p="float or array_like, in [0, 1)")
    def logseries(self, p, size: Size = None):
        return self._numpy.logseries(p, size)

    @_delegated("Multinomial distribution.", n="int or array_like of ints, >= 0",
                pvals="array_like of floats, each in [0, 1], the last axis the categories",
                fast="multinomial_int32(n, pvals) (int n below 2^31, 1-d pvals; rows of "
                     "conditional binomials)")
    def multinomial(self, n, pvals, size: Size = None):
        served = _multinomial_shape(n, pvals, size)
        if served is not None:
            rows = self._multinomial(n, *served)
            if rows is not NotImplemented:
                return rows
        return self._numpy.multinomial(n, pvals, size)

    @_delegated("Multivariate hypergeometric distribution.", colors="sequence of ints",
                nsample="int", method="{'marginals', 'count'}, optional")
    def multivariate_hypergeometric(self, colors, nsample, size: Size = None,
                                    method: str = "marginals"):
        return self._numpy.multivariate_hypergeometric(colors, nsample, size, method)

    @_delegated("Multivariate normal distribution.", mean="1-D array_like",
                cov="2-D array_like, symmetric positive-semidefinite",
                check_valid="{'warn', 'raise', 'ignore'}, optional", tol="float, optional",
                method="{'svd', 'eigh', 'cholesky'}, optional")
    def multivariate_normal(self, mean, cov, size: Size = None, check_valid: str = "warn",
                            tol: float = 1e-8, *, method: str = "svd"):
        return self._numpy.multivariate_normal(mean, cov, size, check_valid, tol, method=method)

    @_delegated("Negative binomial distribution.", n="float or array_like, > 0",
                p="float or array_like, in (0, 1]",
                fast="negative_binomial_int32(n, p) (p from 1e-7, mean n (1 - p) / p up to 1e8)")
    def negative_binomial(self, n, p, size: Size = None):
        values = self._counts(_NEGATIVE_BINOMIAL, n, p, size)
        return self._numpy.negative_binomial(n, p, size) if values is NotImplemented else values

    @_delegated("Noncentral chi-square distribution.", df="float or array_like, > 0",
                nonc="float or array_like, >= 0")
    def noncentral_chisquare(self, df, nonc, size: Size = None):
        return self._numpy.noncentral_chisquare(df, nonc, size)

    @_delegated("Noncentral F distribution.", dfnum="float or array_like, > 0",
                dfden="float or array_like, > 0", nonc="float or array_like, >= 0")
    def noncentral_f(self, dfnum, dfden, nonc, size: Size = None):
        return self._numpy.noncentral_f(dfnum, dfden, nonc, size)

    @_delegated("Pareto II (Lomax) distribution.",
                fast="pareto(a, 1) less 1 (near 0, absolute rather than relative precision)",
                a="float or array_like, > 0")
    def pareto(self, a, size: Size = None):
        # numpy's Pareto II is the classical Pareto of scale 1 less 1.
        values = self._transformed(_PARETO, a, 1.0, size, None, None)
        if values is NotImplemented:
            return self._numpy.pareto(a, size)
        if isinstance(values, float):
            return values - 1.0
        return np.subtract(values, 1.0, out=values)

    @_delegated("Poisson distribution.", fast="poisson_int32(lam) (lam up to 10^9)",
                lam="float or array_like, >= 0, optional")
    def poisson(self, lam=1.0, size: Size = None):
        values = self._counts(_POISSON, lam, 0.0, size)
        return self._numpy.poisson(lam, size) if values is NotImplemented else values

    @_delegated("Power distribution.", a="float or array_like, > 0")
    def power(self, a, size: Size = None):
        return self._numpy.power(a, size)

    @_delegated("Rayleigh distribution.", fast="rayleigh(scale)",
                scale="float or array_like, >= 0, optional")
    def rayleigh(self, scale=1.0, size: Size = None):
        values = self._transformed(_RAYLEIGH, scale, 1.0, size, None, None)
        return self._numpy.rayleigh(scale, size) if values is NotImplemented else values

    @_delegated("Standard Cauchy distribution.", fast="cauchy(0, 1)")
    def standard_cauchy(self, size: Size = None):
        return self._transformed(_CAUCHY, 0.0, 1.0, size, None, None)

    @_delegated("Standard exponential distribution.",
                fast="exponential(1) (by inversion, whichever method)",
                dtype="{float64, float32}, optional",
                method="{'zig', 'inv'}, optional", out="ndarray, optional")
    def standard_exponential(self, size: Size = None, dtype=np.float64, method: str = "zig",
                             out: Optional[np.ndarray] = None):
        if method not in ("zig", "inv"):
            return self._numpy.standard_exponential(size, dtype, method, out)
        return self._transformed(_EXPONENTIAL, 1.0, 1.0, size, dtype, out)

    @_delegated("Standard gamma distribution.", fast="gamma(shape, 1)",
                shape="float or array_like, >= 0",
                dtype="{float64, float32}, optional", out="ndarray, optional")
    def standard_gamma(self, shape, size: Size = None, dtype=np.float64,
                       out: Optional[np.ndarray] = None):
        values = self._transformed(_GAMMA, shape, 1.0, size, dtype, out)
        if values is NotImplemented:
            return self._numpy.standard_gamma(shape, size, dtype, out)
        return values

    @_delegated("Student's t distribution.", fast="student_t(df)",
                df="float or array_like, > 0")
    def standard_t(self, df, size: Size = None):
        values = self._transformed(_STUDENT_T, df, 1.0, size, None, None)
        return self._numpy.standard_t(df, size) if values is NotImplemented else values

    @_delegated("Triangular distribution.", left="float or array_like",
                mode="float or array_like, in [left, right]", right="float or array_like")
    def triangular(self, left, mode, right, size: Size = None):
        return self._numpy.triangular(left, mode, right, size)

    @_delegated("von Mises distribution.", mu="float or array_like",
                kappa="float or array_like, >= 0")
    def vonmises(self, mu, kappa, size: Size = None):
        return self._numpy.vonmises(mu, kappa, size)

    @_delegated("Wald (inverse Gaussian) distribution.", mean="float or array_like, > 0",
                scale="float or array_like, > 0")
    def wald(self, mean, scale, size: Size = None):
        return self._numpy.wald(mean, scale, size)

    @_delegated("Weibull distribution.", fast="weibull(a, 1)", a="float or array_like, >= 0")
    def weibull(self, a, size: Size = None):
        values = self._transformed(_WEIBULL, a, 1.0, size, None, None)
        return self._numpy.weibull(a, size) if values is NotImplemented else values

    @_delegated("Zipf distribution.", a="float or array_like, > 1")
    def zipf(self, a, size: Size = None):
        return self._numpy.zipf(a, size)

    # Streams.

    @property
    def bit_generator(self) -> BitGenerator:
        """The kestrel bit generator this generator draws from."""
        return self._bit_generator

    @property
    def kind(self) -> str:
        """The engine kind."""
        return self._engine.kind

    @property
    def variant(self) -> str:
        """The variant of kestrel that runs the engine."""
        return self._engine.variant

    @property
    def state(self) -> dict:
        """The bit generator's state (a dict; settable)."""
        return self._bit_generator.state

    @state.setter
    def state(self, value: dict) -> None:
        self._bit_generator.state = value

    def spawn(self, n_children: int) -> list:
        """Generators from ``bit_generator.seed_seq.spawn(n_children)``:
        numpy's independent children (new seeds, not positions of this
        stream; see split for those).

        Parameters
        ----------
        n_children : int

        Returns
        -------
        list of Generator
        """
        return [Generator(child) for child in self._bit_generator.spawn(n_children)]

    def split(self, count: int, length: int = 0) -> list:
        """count generators at positions of this stream that never overlap
        it or each other for ``length`` values each (kestrel_stream_spawn).

        Parameters
        ----------
        count : int
        length : int, optional
            Values each part keeps; 0: the longest equal parts (mt19937:
            child i starts (i + 1) x 2^128 values on).

        Returns
        -------
        list of Generator
        """
        cls = type(self._bit_generator)
        return [Generator(cls._from_engine(engine)) for engine in self._engine.split(count, length)]

    def random_raw(self, size: Size = None, out: Optional[np.ndarray] = None):
        """The engine's raw values: uint32, or uint64 for mcg59.

        Parameters
        ----------
        size : int or tuple of ints, optional
            Output shape; None: one value.
        out : ndarray, optional
            Of the raw dtype, contiguous and writable, filled in place.

        Returns
        -------
        int or ndarray
        """
        return self._engine.raw(size, out)

    def fill_normal(self, out: np.ndarray, loc: float = 0.0, scale: float = 1.0) -> None:
        """Fills out (float64 or float32, contiguous) with kestrel's normal
        values of mean loc and standard deviation scale > 0."""
        self._engine.fill_normal(out, loc, scale)

    def skip_ahead(self, count: int) -> None:
        """Moves the stream on by count values (kestrel_stream_skip_ahead)."""
        self._engine.skip_ahead(count)

    def jump(self, count: int = 1) -> None:
        """mt19937: moves the stream on by count x 2^128 values."""
        self._engine.jump(count)

    def leapfrog(self, offset: int, stride: int) -> None:
        """Congruential kinds: hands out values offset, offset + stride, ...
        of the stream (kestrel_stream_leapfrog)."""
        self._engine.leapfrog(offset, stride)

    def copy(self) -> "Generator":
        """A generator in the same state, with its own stream."""
        cls = type(self._bit_generator)
        return Generator(cls._from_engine(self._engine.copy(), self._bit_generator.seed_seq))

    __copy__ = copy

    def __deepcopy__(self, memo) -> "Generator":
        return self.copy()

    def __reduce__(self):
        return Generator, (self._bit_generator,)

    def __repr__(self) -> str:
        return f"Generator({type(self._bit_generator).__name__}, variant={self.variant!r})"


def _broadcast_shape(size, *parameters) -> Tuple[int, ...]:
    shape = np.broadcast_shapes(*(p.shape for p in parameters))
    if size is None:
        return shape
    size = (size,) if np.ndim(size) == 0 else tuple(size)
    if np.broadcast_shapes(size, shape) != size:
        raise ValueError(f"shape mismatch: parameters of shape {shape} cannot be broadcast "
                         f"to size {size}")
    return size


def default_rng(seed=None, kind: str = "mt19937", variant: str = "auto") -> Generator:
    """A kestrel Generator, as numpy.random.default_rng makes numpy's.

    Parameters
    ----------
    seed : None, int, sequence of ints, SeedSequence, kestrel bit generator or Generator
        A Generator is returned as it is.
    kind, variant : str, optional
        As for Generator.

    Returns
    -------
    Generator
    """
    if isinstance(seed, Generator):
        return seed
    return Generator(seed, kind, variant)
