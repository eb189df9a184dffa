#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks of the committed erfinv coefficient tables.

Run from the project root: python3 tests/erfinv_tables_test.py
"""

import os
import struct
import sys
import unittest

import mpmath
from mpmath import mp, mpf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
import gen_erfinv_tables as gen  # noqa: E402

SHAPES = {"cubic_f64": (849, 4), "cubic_f32": (192, 4), "quintic_f32": (48, 6)}

# Pieces refitted here; a few pinned ones, a few not.
REFIT = {
    "cubic_f64": (0, 400, 623, 832),
    "cubic_f32": (7, 96, 150),
    "quintic_f32": (32, 42, 46),
}

# (pieces to sample, bound on max relative error, floor the worst must reach)
ERROR = {
    "cubic_f64": ((0, 400, 832, 847), 7.35e-9, 7.0e-9),
    "cubic_f32": ((0, 7, 191), 1.355e-7, 1.30e-7),
    # Piece 42 peaks at 1.2195e-7: the fit's 7.17e-8 plus c0's rounding.
    "quintic_f32": ((2, 42, 47), 1.22e-7, 1.18e-7),
}

TABLES = {}


def table(kernel):
    if kernel not in TABLES:
        TABLES[kernel] = gen.parse_inc(gen.inc_path(kernel))
    return TABLES[kernel]


def g_oracle(y):
    """erfinv(1 - y) / (1 - y) straight from mpmath."""
    if y == 1:
        return mpmath.sqrt(mpmath.pi) / 2
    return mpmath.erfinv(1 - y) / (1 - y)


def piece_points(kernel, k, m):
    """(y, r) pairs on a uniform grid over the closed piece."""
    pts = []
    if kernel == "cubic_f64":
        e, j = k // 16 - 53, k % 16
        base = mpf(2) ** e
        lo, yc = base * (1 + mpf(j) / 16), base * (1 + mpf(j) / 16 + mpf(1) / 32)
        for i in range(m + 1):
            y = lo + base / 16 * i / m
            pts.append((y, y - yc))
    elif kernel == "cubic_f32":
        e, j = -1 - k // 8, 7 - k % 8
        base = mpf(2) ** e
        for i in range(m + 1):
            r = -mpf(1) / 16 + mpf(i) / (8 * m)
            pts.append((base * (1 + mpf(j) / 8 + mpf(1) / 16 + r), r))
    else:
        lo = mpf(2) ** (k // 2 - 23) * (1 + mpf(k % 2) / 2)
        width = mpf(2) ** (k // 2 - 24)
        for i in range(m + 1):
            r = width * i / m
            pts.append(((lo + r) / 2, r))
    return pts


def max_rel_error(kernel, k, m=600):
    coeffs = [mpf(c) for c in table(kernel)[k]]
    worst = mpf(0)
    for y, r in piece_points(kernel, k, m):
        p = mpf(0)
        for c in reversed(coeffs):
            p = p * r + c
        worst = max(worst, abs(p / g_oracle(y) - 1))
    return float(worst)


class TableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        mp.dps = 40

    def test_shape_and_header(self):
        for kernel, (rows, cols) in SHAPES.items():
            with open(gen.inc_path(kernel)) as f:
                self.assertEqual(f.readline(), "// " + gen.HEADER + "\n")
            t = table(kernel)
            self.assertEqual(len(t), rows, kernel)
            for row in t:
                self.assertEqual(len(row), cols, kernel)
                if kernel.endswith("f32"):
                    for v in row:
                        self.assertEqual(struct.unpack("f", struct.pack("f", v))[0], v)

    def test_pinned_rows_present(self):
        for kernel, rows in gen.PINNED.items():
            bits = 53 if kernel == "cubic_f64" else 24
            for k, row in rows.items():
                want = [float(s) for s in row]
                if bits == 24:
                    want = [struct.unpack("f", struct.pack("f", v))[0] for v in want]
                self.assertEqual(table(kernel)[k], want, "%s %d" % (kernel, k))

    def test_refit_matches(self):
        mp.dps = gen.DPS
        try:
            for kernel, pieces in REFIT.items():
                for k in pieces:
                    r = gen.fit_piece(kernel, k)
                    self.assertEqual(r["fit"], table(kernel)[k], "%s %d" % (kernel, k))
        finally:
            mp.dps = 40

    def test_pinned_fit_distance(self):
        # Known outliers: a refit of these lands a few ulps (or more) away.
        r = gen.fit_piece("cubic_f64", 847)
        self.assertEqual(r["ulps"], [-1, -8376, 16760, 34313551])
        self.assertAlmostEqual(r["err"] / r["fit_err"], 1, places=3)
        r = gen.fit_piece("quintic_f32", 2)
        self.assertEqual(r["ulps"][:2], [0, 0])
        self.assertTrue(all(abs(u) < 64 for u in r["ulps"]))
        mp.dps = 40

    def test_max_relative_error(self):
        for kernel, (pieces, bound, floor) in ERROR.items():
            errs = {k: max_rel_error(kernel, k) for k in pieces}
            worst = max(errs.values())
            self.assertLess(worst, bound, "%s %r" % (kernel, errs))
            self.assertGreater(worst, floor, "%s %r" % (kernel, errs))


if __name__ == "__main__":
    unittest.main()
