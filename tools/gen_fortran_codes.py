#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes fortran/kestrel_codes.inc, the Fortran parameters of the status
codes, engine kinds and variants, from include/kestrel_codes.h.

    python3 tools/gen_fortran_codes.py          # rewrites the file
    python3 tools/gen_fortran_codes.py --check  # fails when it is stale
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HEADER = ROOT / "include" / "kestrel_codes.h"
OUTPUT = ROOT / "fortran" / "kestrel_codes.inc"


def entries(block, pattern):
    """The X(...) entries of a list, every one of them matching pattern."""
    found = re.findall(pattern, block)
    if len(found) != block.count("X("):
        sys.exit(f"an entry of {HEADER.name} does not read as {pattern}")
    return found


def constants(text):
    """(name, value) of every code, kind and variant, in the header's order."""
    status = re.search(r"enum \{\s*(KESTREL_STATUS_OK.*?)\};", text, re.S).group(1)
    codes = [(name, int(value)) for name, value in
             re.findall(r"KESTREL_(STATUS_\w+) = (-?\d+)", status)]
    # The long names, then the short ones (a caller's `use kestrel, only:`
    # keeps them out).
    for name, value in codes:
        yield f"KESTREL_{name}", value
    yield from codes
    kinds = re.search(r"#define KESTREL_ENGINE_KINDS\(X\)(.*?)\n\n", text, re.S).group(1)
    for name, number in entries(kinds, r"X\((\w+), \w+, (\d+), \d+, \d+\)"):
        yield f"KESTREL_ENGINE_{name}", int(number)
    yield "KESTREL_VARIANT_AUTO", int(re.search(r"KESTREL_VARIANT_AUTO = (\d+)", text).group(1))
    variants = re.search(r"#define KESTREL_VARIANTS\(X\)(.*?)\n\n", text, re.S).group(1)
    for name, number in entries(variants, r"X\((\w+), \w+, (\d+), \d+\)"):
        yield f"KESTREL_VARIANT_{name}", int(number)


def render():
    lines = [
        "! Generated from include/kestrel_codes.h by tools/gen_fortran_codes.py; regenerate:",
        "!   python3 tools/gen_fortran_codes.py",
    ]
    lines += [f"integer(c_int), parameter :: {name} = {value}"
              for name, value in constants(HEADER.read_text())]
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if sys.argv[1:] == ["--check"]:
        if not OUTPUT.exists() or OUTPUT.read_text() != text:
            sys.exit(f"{OUTPUT.relative_to(ROOT)} is stale: run python3 tools/gen_fortran_codes.py")
        print(f"{OUTPUT.relative_to(ROOT)} is current")
    else:
        OUTPUT.write_text(text)


if __name__ == "__main__":
    main()
