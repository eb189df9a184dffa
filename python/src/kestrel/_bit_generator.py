# SPDX-License-Identifier: Apache-2.0
"""numpy bit generators over kestrel's engines.

Each class is a numpy.random.BitGenerator (``capsule``, ``lock``,
``random_raw``, ``state``, ``seed_seq``, ``spawn``, ``ctypes``, ``cffi``), so
``numpy.random.Generator(kestrel.MT19937(seed))`` and
``numpy.random.default_rng(kestrel.MT19937(seed))`` run numpy's own methods
over kestrel's engine.  The per-value functions of the capsule read a buffer
that the library's bulk fill refills.

How each kind's raw values make numpy's draws (the library's canonical and
bounded fills read the same words, so kestrel.Generator's random and
integers equal numpy's over these bit generators):

- mt19937 (MT19937) and philox4x32_10 (PHILOX4X32_10): a 32-bit word is
  one value; a 64-bit word two, the first the high half; a double
  (a >> 5) 2^26 + (b >> 6) of two values, times 2^-53 (numpy's MT19937
  exactly).
- mcg59 (MCG59): a 32-bit word is the top 32 of a value's 59 bits
  (x >> 27); a 64-bit word two of them; a double the top 53 bits of one
  value (x >> 6) times 2^-53.
- rand0, rand, mcg31m1 (RAND0, RAND, MCG31M1), values x in [1, 2^31 - 2]:
  d = x - 1 is uniform on [0, N), N = 2^31 - 2, and two values make v =
  d1 N + d2, uniform on [0, N^2).  A 32-bit word is v mod 2^32 and a double
  (v mod 2^53) 2^-53, each drawn again where v lies above the largest
  multiple of 2^32 (2^53) under N^2 (4 pairs in N^2 for words, about 1 in
  2^9 for doubles);
  a 64-bit word two 32-bit ones (both pairs drawn again if either is
  rejected).  numpy's float32 random reads a 32-bit word; kestrel's
  random(dtype=float32) one value, (d mod 2^24) 2^-24, drawn again above
  the largest multiple of 2^24 under N (about 1 value in 2^7).

``random_raw`` gives the raw values themselves, as uint64.
"""
import collections
import ctypes
import operator
import struct
import numpy as np

from . import _kestrel

_MAGIC = b"KSTRSTAT"
_HEADER = struct.Struct("<8sII QQ II")  # magic, version, kind, next, multiplier, pos, zero
_MT_WORDS = 624

interface = collections.namedtuple(
    "interface", ["state_address", "state", "next_uint64", "next_uint32", "next_double",
                  "bit_generator"])


def _saved_from_state(kind, state):
    """The library's saved-state bytes from a state dict's inner part."""
    number = _kestrel.kinds.index(kind)
    if kind == "mt19937":
        key = np.asarray(state["key"])
        pos = int(state["pos"])
        if key.shape != (_MT_WORDS,) or not 0 <= pos <= _MT_WORDS:
            raise ValueError("an MT19937 state needs a key of 624 words and pos in [0, 624]")
        words = key.astype("<u4", casting="unsafe")
        if not np.array_equal(words, key):
            raise ValueError("MT19937 key words must be in [0, 2**32)")
        return _HEADER.pack(_MAGIC, 1, number, 0, 0, pos, 0) + words.tobytes()
    try:
        if kind == "philox4x32_10":
            counter = int(state["counter"])
            if not 0 <= counter < 2**128:
                raise ValueError("counter out of range")
            return (_HEADER.pack(_MAGIC, 1, number, int(state["key"]), int(state["stride"]),
                                 int(state["index"]), 0)
                    + struct.pack("<QQ", counter & (2**64 - 1), counter >> 64))
        return _HEADER.pack(_MAGIC, 1, number, int(state["next"]), int(state["multiplier"]), 0, 0)
    except (struct.error, KeyError, TypeError, ValueError) as error:
        raise ValueError(f"not a state of {kind}: {error}") from None


