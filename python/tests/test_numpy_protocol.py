# SPDX-License-Identifier: Apache-2.0
"""kestrel's bit generators under numpy's own Generator, with numpy's
MT19937 and SeedSequence as the oracle."""
import ctypes
import inspect
import pickle
import threading

import numpy as np
import pytest

import kestrel

SEEDS = [0, 42, 2**100 + 7, [1, 2, 3], [], np.array([2**40, 5]),
         np.random.SeedSequence(99, spawn_key=(4,)), np.random.SeedSequence(3, pool_size=8)]

# (method, arguments): every public method of numpy's Generator.
CALLS = [
    ("random", (7,)), ("random", ((3, 4),), {"dtype": np.float32}),
    ("standard_normal", (9,)), ("standard_normal", (5,), {"dtype": np.float32}),
    ("normal", (np.zeros(3), [1.0, 2.0, 3.0])), ("uniform", (-1.0, 1.0, 10)),
    ("integers", (0, 10, 20)), ("integers", (0, 2**40, 5)), ("integers", (-5, 5, 8, np.int8)),
    ("integers", (0, 2**64 - 1, 4, np.uint64), {"endpoint": True}),
    ("bytes", (13,)), ("choice", (10, 3), {"replace": False}), ("choice", ([1, 5, 9], 6)),
    ("permutation", (12,)), ("shuffle", (np.arange(20).reshape(5, 4),), {"axis": 1}),
    ("permuted", (np.arange(12).reshape(3, 4),), {"axis": 1}),
    ("beta", (2.0, 3.0, 4)), ("binomial", (10, 0.3, 5)), ("chisquare", (3.0, 4)),
    ("dirichlet", ([1.0, 2.0, 3.0], 2)), ("exponential", (2.0, 6)), ("f", (3.0, 5.0, 4)),
    ("gamma", (0.5, 2.0, 6)), ("geometric", (0.2, 5)), ("gumbel", (0.0, 1.0, 4)),
    ("hypergeometric", (10, 5, 7, 4)), ("laplace", (0.0, 2.0, 4)), ("logistic", (1.0, 1.0, 4)),
    ("lognormal", (0.0, 1.0, 4)), ("logseries", (0.7, 5)),
    ("multinomial", (20, [0.2, 0.3, 0.5], 3)),
    ("multivariate_hypergeometric", ([5, 10, 3], 6, 2)),
    ("multivariate_normal", ([0.0, 1.0], [[1.0, 0.5], [0.5, 2.0]], 3)),
    ("negative_binomial", (5, 0.4, 5)), ("noncentral_chisquare", (3.0, 1.5, 4)),
    ("noncentral_f", (3.0, 5.0, 1.0, 4)), ("pareto", (3.0, 4)), ("poisson", (4.5, 6)),
    ("poisson", (1e4, 3)), ("power", (2.0, 4)), ("rayleigh", (1.5, 4)),
    ("standard_cauchy", (4,)), ("standard_exponential", (5,)),
    ("standard_exponential", (5,), {"method": "inv", "dtype": np.float32}),
    ("standard_gamma", (2.5, 5)), ("standard_t", (4.0, 5)), ("triangular", (0.0, 1.0, 3.0, 4)),
    ("vonmises", (0.5, 2.0, 4)), ("wald", (1.0, 2.0, 4)), ("weibull", (1.5, 4)),
    ("zipf", (2.0, 5)),
]


def call(generator, entry):
    """The values of a CALLS entry; shuffle's is the array it shuffles."""
    name, arguments, *options = entry
    if name == "shuffle":
        arguments = [a.copy() for a in arguments]
    result = getattr(generator, name)(*arguments, **(options[0] if options else {}))
    return arguments[0] if name == "shuffle" else result


def untemper(y):
    """The mt19937 state word that the output tempering maps to y."""
    y ^= y >> 18
    y ^= (y << 15) & 0xEFC60000
    x = y
    for _ in range(5):
        x = y ^ ((x << 7) & 0x9D2C5680)
    y = x & 0xFFFFFFFF
    x = y
    for _ in range(3):
        x = y ^ (x >> 11)
    return x


def test_every_method_of_numpys_generator_is_covered():
    public = {n for n in dir(np.random.Generator) if not n.startswith("_")} - {"bit_generator"}
    assert public == {entry[0] for entry in CALLS}


