# SPDX-License-Identifier: Apache-2.0
"""The kestrel package against numpy's RandomState, a pure-Python recurrence
and the library's C stream interface (called through ctypes)."""
import copy
import ctypes
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import kestrel

VARIANTS = [v for v in kestrel.variants if v != "auto" and kestrel.variant_supported(v)]
SEEDS = [0, 1, 5489, 2**31 - 1, 2**32 - 1]


@pytest.fixture(scope="module")
def c_library():
    """The library the package carries, with the stream functions declared."""
    package = os.path.dirname(kestrel._kestrel.__file__)
    name = next(n for n in os.listdir(package) if n.startswith("libkestrel.so"))
    library = ctypes.CDLL(os.path.join(package, name))
    library.kestrel_stream_new.restype = ctypes.c_void_p
    library.kestrel_stream_new.argtypes = [ctypes.c_int, ctypes.c_uint64, ctypes.c_int]
    library.kestrel_stream_delete.argtypes = [ctypes.c_void_p]
    library.kestrel_status_message.restype = ctypes.c_char_p
    library.kestrel_variant_name.restype = ctypes.c_char_p
    for name, ctype in [("normal_double", ctypes.c_double), ("normal_float", ctypes.c_float),
                        ("uniform_double", ctypes.c_double), ("uniform_float", ctypes.c_float),
                        ("uniform_int", ctypes.c_int32)]:
        function = getattr(library, "kestrel_stream_fill_" + name)
        function.argtypes = [ctypes.c_void_p, ctype, ctype, ctypes.c_size_t, ctypes.c_void_p]
    return library


def c_fill(library, variant, function, a, b, n, dtype):
    """n values of kestrel_stream_fill_<function>(a, b) from mt19937 seeded 5489."""
    number = kestrel.variants.index(variant)  # the variants' order is their numbering
    stream = library.kestrel_stream_new(kestrel.kinds.index("mt19937"), 5489, number)
    assert stream
    out = np.empty(n, dtype=dtype)
    try:
        assert getattr(library, "kestrel_stream_fill_" + function)(
            stream, a, b, n, out.ctypes.data) == 0
    finally:
        library.kestrel_stream_delete(stream)
    return out


def test_kind_and_variant_numbering_follows_the_library(c_library):
    for number, name in enumerate(kestrel.variants):
        assert c_library.kestrel_variant_name(number).decode() == name
    c_library.kestrel_stream_kind.argtypes = [ctypes.c_void_p]
    for number, name in enumerate(kestrel.kinds):
        stream = c_library.kestrel_stream_new(number, 1, 0)
        assert c_library.kestrel_stream_kind(stream) == number
        assert kestrel.Generator.from_raw_seed(name, 1).kind == name
        c_library.kestrel_stream_delete(stream)


@pytest.mark.parametrize("variant", VARIANTS)
@pytest.mark.parametrize("seed", SEEDS)
def test_mt19937_raw_values_are_numpys_randomstate(seed, variant):
    g = kestrel.Generator.from_raw_seed("mt19937", seed, variant=variant)
    expected = np.random.RandomState([seed]).randint(0, 2**32, 2000, dtype=np.uint32)
    first = g.random_raw(size=700)  # across the first regeneration of the state
    assert first.dtype == np.uint32
    np.testing.assert_array_equal(np.concatenate([first, g.random_raw(size=1300)]), expected)


@pytest.mark.parametrize("variant", VARIANTS)
@pytest.mark.parametrize("seed", SEEDS)
def test_rand0_is_the_recurrence(seed, variant):
    modulus = 2**31 - 1
    x = seed % modulus or 1
    expected = []
    for _ in range(1000):
        x = 16807 * x % modulus
        expected.append(x)
    g = kestrel.Generator.from_raw_seed("rand0", seed, variant=variant)
    np.testing.assert_array_equal(g.random_raw(size=1000), expected)


