#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The facts that several files state, checked against their one source.

The variants and their instruction sets come from CMake (KESTREL_VARIANTS and
KESTREL_FLAGS_<variant>, passed as arguments); the operations from
include/kestrel_operations.h.  Every other copy must agree:
  - the variant list of include/kestrel_codes.h (KESTREL_VARIANTS),
  - the target attributes of include/kestrel.h's declarations,
  - the processor checks of tests/run_if_supported.sh, tests/support/processor.h,
    src/stream/stream.cpp and examples/first_blocks.c, and the targets of tests/windows/dll_test.cpp,
  - the count of operations in kestrel_operations.h's first comment and the
    count of vector functions in README.md,
  - the vector functions of tests/expected_exports.txt.

usage: check_facts.py SOURCE_DIR VARIANT "FLAGS" [VARIANT "FLAGS" ...]
"""
import re
import sys
from pathlib import Path


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def expect(what, actual, expected):
    if actual != expected:
        fail(f"{what}: {actual!r}, but CMake says {expected!r}")


def main():
    root = Path(sys.argv[1])
    pairs = sys.argv[2:]
    if not pairs or len(pairs) % 2:
        fail("usage: check_facts.py SOURCE_DIR VARIANT FLAGS [VARIANT FLAGS ...]")
    variants = pairs[0::2]
    # -mX: feature X; -mno-X: feature no-X; other flags (warnings) say nothing.
    features = {}
    for variant, flags in zip(pairs[0::2], pairs[1::2]):
        features[variant] = [f[2:] for f in flags.split() if f.startswith("-m")]
    wanted = {v: {f for f in fs if not f.startswith("no-")} for v, fs in features.items()}

    def read(path):
        return (root / path).read_text()

    codes = read("include/kestrel_codes.h")
    body = re.search(r"#define KESTREL_VARIANTS\(X\)(.*?)\n\n", codes, re.S).group(1)
    listed = re.findall(r"X\((\w+), (\w+), (\d+), (\d+)\)", body)
    expect("kestrel_codes.h KESTREL_VARIANTS", [name for _, name, _, _ in listed], variants)
    vector_bytes = {name: int(size) for _, name, _, size in listed}

    header = read("include/kestrel.h")
    for variant in variants:
        decl = re.search(r"#define KESTREL_DECL_%s\b(.*?)KESTREL_VISIBLE" % variant, header, re.S)
        if decl is None:
            fail(f"kestrel.h has no KESTREL_DECL_{variant}")
        target = re.search(r'target\("([^"]*)"\)', decl.group(1))
        if vector_bytes[variant] == 16:
            # 128-bit blocks travel as the baseline processor passes them:
            # the declarations need no target.
            if target is not None:
                fail(f"kestrel.h KESTREL_DECL_{variant} has a target attribute")
        else:
            expect(f"kestrel.h KESTREL_DECL_{variant} target",
                   sorted(target.group(1).split(",")) if target else [],
                   sorted(features[variant]))

    runner = read("tests/run_if_supported.sh")
    processor = read("tests/support/processor.h")
    for variant in variants:
        case = re.search(r'^\s*%s\) needed="([^"]*)"' % variant, runner, re.M)
        expect(f"run_if_supported.sh {variant}", set(case.group(1).split()) if case else set(),
               wanted[variant])
        check = re.search(r"processor_runs_%s\(\) \{(.*?)\}" % variant, processor, re.S)
        expect(f"processor.h processor_runs_{variant}",
               set(re.findall(r'__builtin_cpu_supports\("([^"]+)"\)', check.group(1)))
               if check else set(), wanted[variant])

    stream = read("src/stream/stream.cpp")
    for variant in variants:
        compiled = re.search(r"#define KESTREL_COMPILED_WITH_%s \\?\s*\((.*?)\)\n" % variant,
                             stream, re.S)
        expect(f"src/stream/stream.cpp KESTREL_COMPILED_WITH_{variant}",
               set(re.findall(r"Feature::(\w+)", compiled.group(1))) if compiled else set(),
               wanted[variant])

    example = read("examples/first_blocks.c")
    for target, variant in re.findall(
            r'__attribute__\(\(target\("([^"]*)"\)\)\) static double run_(\w+)\(', example):
        expect(f"first_blocks.c run_{variant} target", set(target.split(",")),
               set(features[variant]))
    for condition, variant in re.findall(r'if \(([^{]*)\) \{\s*variant = "(\w+)"', example):
        expect(f"first_blocks.c check for {variant}",
               set(re.findall(r'__builtin_cpu_supports\("([^"]+)"\)', condition)), wanted[variant])
    dll_test = read("tests/windows/dll_test.cpp")
    for variant, target in re.findall(
            r'#define KT_VARIANT (\w+)\n#define KT_TARGET __attribute__\(\(target\("([^"]*)"\)\)\)',
            dll_test):
        expect(f"windows/dll_test.cpp {variant} target", set(target.split(",")), wanted[variant])

    operations_header = read("include/kestrel_operations.h")
    operations = re.findall(
        r"^\s*KESTREL_(?:OP\(\w+|ENGINE_BLOCK\(\w+, \d+|DISTRIBUTION_BLOCK\(\w+, \d+|"
        r"SINGLE_VALUE\(\w+, \w+|SAME_AS_BLOCK1\(\w+, \w+), (\w+)",
        operations_header.split("#define KESTREL_OPERATIONS", 1)[1], re.M)
    stated = re.search(r"The (\d+) operations", operations_header)
    expect("kestrel_operations.h's count of operations", int(stated.group(1)) if stated else None,
           len(operations))
    readme = re.search(r"exports the (\d+) vector functions", read("README.md"))
    expect("README.md's count of vector functions", int(readme.group(1)) if readme else None,
           len(operations) * len(variants))

    exported = {line.strip() for line in read("tests/expected_exports.txt").splitlines()
                if line.startswith("__regcall3__")}
    listed = {f"__regcall3__kestrel_{v}_{op}" for v in variants for op in operations}
    if exported != listed:
        fail("tests/expected_exports.txt's vector functions differ from the operation list: "
             f"missing {sorted(listed - exported)}, extra {sorted(exported - listed)}")
    print(f"{len(variants)} variants, {len(operations)} operations: every copy agrees")


main()