@pytest.mark.parametrize("seed", SEEDS, ids=repr)
def test_numpys_generator_gives_numpys_mt19937_values(seed):
    ours = np.random.Generator(kestrel.MT19937(seed))
    theirs = np.random.Generator(np.random.MT19937(seed))
    # One after another on one generator: the buffer carries over between methods.
    for entry in CALLS + CALLS[::-1]:
        np.testing.assert_array_equal(call(ours, entry), call(theirs, entry), err_msg=repr(entry))
    np.testing.assert_array_equal(ours.random(100_000), theirs.random(100_000))


@pytest.mark.parametrize("seed", SEEDS, ids=repr)
def test_seeding_is_numpys(seed):
    expected = np.random.MT19937(seed).random_raw(3000)
    np.testing.assert_array_equal(kestrel.MT19937(seed).random_raw(3000), expected)
    np.testing.assert_array_equal(kestrel.Generator(seed).random_raw(3000), expected)
    # kestrel's random and uniform are numpy's over MT19937, in any mix of sizes.
    ours, theirs = kestrel.default_rng(seed), np.random.Generator(np.random.MT19937(seed))
    for size in [None, 1, 5000, None, (2, 3)]:
        np.testing.assert_array_equal(ours.random(size), theirs.random(size))
        np.testing.assert_array_equal(ours.uniform(-2.0, 3.0, size),
                                      theirs.uniform(-2.0, 3.0, size))


def test_planted_refill_fault_is_caught():
    faulty = kestrel.MT19937(5)
    faulty._engine._plant_refill_fault()
    ours, theirs = np.random.Generator(faulty), np.random.Generator(np.random.MT19937(5))
    assert not np.array_equal(ours.random(10), theirs.random(10))


# Draws whose fast path is the library's fill: (method, arguments, options).
FAST_CALLS = [
    ("random", (), {}), ("uniform", (1.0, 2.0), {}), ("uniform", (-3.0, 5.0), {}),
    ("integers", (0, 1000), {}), ("integers", (-7, 7), {"endpoint": True}),
    ("integers", (1000,), {"dtype": np.int32}), ("integers", (3, 4), {}),
    ("integers", (0, 2**32), {"dtype": np.uint32, "endpoint": False}),
    ("integers", (2**31 - 11, 2**31 - 1), {"dtype": np.int32}),
    ("integers", (0, 2**40 + 3), {}), ("integers", (-2**63, 2**63 - 1), {"endpoint": True}),
    ("integers", (0, 2**64 - 1), {"dtype": np.uint64, "endpoint": True}),
    ("integers", (5, 2**63 + 2**61), {"dtype": "uint64"}),
    ("integers", (np.int64(-3), np.array(30)), {"dtype": np.dtype("int32")}),
    ("integers", (np.uint8(200),), {"dtype": np.int16}),  # numpy's own algorithm
    ("integers", ([0], [2**40]), {}),  # array bounds: numpy's own algorithm
]


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_kestrels_fast_methods_are_numpys_over_the_same_bit_generator(kind):
    fast = kestrel.Generator(7, kind=kind)
    over = np.random.Generator(kestrel.bit_generator_class(kind)(7))
    for size in [None, 3, 10_000]:
        for name, arguments, options in FAST_CALLS:
            ours = getattr(fast, name)(*arguments, size=size, **options)
            theirs = getattr(over, name)(*arguments, size=size, **options)
            assert type(ours) is type(theirs), (name, arguments)
            np.testing.assert_array_equal(ours, theirs, err_msg=repr((name, arguments)))
    assert np.all(fast.random(10**5) < 1.0)


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_float_random_is_one_sequence(kind):
    """numpy's float32 random is the top 24 bits of next_uint32; kestrel's
    equals it but for the 31-bit kinds, whose floats take one value each."""
    fast = kestrel.Generator(9, kind=kind)
    values = fast.copy().random(5001, dtype=np.float32)
    pieces = [fast.random(dtype=np.float32), fast.random(1000, dtype=np.float32)]
    pieces += [fast.random(dtype=np.float32) for _ in range(4000)]
    np.testing.assert_array_equal(np.hstack(pieces), values)
    assert values.dtype == np.float32 and values.max() < 1.0
    if kind in ("mt19937", "mcg59"):
        over = np.random.Generator(kestrel.bit_generator_class(kind)(9))
        np.testing.assert_array_equal(over.random(5001, dtype=np.float32), values)


