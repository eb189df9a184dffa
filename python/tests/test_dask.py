# SPDX-License-Identifier: Apache-2.0
"""kestrel.dask: the same values for any chunking and scheduler, block by
block those of spawned generators."""
import numpy as np
import pytest

import kestrel

dask = pytest.importorskip("dask")
import kestrel.dask as kd  # noqa: E402

SHAPE = (1500, 1000)  # 1.5 million values: two blocks and a part
CHUNKINGS = [SHAPE, (1500, 100), (7, 1000), (333, 777), 1 << 20]


def expected(method, *arguments, kind="mt19937", **options):
    """Block b from the b-th child of SeedSequence(42), one after another."""
    count = SHAPE[0] * SHAPE[1]
    blocks = -(-count // kd.BLOCK)
    children = np.random.SeedSequence(42).spawn(blocks)
    values = [getattr(kestrel.Generator(child, kind=kind), method)(*arguments, size=kd.BLOCK,
                                                                     **options)
              for child in children]
    return np.concatenate(values)[:count].reshape(SHAPE)


@pytest.mark.parametrize("method, arguments, kind, options", [
    ("standard_normal", (), "mt19937", {}),
    ("integers", (0, 1000), "mcg59", {}),
    ("random", (), "rand", {"dtype": np.float32}),
    ("gamma", (2.5,), "mt19937", {}),
])
def test_any_chunking_gives_the_blocks_values(method, arguments, kind, options):
    reference = expected(method, *arguments, kind=kind, **options)
    for chunks in CHUNKINGS:
        z = kd.array(method, *arguments, size=SHAPE, chunks=chunks, seed=42, kind=kind, **options)
        values = z.compute(scheduler="threads")
        assert values.dtype == reference.dtype
        np.testing.assert_array_equal(values, reference, err_msg=repr(chunks))


def test_distributed_local_cluster_gives_the_same_values():
    distributed = pytest.importorskip("distributed")
    reference = kd.standard_normal(size=SHAPE, chunks=SHAPE, seed=42).compute(scheduler="sync")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        for chunks in [(100, 1000), (1500, 250)]:
            z = kd.standard_normal(size=SHAPE, chunks=chunks, seed=42)
            np.testing.assert_array_equal(client.compute(z).result(), reference)
        assert len(client.scheduler_info()["workers"]) == 2


def test_refusals():
    with pytest.raises(ValueError):
        kd.array("shuffle", size=3, seed=1)
    with pytest.raises(ValueError):
        kd.normal(size=3, seed=1, kind="pcg")
