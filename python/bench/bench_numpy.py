# SPDX-License-Identifier: Apache-2.0
"""Times kestrel's Generator beside numpy's generators in the same run, and the
same fills called through ctypes on the library the package carries (the
other way the binding could have been written).

    env -u OPENBLAS_CORETYPE /usr/bin/python3 python/bench/bench_numpy.py

Each figure is the best of several repetitions: seconds per call, and values
per second for the large sizes.
"""
import ctypes
import os
import sys
import timeit

import numpy as np

import kestrel

SIZES = (1, 1000, 10**7)


def best(call, n):
    """Seconds per call, the best of 5 repetitions of about 0.2 s."""
    timer = timeit.Timer(call)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=number)) / number


def ctypes_fills():
    """The library beside the extension, through ctypes."""
    package = os.path.dirname(kestrel.__file__)
    library = ctypes.CDLL(os.path.join(package, next(
        name for name in os.listdir(package) if name.startswith("libkestrel.so"))))
    library.kestrel_stream_new.restype = ctypes.c_void_p
    library.kestrel_stream_new.argtypes = [ctypes.c_int, ctypes.c_uint64, ctypes.c_int]
    fill = library.kestrel_stream_fill_normal_double
    fill.restype = ctypes.c_int
    fill.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_size_t,
                     ctypes.c_void_p]
    stream = library.kestrel_stream_new(4, 5489, 0)  # mt19937, AUTO

    def normal(n):
        out = np.empty(n)
        status = fill(stream, 0.0, 1.0, n, out.ctypes.data)
        if status != 0:
            raise ValueError(status)
        return out
    return normal


def main():
    g = kestrel.Generator("mt19937", seed=5489)
    rng = np.random.default_rng(5489)
    legacy = np.random.RandomState(5489)
    ctypes_normal = ctypes_fills()
    # Arrays that exist already: the fills without the fresh pages' faults.
    buffers = {n: np.zeros(n) for n in SIZES}
    print(f"kestrel {kestrel.__version__}, variant {g.variant}; numpy {np.__version__}; "
          f"Python {sys.version.split()[0]}")
    rows = [
        ("kestrel Generator.normal", lambda n: g.normal(0.0, 1.0, size=n)),
        ("kestrel through ctypes", ctypes_normal),
        ("numpy default_rng().standard_normal", lambda n: rng.standard_normal(n)),
        ("numpy RandomState.standard_normal", lambda n: legacy.standard_normal(n)),
        ("kestrel Generator.fill_normal(out)", lambda n: g.fill_normal(buffers[n])),
        ("numpy default_rng().standard_normal(out=)",
         lambda n: rng.standard_normal(out=buffers[n])),
        ("kestrel Generator.random", lambda n: g.random(size=n)),
        ("numpy default_rng().random", lambda n: rng.random(n)),
    ]
    times = {}
    print(f"{'':44s}" + "".join(f"{'n = ' + str(n):>16s}" for n in SIZES) + "   values/s at 10^7")
    for label, call in rows:
        times[label] = [best(lambda: call(n), n) for n in SIZES]
        cells = "".join(f"{t * 1e6:13.3f} us" for t in times[label])
        print(f"{label:44s}{cells}   {SIZES[-1] / times[label][-1]:.3g}")
    large = {label: t[-1] for label, t in times.items()}
    print()
    print("at n = 10^7, kestrel's speed-up:")
    for ours, theirs in [("kestrel Generator.normal", "numpy default_rng().standard_normal"),
                         ("kestrel Generator.normal", "numpy RandomState.standard_normal"),
                         ("kestrel Generator.fill_normal(out)",
                          "numpy default_rng().standard_normal(out=)"),
                         ("kestrel Generator.random", "numpy default_rng().random")]:
        print(f"  {ours} over {theirs}: {large[theirs] / large[ours]:.2f}x")


if __name__ == "__main__":
    main()