def test_state_moves_between_kestrel_and_numpy():
    ours = kestrel.MT19937(11)
    np.random.Generator(ours).standard_normal(1001)  # leaves values in the buffer
    theirs = np.random.MT19937()
    theirs.state = ours.state
    np.testing.assert_array_equal(ours.random_raw(5000), theirs.random_raw(5000))
    back = kestrel.MT19937(0)
    back.state = theirs.state
    np.testing.assert_array_equal(back.random_raw(700), theirs.random_raw(700))


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_pickles_and_states_continue_the_sequence(kind):
    g = kestrel.Generator(3, kind=kind)
    g.standard_exponential(333)  # numpy's draws, through the buffer
    for copy in [pickle.loads(pickle.dumps(g)), g.copy()]:
        np.testing.assert_array_equal(copy.random(50), g.copy().random(50))
    numpy_over = np.random.Generator(g.bit_generator.spawn(1)[0])
    numpy_over.standard_gamma(0.5, 77)
    unpickled = pickle.loads(pickle.dumps(numpy_over))
    np.testing.assert_array_equal(unpickled.random(9), numpy_over.random(9))
    assert type(unpickled.bit_generator) is type(g.bit_generator)
    bit_generator = pickle.loads(pickle.dumps(g.bit_generator))
    assert type(bit_generator) is type(g.bit_generator)
    assert bit_generator.seed_seq.entropy == 3
    np.testing.assert_array_equal(bit_generator.random_raw(10), g.bit_generator.random_raw(10))
    state = g.state
    a = g.random(20)
    g.state = state
    np.testing.assert_array_equal(g.random(20), a)


def test_spawn_is_numpys_and_split_is_positions():
    children = kestrel.MT19937(8).spawn(3)
    expected = [np.random.MT19937(s) for s in np.random.SeedSequence(8).spawn(3)]
    for child, numpy_child in zip(children, expected):
        np.testing.assert_array_equal(child.random_raw(10), numpy_child.random_raw(10))
    second = kestrel.Generator(8).spawn(2)[1]
    np.testing.assert_array_equal(
        second.random_raw(5),
        np.random.MT19937(np.random.SeedSequence(8).spawn(2)[1]).random_raw(5))
    with pytest.raises(TypeError):
        kestrel.MT19937.from_raw_seed(5489).spawn(2)
    jumped = kestrel.MT19937(8).jumped(2)
    parts = kestrel.Generator(8).split(2)
    np.testing.assert_array_equal(jumped.random_raw(10), parts[1].bit_generator.random_raw(10))
    assert not hasattr(kestrel.MCG59(1), "jumped")


def test_ctypes_functions_draw_the_sequence():
    bit_generator = kestrel.MT19937(21)
    interface = bit_generator.ctypes
    expected = [int(v) for v in np.random.MT19937(21).random_raw(4)]
    assert interface.next_uint32(interface.state_address) == expected[0]
    assert interface.next_uint64(interface.state_address) == expected[1] << 32 | expected[2]
    assert interface.next_uint32(interface.state) == expected[3]
    # bit_generator: numpy's bitgen_t record, whose first field is the state.
    record = ctypes.cast(interface.bit_generator, ctypes.POINTER(ctypes.c_void_p))
    assert record[0] == interface.state_address


def test_cffi_functions_draw_the_sequence():
    cffi = pytest.importorskip("cffi")
    ours_bit_generator, numpy_bit_generator = kestrel.MT19937(21), np.random.MT19937(21)
    interface, numpy_interface = ours_bit_generator.cffi, numpy_bit_generator.cffi
    for name in ("next_uint32", "next_uint64", "next_double"):
        ours, theirs = getattr(interface, name), getattr(numpy_interface, name)
        assert cffi.FFI().typeof(ours) == cffi.FFI().typeof(theirs)
        assert ([ours(interface.state) for _ in range(3)]
                == [theirs(numpy_interface.state) for _ in range(3)])
    record = cffi.FFI().cast("void **", interface.bit_generator)
    assert int(cffi.FFI().cast("uintptr_t", record[0])) == interface.state_address


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_numpy_takes_them_as_its_own_bit_generators(kind):
    bit_generator = kestrel.bit_generator_class(kind)(6)
    assert isinstance(bit_generator, np.random.BitGenerator)
    over = np.random.default_rng(bit_generator)
    assert over.bit_generator is bit_generator
    # numpy's capsule and its per-value functions draw the one sequence.
    same = np.random.Generator(kestrel.bit_generator_class(kind)(6))
    np.testing.assert_array_equal(over.standard_gamma(0.5, 99), same.standard_gamma(0.5, 99))
    if kind == "mt19937":  # numpy's legacy RandomState over it too
        ours, theirs = np.random.RandomState(kestrel.MT19937(6)), np.random.RandomState(
            np.random.MT19937(6))
        for draw in (lambda r: r.random_sample(5), lambda r: r.standard_normal(7),
                     lambda r: r.randint(0, 1000, 9), lambda r: r.gamma(0.7, size=5)):
            np.testing.assert_array_equal(draw(ours), draw(theirs))


