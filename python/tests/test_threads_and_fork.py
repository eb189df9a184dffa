# SPDX-License-Identifier: Apache-2.0
"""Long calls let other Python threads run; a forked child can draw."""
import os
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import kestrel


def progress_during(work):
    """How many steps a second Python thread made while work() ran."""
    steps = 0
    started = threading.Event()
    stop = False

    def count():
        nonlocal steps
        started.set()
        while not stop:
            steps += 1
            time.sleep(0)

    thread = threading.Thread(target=count)
    thread.start()
    started.wait()
    before = steps
    work()
    made = steps - before
    stop = True
    thread.join()
    return made


def leapfrogged_skip():
    g = kestrel.Generator.from_raw_seed("mcg31m1", 1)
    g.leapfrog(0, 3)
    g.skip_ahead(2**30)  # a leapfrogged stream draws what it skips


# Calls of tens of milliseconds or more.  A call that holds the GIL lets the
# other thread make one step or none.  (mt19937 jumps and skips take about
# a millisecond whatever the count: too short to see.)
LONG_CALLS = [
    ("split", lambda: kestrel.Generator(1).split(1000)),
    ("skip_ahead", leapfrogged_skip),
    ("fill", lambda: kestrel.Generator(1).standard_normal(10**7)),
    ("random_raw", lambda: kestrel.MT19937(1).random_raw(10**7, output=False)),
]


@pytest.mark.parametrize("name, work", LONG_CALLS, ids=[c[0] for c in LONG_CALLS])
def test_long_calls_release_the_gil(name, work):
    assert progress_during(work) > 20, name


FORK_WHILE_FILLING = """
import os, signal, sys, threading
import numpy as np, kestrel
g = kestrel.Generator(1)
over = np.random.Generator(g.bit_generator)
running = True
def fill():
    while running:
        g.standard_normal(10**6)
        over.random(10**5)
thread = threading.Thread(target=fill)
thread.start()
for _ in range(20):
    pid = os.fork()
    if pid == 0:
        signal.alarm(30)  # a child that hangs dies
        g.random(10); over.random(10); g.standard_normal(10**5)
        os._exit(0)
    _, status = os.waitpid(pid, 0)
    assert status == 0, status
running = False
thread.join()
print("forked")
"""


def test_fork_while_another_thread_fills_leaves_a_working_child():
    result = subprocess.run([sys.executable, "-c", FORK_WHILE_FILLING], capture_output=True,
                            text=True, timeout=60)
    assert result.stdout.strip() == "forked", result.stderr


# Calls whose fills may run in parts on several threads; each gives the
# values of one fill on the calling thread, and leaves the stream where
# that fill would.
PARTED = 3 * 2**20 + 7


def filled_at_odd_address(fill):
    """fill(out=) into PARTED doubles that start one byte past an address
    a double may take: parts then cannot start on page boundaries."""
    out = np.frombuffer(bytearray(8 * PARTED + 1), offset=1, count=PARTED)
    fill(out=out)
    return out


PARTED_CALLS = [
    ("random", lambda g: g.random(PARTED)),
    ("random float32", lambda g: g.random((3, PARTED // 3), dtype=np.float32)),
    ("random out", lambda g: g.random(out=np.empty((PARTED, 1)))),
    ("random out, at an odd address", lambda g: filled_at_odd_address(g.random)),
    ("standard_normal out, at an odd address",
     lambda g: filled_at_odd_address(g.standard_normal)),
    ("standard_normal", lambda g: g.standard_normal(PARTED)),
    ("standard_normal float32", lambda g: g.standard_normal(PARTED, dtype=np.float32)),
    ("normal", lambda g: g.normal(1.5, 2.0, PARTED)),
    ("uniform", lambda g: g.uniform(-1.0, 3.0, PARTED)),
    ("exponential", lambda g: g.exponential(2.0, PARTED)),
    ("rayleigh", lambda g: g.rayleigh(1.5, PARTED)),
    ("laplace", lambda g: g.laplace(1.0, 2.0, PARTED)),
    ("logistic", lambda g: g.logistic(1.0, 2.0, PARTED)),
    ("gumbel", lambda g: g.gumbel(0.5, 2.0, PARTED)),
    ("standard_cauchy", lambda g: g.standard_cauchy(PARTED)),
    ("lognormal", lambda g: g.lognormal(0.5, 0.7, PARTED)),
    ("weibull", lambda g: g.weibull(1.5, PARTED)),
    ("pareto", lambda g: g.pareto(3.0, PARTED)),
    ("gamma", lambda g: g.gamma(0.7, 1.0, 2**21 + 3)),
    ("integers", lambda g: g.integers(0, 1000, PARTED)),
    # About one value in 3.3 x 10^6 rejected: parts that start before or
    # after where the part before them ended are found and filled again.
    ("integers, rejecting rarely", lambda g: [g.integers(0, 2000, PARTED) for _ in range(4)]),
    ("integers, rejecting often", lambda g: g.integers(-3, 2**31, PARTED, dtype=np.int32)),
    ("integers, 64-bit words", lambda g: g.integers(0, 3 * 2**40, PARTED, dtype=np.uint64)),
]


@pytest.fixture
def fill_threads():
    before = kestrel.fill_threads()
    yield kestrel.set_fill_threads
    kestrel.set_fill_threads(before)


@pytest.mark.parametrize("kind", kestrel.kinds)
def test_fills_on_several_threads_give_one_fills_values(kind, fill_threads):
    generators = {threads: kestrel.Generator(8, kind=kind) for threads in (1, 4)}
    frog = {threads: kestrel.Generator.from_raw_seed("mcg59", 5) for threads in (1, 4)}
    for f in frog.values():
        f.leapfrog(1, 3)  # a stream whose skips draw: filled on one thread
    for name, call in PARTED_CALLS:
        values = {}
        for threads, g in generators.items():
            fill_threads(threads)
            values[threads] = (call(g), call(frog[threads]) if kind == "mcg59" else None,
                               g.random_raw(5))
        for one, parted in zip(values[1], values[4]):
            np.testing.assert_array_equal(parted, one, err_msg=name)


def test_fill_threads_is_set_and_checked(fill_threads):
    fill_threads(3)
    assert kestrel.fill_threads() == 3
    with pytest.raises(ValueError, match="at least 1"):
        fill_threads(0)
    bad = subprocess.run([sys.executable, "-c", "import kestrel"], capture_output=True,
                         text=True, env={**os.environ, "KESTREL_THREADS": "two"})
    assert bad.returncode != 0 and "KESTREL_THREADS must be a whole number" in bad.stderr
    named = subprocess.run([sys.executable, "-c", "import kestrel; print(kestrel.fill_threads())"],
                           capture_output=True, text=True,
                           env={**os.environ, "KESTREL_THREADS": "5"})
    assert named.stdout.strip() == "5"