def _state_from_saved(kind, saved):
    _, _, _, next_value, multiplier, pos, _ = _HEADER.unpack_from(saved)
    if kind == "mt19937":
        key = np.frombuffer(saved, dtype="<u4", offset=_HEADER.size).astype(np.uint32)
        return {"key": key, "pos": pos}
    if kind == "philox4x32_10":
        low, high = struct.unpack_from("<QQ", saved, _HEADER.size)
        return {"key": next_value, "stride": multiplier, "index": pos,
                "counter": high << 64 | low}
    return {"next": next_value, "multiplier": multiplier}


def _words(value):
    """numpy's SeedSequence encoding of entropy as 32-bit words: an int's
    base-2^32 digits, least significant first; a sequence's one after
    another."""
    if isinstance(value, np.ndarray) and value.dtype == np.uint32:
        return [int(v) for v in value.ravel()]
    try:
        number = operator.index(value)
    except TypeError:
        if isinstance(value, (str, bytes)) or not hasattr(value, "__iter__"):
            raise TypeError(f"entropy must be ints, got {value!r}") from None
        return [word for item in value for word in _words(item)]
    if number < 0:
        raise ValueError(f"entropy must be non-negative, got {number}")
    words = [number & 0xFFFFFFFF]
    number >>= 32
    while number:
        words.append(number & 0xFFFFFFFF)
        number >>= 32
    return words


def _seeded_engine(kind, seed_seq, variant):
    """The engine that seed_seq seeds: the library's SeedSequence seeding
    (kestrel_stream_new_seeded_key) for numpy's SeedSequence of the usual
    pool, otherwise the same derivation from seed_seq's own words."""
    if type(seed_seq) is np.random.SeedSequence and seed_seq.pool_size == 4:
        words = _words(seed_seq.entropy)
        if words:
            return _kestrel.Engine.seeded(kind, words, _words(seed_seq.spawn_key), variant)
    return _derived_engine(kind, seed_seq, variant)


def _derived_engine(kind, seed_seq, variant):
    """The engine state that the library derives from a SeedSequence's
    output, from any seed sequence: mt19937 as numpy's MT19937(seed_seq);
    the congruential kinds' first raw value from x, the first 64-bit word:
    1 + x mod (2^31 - 2), or (x >> 5) | 1 for mcg59."""
    if kind == "mt19937":
        state = np.random.MT19937(seed_seq).state["state"]
        return _kestrel.Engine.restore(kind, variant, _saved_from_state(kind, state))
    x = int(seed_seq.generate_state(1, np.uint64)[0])
    engine = _kestrel.Engine.raw_seeded(kind, 1, variant)
    state = _state_from_saved(kind, engine.saved)
    if kind == "philox4x32_10":  # the key x, stream id 0
        state = {**state, "key": x, "stride": 1, "index": 0, "counter": 0}
    else:
        state = {**state, "next": (x >> 5) | 1 if kind == "mcg59" else 1 + x % (2**31 - 2)}
    engine.saved = _saved_from_state(kind, state)
    return engine


def _as_seed_sequence(seed):
    if isinstance(seed, np.random.bit_generator.ISeedSequence):
        return seed
    if isinstance(seed, (str, bytes)):
        raise TypeError(f"seed must be None, an int, a sequence of ints or a SeedSequence, "
                        f"got {seed!r}")
    return np.random.SeedSequence(seed)


class _RawSeeded(np.random.bit_generator.ISeedSequence):
    """The seed sequence of a raw-seeded bit generator: it has none to give."""

    def generate_state(self, n_words, dtype=np.uint32):
        raise TypeError("a raw-seeded bit generator has no SeedSequence")


