# SPDX-License-Identifier: Apache-2.0
"""The kestrel tool's .npy and text outputs read back by numpy, its bench
JSON, and its progress line on a terminal.

    /usr/bin/python3 tests/cli/cli_formats_test.py PATH-TO-kestrel

The raw output is checked against the stream interface by cli_test.cpp;
here every other form must hold exactly the same values."""
import json
import os
import pty
import subprocess
import sys
import tempfile
import unittest

import numpy

TOOL = None

CASES = [  # options, numpy type of the values
    ("--engine mt19937 --seed 5489", "<u4"),
    ("--engine rand0 --seed 1", "<u4"),
    ("--engine mcg59 --seed 99", "<u8"),
    ("--engine mcg31m1 --type i32 --a -1000 --b 1000", "<i4"),
    ("--engine rand --type f32", "<f4"),
    ("--engine mt19937 --type f32 --distribution normal --mean 2 --sigma 3", "<f4"),
    ("--engine mcg59 --type f64 --distribution uniform --a -1 --b 1", "<f8"),
    ("--engine mt19937 --type f64 --distribution normal", "<f8"),
]


def generate(options, output_format, count=70001):
    command = [TOOL, "generate", "--count", str(count), "--format", output_format]
    return subprocess.run(command + options.split(), check=True, capture_output=True).stdout


class Formats(unittest.TestCase):
    def test_npy_and_text_hold_the_raw_values(self):
        for options, dtype in CASES:
            raw = numpy.frombuffer(generate(options, "raw"), dtype=dtype)
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "values.npy")
                subprocess.run([TOOL, "generate", "--count", "70001", "--format", "npy",
                                "--quiet", "--output", path] + options.split(), check=True)
                array = numpy.load(path)
            self.assertEqual(array.dtype, numpy.dtype(dtype), options)
            self.assertEqual(array.shape, (70001,), options)
            self.assertTrue(numpy.array_equal(array, raw), options)
            text = numpy.array(generate(options, "text").split(), dtype=dtype)
            self.assertTrue(numpy.array_equal(text, raw), options)

    def test_empty_npy_array(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "empty.npy")
            subprocess.run([TOOL, "generate", "--count", "0", "--format", "npy", "--quiet",
                            "--output", path], check=True)
            self.assertEqual(numpy.load(path).shape, (0,))

    def test_bench_json(self):
        result = subprocess.run([TOOL, "bench", "--seconds", "0.5", "--json"], check=True,
                                capture_output=True, text=True)
        report = json.loads(result.stdout)
        rows = report["results"]
        engines = {row["engine"] for row in rows if row["variant"] != "std"}
        self.assertEqual(engines, {"rand0", "rand", "mcg31m1", "mcg59", "mt19937", "philox4x32_10"})
        self.assertIn(report["auto"], {row["variant"] for row in rows})
        self.assertTrue(all(row["values_per_second"] > 0 for row in rows))


class Progress(unittest.TestCase):
    def run_with_terminal_stderr(self, arguments):
        """Runs the tool with standard error on a terminal; returns what it drew there."""
        leader, follower = pty.openpty()
        process = subprocess.Popen([TOOL] + arguments, stdout=subprocess.DEVNULL,
                                   stderr=follower)
        os.close(follower)
        drawn = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:
                break
            if not chunk:
                break
            drawn += chunk
        self.assertEqual(process.wait(), 0)
        os.close(leader)
        return drawn.decode()

    def test_a_terminal_shows_progress_unless_quiet(self):
        drawn = self.run_with_terminal_stderr(["generate", "--count", "200k", "--format", "raw"])
        self.assertIn("100%", drawn)
        self.assertIn("200.0k/200.0k values", drawn)
        self.assertEqual(self.run_with_terminal_stderr(
            ["generate", "--count", "200k", "--format", "raw", "--quiet"]), "")


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