@pytest.mark.parametrize("variant", VARIANTS)
@pytest.mark.parametrize("function, a, b, dtype, draw", [
    ("normal_double", 0.0, 1.0, np.float64, lambda g, size: g.normal(0.0, 1.0, size=size)),
    ("normal_double", -3.5, 0.25, np.float64, lambda g, size: g.normal(-3.5, 0.25, size)),
    ("normal_double", 0.0, 1.0, np.float64, lambda g, size: g.standard_normal(size)),
    ("normal_float", 0.0, 1.0, np.float32,
     lambda g, size: g.standard_normal(size, dtype=np.float32)),
])
def test_values_are_the_c_interfaces(c_library, variant, function, a, b, dtype, draw):
    n = 5000
    expected = c_fill(c_library, variant, function, a, b, n, dtype)
    g = kestrel.Generator.from_raw_seed("mt19937", 5489, variant=variant)
    # In three calls, a scalar among them: one sequence.
    head = draw(g, (3, 11))
    scalar = draw(g, None)
    tail = draw(g, n - 34)
    assert head.dtype == dtype and tail.dtype == dtype and head.shape == (3, 11)
    values = np.concatenate([head.ravel(), np.array([scalar], dtype=dtype), tail])
    np.testing.assert_array_equal(values, expected)


def test_fill_normal_and_out_fill_in_place(c_library):
    expected = c_fill(c_library, "auto", "normal_double", 1.0, 2.0, 600, np.float64)
    g = kestrel.Generator.from_raw_seed("mt19937", 5489)
    out = np.zeros((20, 30), order="F")
    assert g.fill_normal(out, 1.0, 2.0) is None
    np.testing.assert_array_equal(out.ravel(order="K"), expected)
    expected = c_fill(c_library, "auto", "normal_double", 0.0, 1.0, 600, np.float64)
    g = kestrel.Generator.from_raw_seed("mt19937", 5489)
    out = np.zeros(600)
    assert g.standard_normal(out=out) is out
    np.testing.assert_array_equal(out, expected)
    g = kestrel.Generator.from_raw_seed("mt19937", 5489)
    assert g.standard_normal(size=1).dtype == np.float64


@pytest.mark.parametrize("size, shape", [(5, (5,)), ((2, 3), (2, 3)), ([4], (4,)), ((), ()),
                                         (0, (0,)), (np.int64(3), (3,))])
def test_size_gives_the_shape(size, shape):
    g = kestrel.Generator.from_raw_seed("mt19937", 1)
    for draw in (g.normal, g.uniform, g.random, g.random_raw):
        assert draw(size=size).shape == shape
    assert g.integers(0, 6, size=size).shape == shape


def test_scalars_and_dtypes():
    g = kestrel.Generator.from_raw_seed("mcg59", 2**40 + 1)
    assert isinstance(g.normal(), float) and isinstance(g.random(), float)
    assert isinstance(g.integers(10), np.int64) and 0 <= g.integers(10) < 10
    assert g.random_raw(size=2).dtype == np.uint64
    assert g.random(size=3, dtype="f4").dtype == np.float32
    assert g.standard_normal(size=3, dtype=np.dtype("float64")).dtype == np.float64
    values = g.integers(5, 7, size=1000, endpoint=True)
    assert set(values.tolist()) == {5, 6, 7}


def test_skip_ahead_copy_and_leapfrog():
    reference = kestrel.Generator.from_raw_seed("mcg31m1", 77).random_raw(size=100)
    g = kestrel.Generator.from_raw_seed("mcg31m1", 77)
    g.skip_ahead(10)
    h = g.copy()
    np.testing.assert_array_equal(g.random_raw(size=20), reference[10:30])
    np.testing.assert_array_equal(h.random_raw(size=20), reference[10:30])
    np.testing.assert_array_equal(copy.deepcopy(h).random_raw(size=5), reference[30:35])
    g = kestrel.Generator.from_raw_seed("mcg31m1", 77)
    g.leapfrog(3, 8)
    np.testing.assert_array_equal(g.random_raw(size=12), reference[3::8][:12])
    g = kestrel.Generator.from_raw_seed("mt19937", 5489)
    g.skip_ahead(1000)
    np.testing.assert_array_equal(
        g.random_raw(size=3),
        np.random.RandomState([5489]).randint(0, 2**32, 1003, dtype=np.uint32)[1000:])


def status_message(library, name):
    codes = {"BAD_ARGUMENT": -2, "BAD_STRIDE": -3, "BAD_PARAMETERS": -10, "UNSUPPORTED": -14}
    return library.kestrel_status_message(codes[name]).decode()


