# SPDX-License-Identifier: Apache-2.0
"""dask.array arrays of kestrel's distributions, from one seed, whose values
depend neither on the chunking nor on the scheduler or the number of workers.

    import kestrel.dask
    z = kestrel.dask.standard_normal((10**5, 10**4), chunks=(10**4, 10**4), seed=42)

The array's elements, in C order, are cut into blocks of BLOCK consecutive
values; block b is drawn by ``kestrel.Generator(children[b], kind=kind)``
where children = ``numpy.random.SeedSequence(seed).spawn(b + 1)``: element k
is value k mod BLOCK of ``method(*parameters, size=BLOCK)`` of block k //
BLOCK's generator.  A chunk draws the blocks it touches from their starts,
so chunks that cut rows short (chunks along the last axis) draw up to a
block more than they keep for each row of blocks they touch.

Every method of kestrel.Generator that draws values one after another
(its distributions with scalar parameters, integers, random, ...) is
offered by name: ``kestrel.dask.gamma(2.0, size=..., chunks=..., seed=...)``.
"""
import itertools
from typing import Callable

import dask.array as da
import numpy as np
from dask.base import tokenize

from ._bit_generator import bit_generator_class
from ._generator import Generator

BLOCK = 2**20

# Methods whose value k is the k-th of one sequence of draws.
METHODS = ("random", "standard_normal", "normal", "uniform", "integers", "beta", "binomial",
           "chisquare", "exponential", "f", "gamma", "geometric", "gumbel", "hypergeometric",
           "laplace", "logistic", "lognormal", "logseries", "negative_binomial",
           "noncentral_chisquare", "noncentral_f", "pareto", "poisson", "power", "rayleigh",
           "standard_cauchy", "standard_exponential", "standard_gamma", "standard_t",
           "triangular", "vonmises", "wald", "weibull", "zipf")


def _block_values(recipe, block, count):
    """The first count values of block `block` of the array `recipe` describes
    (kind, variant, seed sequence, method and its parameters)."""
    kind, variant, entropy, spawn_key, pool_size, method, arguments, options = recipe
    child = np.random.SeedSequence(entropy, spawn_key=spawn_key + (block,), pool_size=pool_size)
    generator = Generator(bit_generator_class(kind)(child, variant=variant))
    return getattr(generator, method)(*arguments, size=count, **options)


def _chunk(recipe, shape, location, dtype):
    """The chunk of the array at location ((start, stop) per axis)."""
    grids = np.ix_(*(np.arange(start, stop, dtype=np.int64) for start, stop in location))
    flat = np.ravel_multi_index(grids, shape).ravel()  # increasing: C order
    out = np.empty(flat.size, dtype=dtype)
    if flat.size == 0:
        return out.reshape([stop - start for start, stop in location])
    blocks = flat // BLOCK
    edges = np.flatnonzero(np.diff(blocks)) + 1
    for piece in np.split(np.arange(flat.size), edges):
        block = int(blocks[piece[0]])
        offsets = flat[piece] - block * BLOCK
        out[piece] = _block_values(recipe, block, int(offsets[-1]) + 1)[offsets]
    return out.reshape([stop - start for start, stop in location])


def array(method, *arguments, size, chunks="auto", seed=None, kind="mt19937",
          variant="auto", **options):
    """A dask array of kestrel.Generator's `method` with scalar parameters.

    Parameters
    ----------
    method : str
        One of METHODS.
    *arguments, **options
        The method's parameters (scalars) but size.
    size : int or tuple of ints
        The array's shape.
    chunks : int, tuple, "auto", optional
        dask's chunks; the values do not depend on them.
    seed : None, int, sequence of ints or numpy.random.SeedSequence
        Entropy; None draws fresh entropy (the array is then another each
        time it is built, but the same however it is computed).
    kind, variant : str, optional
        As for kestrel.Generator.

    Returns
    -------
    dask.array.Array
    """
    if method not in METHODS:
        raise ValueError(f"{method!r} is not one of kestrel.dask.METHODS")
    shape = (size,) if np.ndim(size) == 0 else tuple(int(n) for n in size)
    seed_seq = seed if isinstance(seed, np.random.SeedSequence) else np.random.SeedSequence(seed)
    recipe = (kind, variant, seed_seq.entropy, tuple(seed_seq.spawn_key), seed_seq.pool_size,
            method, tuple(arguments), dict(options))
    bit_generator_class(kind)  # an unknown kind fails here, not in the workers
    dtype = np.asarray(_block_values(recipe, 0, 1)).dtype
    chunks = da.core.normalize_chunks(chunks, shape, dtype=dtype)
    name = f"kestrel-{method}-" + tokenize(recipe, shape, chunks)
    starts = [np.cumsum((0,) + c[:-1]) for c in chunks]
    graph = {}
    for index in itertools.product(*(range(len(c)) for c in chunks)):
        location = tuple((int(starts[axis][i]), int(starts[axis][i] + chunks[axis][i]))
                         for axis, i in enumerate(index))
        graph[(name,) + index] = (_chunk, recipe, shape, location, dtype)
    return da.Array(graph, name, chunks, dtype)


def _method(name: str) -> Callable[..., da.Array]:
    def make(*arguments, size, chunks="auto", seed=None, kind="mt19937", variant="auto",
             **options):
        return array(name, *arguments, size=size, chunks=chunks, seed=seed, kind=kind,
                     variant=variant, **options)
    make.__name__ = make.__qualname__ = name
    make.__doc__ = (f"A dask array of kestrel.Generator.{name} values (scalar parameters); "
                    f"see kestrel.dask.array.")
    return make


_METHODS = {name: _method(name) for name in METHODS}


def __getattr__(name: str) -> Callable[..., da.Array]:
    """kestrel.dask.<method>: the function of a method of METHODS."""
    try:
        return _METHODS[name]
    except KeyError:
        raise AttributeError(f"module 'kestrel.dask' has no attribute {name!r}") from None


def __dir__():
    return sorted(list(globals()) + list(METHODS))


__all__ = ["array", "BLOCK", "METHODS", *METHODS]