def test_lock_serves_every_value_once_across_threads():
    bit_generator = kestrel.MT19937(17)
    numpy_over = np.random.Generator(bit_generator)
    drawn = []

    def draw(worker):
        values = []
        for round in range(60):
            if (worker + round) % 3 == 0:
                values.append(bit_generator.random_raw(997))
            elif (worker + round) % 3 == 1:  # full-range uint32: numpy's raw words
                values.append(numpy_over.integers(0, 2**32, 1003, dtype=np.uint32))
            else:
                values.append(np.array([bit_generator.random_raw()]))
        drawn.append(np.concatenate(values).astype(np.uint64))

    threads = [threading.Thread(target=draw, args=(i,)) for i in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    values = np.sort(np.concatenate(drawn))
    expected = np.sort(np.random.MT19937(17).random_raw(values.size))
    np.testing.assert_array_equal(values, expected)


def test_lock_has_threading_locks_interface():
    lock = kestrel.MT19937(1).lock
    assert lock.acquire() and lock.locked() and not lock.acquire(blocking=False)
    assert not lock.acquire(timeout=0.01)
    lock.release()
    with lock:
        assert lock.locked()
    assert not lock.locked()
    with pytest.raises(RuntimeError):
        lock.release()
    assert type(lock) is type(kestrel.MCG59(1).lock) and lock is not kestrel.MT19937(1).lock


def untempered_state(output, pos=0):
    """An mt19937 state whose next 624 - pos outputs are all `output`."""
    return {"bit_generator": "MT19937",
            "state": {"key": np.full(624, untemper(output), dtype=np.uint32), "pos": pos}}


def test_top_raw_values_never_reach_excluded_bounds():
    top = untempered_state(2**32 - 1)
    check = np.random.MT19937()
    check.state = top
    assert np.all(check.random_raw(600) == 2**32 - 1)
    cases = [  # (call, the bound its values must stay below)
        (lambda g: g.integers(2**31 - 11, 2**31 - 1, 600), 2**31 - 1),
        (lambda g: g.integers(0, 10, 600, dtype=np.int32), 10),
        (lambda g: g.integers(0, 10), 10),
        (lambda g: g.random(300), 1.0),
        (lambda g: g.random(600, dtype=np.float32), 1.0),
    ]
    for draw, bound in cases:
        g = kestrel.Generator(0)
        g.state = top
        assert np.all(draw(g) < bound)
    g = kestrel.Generator(0)
    g.state = top
    assert np.all(g.uniform(0.0, 3.0, 300) <= 3.0)
    mcg = kestrel.Generator.from_raw_seed("mcg59", 2**59 - 1)
    assert mcg.random_raw() == 2**59 - 1
    mcg = kestrel.Generator.from_raw_seed("mcg59", 2**59 - 1)
    assert mcg.integers(0, 10) < 10


def numpy_signature(name):
    """numpy's signature of a Generator method, from its docstring's first lines."""
    text = getattr(np.random.Generator, name).__doc__.strip()
    depth, end = 0, 0
    for end, character in enumerate(text):
        depth += {"(": 1, ")": -1}.get(character, 0)
        if character == ")" and depth == 0:
            break
    namespace = {"np": np}
    exec(f"def {text[:end + 1]}: pass", namespace)
    return inspect.signature(namespace[name])


def test_signatures_are_numpys():
    for name in {entry[0] for entry in CALLS}:
        ours = inspect.signature(getattr(kestrel.Generator, name))
        parameters = list(ours.parameters.values())[1:]  # without self
        theirs = numpy_signature(name)
        assert [(p.name, p.kind, p.default) for p in parameters] == \
            [(p.name, p.kind, p.default) for p in theirs.parameters.values()], name
        assert getattr(kestrel.Generator, name).__doc__, name


@pytest.mark.parametrize("method, parameters, size", [
    ("normal", ((3,), ()), None), ("normal", ((2, 1), (4,)), None), ("normal", ((), ()), (2, 3)),
    ("normal", ((3,), (3,)), (5, 3)), ("uniform", ((4, 1), (1, 2)), None),
    ("uniform", ((), (3,)), (2, 3)), ("uniform", ((), ()), 4),
])
def test_broadcast_shapes_are_numpys(method, parameters, size):
    arguments = [np.full(shape, 1.0 + i) for i, shape in enumerate(parameters)]
    expected = getattr(np.random.default_rng(1), method)(*arguments, size=size)
    ours = getattr(kestrel.default_rng(1), method)(*arguments, size=size)
    assert np.shape(ours) == np.shape(expected)
    # Array parameters: loc + scale z / low + (high - low) u, element by element.
    g = kestrel.default_rng(1)
    base = (g.standard_normal if method == "normal" else g.random)(np.shape(expected))
    combined = (arguments[0] + arguments[1] * base if method == "normal"
                else arguments[0] + (arguments[1] - arguments[0]) * base)
    if size is None:
        np.testing.assert_array_equal(ours, combined)


def test_default_rng_and_generator_take_what_numpy_takes():
    g = kestrel.default_rng(5)
    assert kestrel.default_rng(g) is g
    assert isinstance(g.bit_generator, kestrel.MT19937)
    bit_generator = kestrel.MCG59(5)
    assert kestrel.Generator(bit_generator).bit_generator is bit_generator
    assert kestrel.Generator(5, kind="mcg59").kind == "mcg59"
    with pytest.raises(TypeError, match="kind="):
        kestrel.Generator("mcg59")
    with pytest.raises(ValueError, match="unknown engine kind"):
        kestrel.Generator(1, kind="pcg64")


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_library_seeding_is_the_derivation_from_seedsequence_output(kind):
    """The library mixes the entropy itself; the same state follows from
    numpy's SeedSequence output, which seeds any other seed sequence."""
    from kestrel._bit_generator import _derived_engine
    for seed in SEEDS[1:]:
        is_sequence = isinstance(seed, np.random.SeedSequence)
        seed_seq = seed if is_sequence else np.random.SeedSequence(seed)
        ours = kestrel.bit_generator_class(kind)(seed)
        derived = _derived_engine(kind, seed_seq, "auto")
        np.testing.assert_array_equal(ours.random_raw(50), derived.random_raw(50))
    # First values of small seeds spread over [0, 1) (raw seeding's do not).
    firsts = [kestrel.Generator(seed, kind=kind).random() for seed in range(1000)]
    assert 0.4 < np.mean(firsts) < 0.6 and min(firsts) < 0.01 and max(firsts) > 0.99


TYPED_USE = """
import numpy as np
import kestrel
rng: kestrel.Generator = kestrel.default_rng(42)
x: np.ndarray = rng.standard_normal((3, 4))
bg: kestrel.MT19937 = kestrel.MT19937(1)
y = np.random.Generator(bg).random(5)
n: int = len(rng.spawn(2)) + len(kestrel.kinds)
rng.shuffle(x)
import kestrel.dask
z = kestrel.dask.standard_normal(size=(4, 4), chunks=2, seed=1).sum()
"""


def test_the_package_is_typed(tmp_path):
    """mypy reads the package's annotations and stubs (py.typed)."""
    mypy = pytest.importorskip("mypy.api")
    import os
    package = os.path.dirname(kestrel.__file__)
    assert {"py.typed", "_kestrel.pyi"} <= set(os.listdir(package))
    script = tmp_path / "use.py"
    script.write_text(TYPED_USE)
    stdout, stderr, status = mypy.run([str(script), "--no-incremental", "--cache-dir",
                                       str(tmp_path / "cache"), "--follow-imports=silent"])
    assert status == 0, stdout + stderr


@pytest.mark.parametrize("name", kestrel.__all__)
def test_public_names_have_numpy_style_docstrings(name):
    target = getattr(kestrel, name)
    if callable(target):
        assert target.__doc__ and len(target.__doc__.strip()) > 20, name
    for attribute in (dir(target) if isinstance(target, type) else []):
        if not attribute.startswith("_"):
            assert getattr(target, attribute).__doc__, (name, attribute)