class BitGenerator(np.random.BitGenerator):
    """Base of kestrel's bit generators: a numpy.random.BitGenerator over
    one kestrel stream.

    Parameters
    ----------
    seed : None, int, sequence of ints or numpy.random.SeedSequence, optional
        Entropy, mixed by numpy's SeedSequence (None: fresh entropy from the
        operating system).
    variant : str, optional
        One of ``kestrel.variants``; "auto" picks the widest this processor
        runs.  Raw values are the same in every variant.

    Notes
    -----
    ``capsule`` is numpy's own, its bitgen_t record filled with the engine's
    per-value functions; ``lock`` is the engine's lock (threading.Lock's
    interface), which kestrel's own bulk fills hold too.
    """

    kind = ""

    def __init__(self, seed=None, *, variant="auto"):
        seed_seq = _as_seed_sequence(seed)
        super().__init__(seed_seq)
        self._attach(_seeded_engine(self.kind, seed_seq, variant))

    def _attach(self, engine):
        self._engine = engine
        engine.install(self.capsule)

    @classmethod
    def _from_engine(cls, engine, seed_seq=None):
        bit_generator = cls.__new__(cls)
        np.random.BitGenerator.__init__(bit_generator,
                                        _RawSeeded() if seed_seq is None else seed_seq)
        bit_generator._attach(engine)
        return bit_generator

    @classmethod
    def from_raw_seed(cls, seed, *, variant="auto"):
        """The stream interface's raw-seeded stream of this kind.

        Parameters
        ----------
        seed : int or, for MT19937, sequence of ints
            The seed as kestrel_stream_new takes it (a key of words for
            mt19937's init-by-array).
        variant : str, optional
            As for the constructor.

        Returns
        -------
        BitGenerator
            Without a seed_seq: spawn() is refused.
        """
        return cls._from_engine(_kestrel.Engine.raw_seeded(cls.kind, seed, variant))

    capsule = property(
        np.random.BitGenerator.capsule.__get__,
        doc="""numpy's PyCapsule "BitGenerator" of this object's bitgen_t record,
        whose state and functions are the engine's: numpy's Generator and
        Cython or C code draw through it, holding ``lock``.""")

    @property
    def lock(self):
        """The engine's lock, held by every call that draws (numpy's
        Generator takes it from here)."""
        return self._engine.lock

    @property
    def seed_seq(self):
        """The numpy.random.SeedSequence this bit generator was seeded from
        (None for a raw-seeded one)."""
        seed_seq = self._seed_seq
        return None if isinstance(seed_seq, _RawSeeded) else seed_seq

    @property
    def variant(self):
        """The variant of kestrel that runs the engine."""
        return self._engine.variant

    @property
    def state(self):
        """The state as a dict: ``{"bit_generator": name, "state": {...}}``.

        MT19937's inner dict is numpy's (``key``, 624 untempered words, and
        ``pos``), so a state moves between kestrel.MT19937 and
        numpy.random.MT19937; the congruential kinds' holds ``next`` (the
        next raw value) and ``multiplier``.
        """
        return {"bit_generator": type(self).__name__,
                "state": _state_from_saved(self.kind, self._engine.saved)}

    @state.setter
    def state(self, value):
        if not isinstance(value, dict) or value.get("bit_generator") != type(self).__name__:
            raise ValueError(f"state must be a dict of a {type(self).__name__} state")
        self._engine.saved = _saved_from_state(self.kind, value["state"])

    def random_raw(self, size=None, output=True):
        """Raw values of the engine, as uint64.

        Parameters
        ----------
        size : int or tuple of ints, optional
            Output shape; None: one value.
        output : bool, optional
            False draws the values and returns None.

        Returns
        -------
        int, ndarray of uint64 or None
        """
        return self._engine.random_raw(size, output)

    def spawn(self, n_children):
        """Bit generators of the same kind and variant from
        ``seed_seq.spawn(n_children)``, numpy's way of making independent
        children.

        Parameters
        ----------
        n_children : int

        Returns
        -------
        list of BitGenerator
        """
        if self.seed_seq is None:
            raise TypeError("a raw-seeded bit generator has no SeedSequence to spawn from; "
                            "split its stream with kestrel.Generator.split instead")
        return [type(self)(child, variant=self.variant)
                for child in self.seed_seq.spawn(n_children)]

    @property
    def ctypes(self):
        """ctypes interface: (state_address, state, next_uint64, next_uint32,
        next_double, bit_generator), as numpy's bit generators offer; the
        functions take the state, bit_generator points to the bitgen_t
        record."""
        address = self._engine.state_address
        next64, next32, next_double, _ = self._engine.function_addresses
        return interface(
            address, ctypes.c_void_p(address),
            ctypes.CFUNCTYPE(ctypes.c_uint64, ctypes.c_void_p)(next64),
            ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)(next32),
            ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_void_p)(next_double),
            ctypes.c_void_p(self._engine.bitgen_address))

    @property
    def cffi(self):
        """cffi interface, as ctypes (needs the cffi package)."""
        import cffi
        ffi = cffi.FFI()
        address = self._engine.state_address
        next64, next32, next_double, _ = self._engine.function_addresses
        return interface(
            address, ffi.cast("void *", address),
            ffi.cast("uint64_t (*)(void *)", next64), ffi.cast("uint32_t (*)(void *)", next32),
            ffi.cast("double (*)(void *)", next_double),
            ffi.cast("void *", self._engine.bitgen_address))

    # Pickles as numpy's Generator expects of its bit generator:
    # (constructor, (what it takes,), state), the state set afterwards.
    def __reduce__(self):
        return _restore, ((type(self).__name__, self.variant, self.seed_seq),), self.state

    def __setstate__(self, state):
        self.state = state

    def __repr__(self):
        return f"{type(self).__name__}(variant={self.variant!r})"