# (call on a generator, exception, the message: the library's status name
# where the library refuses, otherwise the text)
BAD_CALLS = [
    (lambda g, out: g.fill_normal(out, 0.0, 0.0), ValueError,
     "scale must be finite and > 0, got 0.0"),
    (lambda g, out: g.fill_normal(out, 0.0, -1.0), ValueError,
     "scale must be finite and > 0, got -1.0"),
    (lambda g, out: g.fill_normal(out, math.nan, 1.0), ValueError, "loc must be finite, got nan"),
    (lambda g, out: g.fill_normal(out, 0.0, math.inf), ValueError,
     "scale must be finite and > 0, got inf"),
    (lambda g, out: g.fill_normal(out, 0.0, math.nan), ValueError,
     "scale must be finite and > 0, got nan"),
    (lambda g, out: g.normal(0.0, -1.0, size=3), ValueError,
     "scale must be non-negative, got -1.0"),
    (lambda g, out: g.normal(0.0, math.nan), ValueError, "scale must be non-negative, got nan"),
    (lambda g, out: g.normal([0.0], [1.0, -1.0]), ValueError, None),
    (lambda g, out: g.normal([0.0, 1.0], 1.0, size=3), ValueError, None),
    (lambda g, out: g.uniform(0.0, math.inf, size=3), OverflowError, None),
    (lambda g, out: g.uniform(-1e308, 1e308), OverflowError, None),
    (lambda g, out: g.uniform(2.0, 1.0, size=3), ValueError, "high - low < 0"),
    (lambda g, out: g.uniform([0.0, 2.0], 1.0), ValueError, None),
    (lambda g, out: g.integers(0, 2**31 + 1, dtype=np.int32), ValueError,
     "high is out of bounds for int32"),
    (lambda g, out: g.integers(-1, 5, dtype=np.uint64), ValueError,
     "low is out of bounds for uint64"),
    (lambda g, out: g.integers(0, 2**64 + 1, dtype=np.uint64), ValueError, None),
    (lambda g, out: g.integers(5, 4, endpoint=True), ValueError, "low > high"),
    (lambda g, out: g.uniform([0.0], [math.inf]), OverflowError, None),
    (lambda g, out: g.random(dtype=np.float32, out=out), TypeError, None),
    (lambda g, out: g.standard_normal(dtype=np.int32), TypeError, None),
    (lambda g, out: g.random_raw(out=out), TypeError, None),
    (lambda g, out: g.fill_normal(out.astype(np.int32)), TypeError, None),
    (lambda g, out: g.fill_normal(list(out)), TypeError, None),
    (lambda g, out: g.standard_normal(out=out[::2]), ValueError, None),
    (lambda g, out: g.random(size=3, out=out), ValueError, None),
    (lambda g, out: g.standard_normal(size=-1), ValueError, None),
    (lambda g, out: g.random(size="3"), TypeError, None),
    (lambda g, out: g.integers(5, 5, size=3), ValueError, "low >= high"),
    (lambda g, out: g.integers(0, 6, dtype=np.float64), TypeError, None),
    (lambda g, out: g.leapfrog(0, 2), ValueError, "UNSUPPORTED"),
    (lambda g, out: g.skip_ahead(-1), ValueError, None),
]


@pytest.mark.parametrize("call, exception, status", BAD_CALLS)
def test_bad_arguments_raise_and_write_nothing(c_library, call, exception, status):
    g = kestrel.Generator.from_raw_seed("mt19937", 5489)
    before = g.copy()
    out = np.full(8, 123.25)
    with pytest.raises(exception) as raised:
        call(g, out)
    if status in ("BAD_ARGUMENT", "UNSUPPORTED"):
        assert str(raised.value) == status_message(c_library, status)
    elif status is not None:
        assert str(raised.value) == status
    np.testing.assert_array_equal(out, np.full(8, 123.25))
    assert g.random_raw() == before.random_raw()  # the generator did not move


def test_read_only_out_is_refused():
    out = np.zeros(4)
    out.flags.writeable = False
    with pytest.raises(ValueError):
        kestrel.Generator(seed=1).fill_normal(out)


