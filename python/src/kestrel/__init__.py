# SPDX-License-Identifier: Apache-2.0
"""kestrel: numpy bit generators and a numpy-style Generator over kestrel's
vectorised engines.

    import kestrel, numpy as np
    rng = kestrel.default_rng(42)              # numpy's Generator interface
    z = rng.standard_normal((1000, 3))         # kestrel's vectorised fills
    rng.shuffle(z)                             # numpy's algorithms, same stream
    bg = kestrel.MT19937(42)                   # a numpy bit generator
    np.random.Generator(bg).random(5)          # == numpy's over its MT19937(42)

Engines (kestrel.kinds): rand0, rand, mcg31m1, mcg59, mt19937,
philox4x32_10, as the bit generators RAND0, RAND, MCG31M1, MCG59, MT19937,
PHILOX4X32_10.  Variants (kestrel.variants):
"auto" picks the widest this processor runs unless the environment variable
KESTREL_VARIANT names one; kestrel.variant() says which.  kestrel.dask makes
dask arrays.

Fills of 2^21 values or more whose values each take a fixed number of raw
values (random, uniform, standard_normal, normal and the one-transformation
distributions) run on up to kestrel.fill_threads() threads, with exactly
the values of one fill; kestrel.set_fill_threads(n) or the environment
variable KESTREL_THREADS sets the count (default: the processors this
process may run on, at most 8).
"""
import os as _os

from . import _kestrel
from ._bit_generator import (MCG31M1, MCG59, MT19937, PHILOX4X32_10, RAND, RAND0, BitGenerator,
                             bit_generator_class)
from ._generator import Generator, default_rng
from ._kestrel import (fill_threads, kinds, library_version, set_fill_threads, variant,
                       variant_supported, variants)

# A forked child has only the forking thread: a lock another thread held
# would never be released there.
_os.register_at_fork(after_in_child=_kestrel.reset_locks_after_fork)



def _default_fill_threads():
    named = _os.environ.get("KESTREL_THREADS")
    if named is not None:
        if not named.strip().isdigit() or int(named) < 1:
            raise ValueError(f"KESTREL_THREADS must be a whole number >= 1, got {named!r}")
        return int(named)
    try:
        processors = len(_os.sched_getaffinity(0))
    except AttributeError:  # no affinity masks on this system
        processors = _os.cpu_count() or 1
    return max(1, min(8, processors))


set_fill_threads(_default_fill_threads())

__version__ = library_version()
__all__ = ["Generator", "default_rng", "BitGenerator", "bit_generator_class", "kinds",
           "variants", "variant", "variant_supported", "library_version", "fill_threads",
           "set_fill_threads",
           "MT19937", "MCG59", "MCG31M1", "RAND", "RAND0", "PHILOX4X32_10"]


def __getattr__(name):
    if name == "dask":
        from . import dask
        return dask
    raise AttributeError(f"module 'kestrel' has no attribute {name!r}")
