# SPDX-License-Identifier: Apache-2.0
"""Long calls let other Python threads run; a forked child can draw."""
import subprocess
import sys
import threading
import time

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