class MT19937(BitGenerator):
    """numpy bit generator over kestrel's mt19937 engine: numpy's MT19937
    stream for the same seed.

    Parameters
    ----------
    seed : None, int, sequence of ints or numpy.random.SeedSequence, optional
        Entropy, mixed by numpy's SeedSequence.
    variant : str, optional
        One of ``kestrel.variants``.
    """

    kind = "mt19937"

    def jumped(self, jumps=1):
        """A new bit generator 2^128 x jumps values ahead of this one.

        numpy's MT19937.jumped also moves the position within the state, so
        its values differ from these; kestrel's jump is exactly 2^128 x jumps
        values on (as kestrel_stream_jump).

        Parameters
        ----------
        jumps : int, optional

        Returns
        -------
        MT19937
        """
        engine = self._engine.copy()
        engine.jump(jumps)
        return type(self)._from_engine(engine, self.seed_seq)


class MCG59(BitGenerator):
    """numpy bit generator over kestrel's mcg59 engine (multiplicative
    congruential, modulus 2^59).  Parameters as MT19937's."""

    kind = "mcg59"


class MCG31M1(BitGenerator):
    """numpy bit generator over kestrel's mcg31m1 engine (multiplicative
    congruential, modulus 2^31 - 1).  Parameters as MT19937's."""

    kind = "mcg31m1"


class RAND(BitGenerator):
    """numpy bit generator over kestrel's rand engine (multiplier 48271,
    modulus 2^31 - 1).  Parameters as MT19937's."""

    kind = "rand"


class PHILOX4X32_10(BitGenerator):
    """numpy bit generator over kestrel's philox4x32_10 engine (counter-based;
    its 32-bit words map to numpy's draws as MT19937's do).  Parameters as
    MT19937's."""

    kind = "philox4x32_10"


class RAND0(BitGenerator):
    """numpy bit generator over kestrel's rand0 engine (multiplier 16807,
    modulus 2^31 - 1).  Parameters as MT19937's."""

    kind = "rand0"


BIT_GENERATORS = {cls.kind: cls for cls in BitGenerator.__subclasses__()}
if set(BIT_GENERATORS) != set(_kestrel.kinds):
    raise ImportError("engine kinds and bit generator classes differ: "
                      f"{sorted(_kestrel.kinds)} against {sorted(BIT_GENERATORS)}")


def bit_generator_class(kind):
    """The bit generator class of an engine kind of ``kestrel.kinds``."""
    try:
        return BIT_GENERATORS[kind]
    except (KeyError, TypeError):
        raise ValueError(f"unknown engine kind {kind!r} (one of {', '.join(_kestrel.kinds)})") \
            from None


def _restore(what):
    """A bit generator of the class named, to be put in its state: on the
    variant it ran on where this processor runs it, otherwise on "auto"'s
    (raw values are the same in every variant)."""
    name, variant, seed_seq = what
    cls = next(c for c in BIT_GENERATORS.values() if c.__name__ == name)
    variant = variant if _kestrel.variant_supported(variant) else "auto"
    if seed_seq is None:
        return cls._from_engine(_kestrel.Engine.raw_seeded(cls.kind, 1, variant))
    return cls(seed_seq, variant=variant)
