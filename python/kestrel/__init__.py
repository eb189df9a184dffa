# SPDX-License-Identifier: Apache-2.0
"""kestrel: pseudo-random numbers for numpy from kestrel's engines.

    import kestrel, numpy as np
    g = kestrel.Generator("mt19937", seed=5489)   # variant="auto"
    z = g.normal(0.0, 1.0, size=10**7)            # float64 array
    u = g.uniform(size=(1000, 3), dtype=np.float32)
    w = g.integers(0, 6, size=100)                # int32 array
    g.fill_normal(out)                            # in place

Engines (kestrel.kinds): rand0, rand, mcg31m1, mcg59, mt19937.  Variants
(kestrel.variants): "auto" picks the widest this processor runs unless the
environment variable KESTREL_VARIANT names one; kestrel.variant() says which.
Bad arguments raise ValueError or TypeError, with the library's reason, before
any value is written.
"""
from ._kestrel import Generator, kinds, library_version, variant, variant_supported, variants

__version__ = library_version()
__all__ = ["Generator", "kinds", "variants", "variant", "variant_supported", "library_version"]
