#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the Fortran module's generated parts from the C headers:
fortran/kestrel_codes.inc, the parameters of the status codes, engine kinds
and variants (include/kestrel_codes.h), and fortran/kestrel_interfaces.inc,
a bind(C) interface for every function of include/kestrel_stream.h.

    python3 tools/gen_fortran.py          # rewrites both files
    python3 tools/gen_fortran.py --check  # fails when either is stale
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CODES_HEADER = ROOT / "include" / "kestrel_codes.h"
STREAM_HEADER = ROOT / "include" / "kestrel_stream.h"
CODES = ROOT / "fortran" / "kestrel_codes.inc"
INTERFACES = ROOT / "fortran" / "kestrel_interfaces.inc"
COMMAND = "python3 tools/gen_fortran.py"


def entries(block, pattern):
    """The X(...) entries of a list, every one of them matching pattern."""
    found = re.findall(pattern, block)
    if len(found) != block.count("X("):
        sys.exit(f"an entry of {CODES_HEADER.name} does not read as {pattern}")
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


# C scalar types as Fortran kinds.  Fortran has no unsigned integers: the
# unsigned ones are their signed twins of the same width, bit for bit.
SCALARS = {
    "int": ("integer", "c_int"), "int32_t": ("integer", "c_int32_t"),
    "uint32_t": ("integer", "c_int32_t"), "int64_t": ("integer", "c_int64_t"),
    "uint64_t": ("integer", "c_int64_t"), "size_t": ("integer", "c_size_t"),
    "float": ("real", "c_float"), "double": ("real", "c_double"),
    "kestrel_stream": ("type", "c_ptr"), "void": ("integer", "c_int8_t"),
}


def declaration(c_type, name):
    """(Fortran declaration, kind) of a parameter of C type c_type."""
    const = c_type.startswith("const ")
    base = c_type.removeprefix("const ").rstrip(" *")
    if base not in SCALARS:
        sys.exit(f"{STREAM_HEADER.name}: no Fortran form for the parameter type {c_type}")
    family, kind = SCALARS[base]
    if not c_type.endswith("*"):
        return f"{family}({kind}), value :: {name}", kind
    if base == "size_t":  # a size_t * is the one count a function writes back
        return f"{family}({kind}), intent(out) :: {name}", kind
    return f"{family}({kind}), intent({'in' if const else 'inout'}) :: {name}(*)", kind


def functions(text):
    """(result C type, name, [(C type, parameter name)]) of every function."""
    for result, name, parameters in re.findall(
            r"KESTREL_STREAM_API\s+([^;(]*?)\s*\b(\w+)\s*\(([^)]*)\);", text):
        pairs = []
        for parameter in parameters.split(","):
            parameter = " ".join(parameter.split())
            if parameter == "void":
                continue
            match = re.fullmatch(r"(.*?)\s*\b(\w+)", parameter)
            if not match:
                sys.exit(f"{STREAM_HEADER.name}: {name} has an unnamed parameter")
            pairs.append((match.group(1), match.group(2)))
        yield " ".join(result.split()), name, pairs


# Fortran names are not case-sensitive: a function whose name is that of a
# constant takes another.
FORTRAN_NAMES = {"kestrel_variant_auto": "kestrel_auto_variant"}


def interface(result, c_name, parameters, constant_names):
    """The lines of one bind(C) interface."""
    name = FORTRAN_NAMES.get(c_name, c_name)
    if name.lower() in constant_names:
        sys.exit(f"{c_name} is the Fortran name of a constant: add it to FORTRAN_NAMES")
    names = ", ".join(parameter for _, parameter in parameters)
    kinds, body = [], []
    for c_type, parameter in parameters:
        line, kind = declaration(c_type, parameter)
        body.append(f"  {line}")
        kinds.append(kind)
    if result == "void":
        head, end = "subroutine", "end subroutine"
    else:
        head, end = "function", "end function"
        kind = {"int": "c_int", "kestrel_stream": "c_ptr", "const char *": "c_ptr"}.get(result)
        if kind is None:
            sys.exit(f"{STREAM_HEADER.name}: no Fortran form for the result type {result}")
        family = "type" if kind == "c_ptr" else "integer"
        body.append(f"  {family}({kind}) :: {name}")
        kinds.append(kind)
    imports = ", ".join(sorted(set(kinds), key=kinds.index))
    lines = [f"{head} {name}({names}) &", f"    bind(C, name='{c_name}')"]
    if imports:
        lines.append(f"  import :: {imports}")
    return lines + body + [end]


def render_codes():
    lines = [
        "! Generated from include/kestrel_codes.h by tools/gen_fortran.py; regenerate:",
        f"!   {COMMAND}",
    ]
    lines += [f"integer(c_int), parameter :: {name} = {value}"
              for name, value in constants(CODES_HEADER.read_text())]
    return "\n".join(lines) + "\n"


def render_interfaces():
    lines = [
        "! Generated from include/kestrel_stream.h by tools/gen_fortran.py; regenerate:",
        f"!   {COMMAND}",
        "! One interface per function of the header, in its order; the header",
        "! documents each.  Included inside the module's interface block.",
    ]
    lines += [f"! {c_name} is {name} here: Fortran's names ignore case, and a constant has it."
              for c_name, name in FORTRAN_NAMES.items()]
    constant_names = {name.lower() for name, _ in constants(CODES_HEADER.read_text())}
    for function in functions(STREAM_HEADER.read_text()):
        lines += interface(*function, constant_names)
    return "\n".join(lines) + "\n"


def main():
    outputs = [(CODES, render_codes()), (INTERFACES, render_interfaces())]
    if sys.argv[1:] == ["--check"]:
        stale = [path for path, text in outputs
                 if not path.exists() or path.read_text() != text]
        for path in stale:
            print(f"{path.relative_to(ROOT)} is stale: run {COMMAND}")
        if stale:
            sys.exit(1)
        print("the Fortran module's generated parts are current")
    else:
        for path, text in outputs:
            path.write_text(text)


if __name__ == "__main__":
    main()