@pytest.mark.parametrize("kind, seed, exception", [
    ("rand0", [1, 2], ValueError),  # lane seeds: a stream that depends on the variant
    ("mcg59", [3], ValueError),
    ("rand0", 2**32, ValueError),
    ("mt19937", -1, ValueError),
    ("mt19937", "5489", TypeError),
    ("philox", 1, ValueError),
])
def test_bad_raw_seeds_raise(kind, seed, exception):
    with pytest.raises(exception):
        kestrel.Generator.from_raw_seed(kind, seed)


@pytest.mark.parametrize("arguments, exception", [
    ({"kind": "mt1993"}, ValueError),
    ({"variant": "avx"}, ValueError),
    ({"seed": -1}, ValueError),
    ({"seed": 1.5}, TypeError),
    ({"seed": "mt19937"}, TypeError),
])
def test_bad_constructions_raise(arguments, exception):
    with pytest.raises(exception):
        kestrel.Generator(**arguments)


def test_seed_lists_are_keys():
    key = [0x123, 0x234, 0x345, 0x456]
    np.testing.assert_array_equal(
        kestrel.Generator.from_raw_seed("mt19937", key).random_raw(size=5),
        [1067595299, 955945823, 477289528, 4107218783, 4228976476])


def in_subprocess(code, **environment):
    return subprocess.run([sys.executable, "-c", code], env={**os.environ, **environment},
                          capture_output=True, text=True)


@pytest.mark.parametrize("variant", VARIANTS)
def test_kestrel_variant_chooses_auto(variant):
    result = in_subprocess("import kestrel; print(kestrel.variant(), kestrel.Generator().variant)",
                           KESTREL_VARIANT=variant)
    assert result.stdout.split() == [variant, variant], result.stderr


def test_unknown_kestrel_variant_is_refused():
    result = in_subprocess("import kestrel; kestrel.Generator()", KESTREL_VARIANT="avx9")
    assert result.returncode != 0 and "ValueError" in result.stderr


def test_auto_is_the_widest_supported():
    assert kestrel.variant() == (os.environ.get("KESTREL_VARIANT") or VARIANTS[-1])


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_pickle_and_state_continue_the_sequence_in_every_variant(kind):
    import pickle
    for source_variant in VARIANTS:
        g = kestrel.Generator.from_raw_seed(kind, 2026, variant=source_variant)
        g.random_raw(size=777)
        for target_variant in VARIANTS:
            h = pickle.loads(pickle.dumps(g))
            k = kestrel.Generator.from_raw_seed(kind, 1, variant=target_variant)
            k.state = g.state
            expected = g.copy().random_raw(size=1500)
            np.testing.assert_array_equal(h.random_raw(size=1500), expected)
            np.testing.assert_array_equal(k.random_raw(size=1500), expected)


def test_damaged_states_raise_and_change_nothing():
    g = kestrel.Generator.from_raw_seed("rand", 5)
    before = g.copy()
    good = g.state
    damaged = [
        {**good, "bit_generator": "RAND0"},
        {**good, "state": {**good["state"], "next": 0}},
        {**good, "state": {**good["state"], "next": -1}},
        {**good, "state": {"next": 1}},
        kestrel.Generator.from_raw_seed("rand0", 5).state,
        "not a state",
    ]
    for state in damaged:
        with pytest.raises(ValueError):
            g.state = state
    saved = bytearray(g.bit_generator._engine.saved)
    saved[0] ^= 1
    with pytest.raises(ValueError):
        g.bit_generator._engine.saved = bytes(saved)
    np.testing.assert_array_equal(g.random_raw(size=10), before.random_raw(size=10))


def test_spawned_generators_start_at_their_parts():
    parent = kestrel.Generator.from_raw_seed("mcg59", 99)
    reference = parent.copy().random_raw(size=4000)
    children = parent.split(3, length=1000)
    assert [c.random_raw() for c in children] == [reference[1000], reference[2000], reference[3000]]
    with pytest.raises(ValueError):
        kestrel.Generator.from_raw_seed("rand", 1).split(7, length=300_000_000)
    twister = kestrel.Generator.from_raw_seed("mt19937", 1)
    jumped = twister.copy()
    jumped.jump(2)
    np.testing.assert_array_equal(twister.split(2)[1].random_raw(size=50),
                                  jumped.random_raw(size=50))
