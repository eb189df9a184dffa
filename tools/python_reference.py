#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The Python part of the API reference: a page of the installed package's
docstrings, read by introspection (as help() reads them), for Doxygen.

  tools/python_reference.py OUT.md   (with the package importable, e.g. PYTHONPATH)

Every public name of the package (its __all__, the public functions, classes,
methods and properties of its public modules) must have a docstring: the
script names each one without and exits with status 1.
"""
import importlib
import inspect
import pkgutil
import re
import sys

PACKAGE = "kestrel"


def public(name):
    return not name.startswith("_")


def members(cls):
    """(name, object) of a class's public methods and properties, its own
    and inherited from the package's classes, in source order where known."""
    seen = {}
    for klass in reversed(cls.__mro__):
        if klass is object or not getattr(klass, "__module__", "").startswith(PACKAGE):
            continue
        for name, value in vars(klass).items():
            if public(name) or name == "__init__":
                seen[name] = value
    return [(n, v) for n, v in seen.items()
            if callable(v) or isinstance(v, (property, staticmethod, classmethod))
            or type(v).__name__ in ("instancemethod", "builtin_function_or_method")]


def doc_of(value):
    """The docstring, or None where there is none or only the signature that
    pybind11 writes of itself."""
    if isinstance(value, (staticmethod, classmethod)):
        value = value.__func__
    doc = inspect.getdoc(value)
    if doc and "\n" not in doc.strip() and doc.strip().endswith(")") or doc and re.match(
            r"^\w+\(.*\) -> [\w.\[\], ]+$", doc.strip()):
        return None
    return doc


def signature(name, value):
    target = value.__func__ if isinstance(value, (staticmethod, classmethod)) else value
    if isinstance(target, property):
        return name
    try:
        return name + str(inspect.signature(target))
    except (TypeError, ValueError):
        doc = inspect.getdoc(target) or ""
        first = doc.split("\n", 1)[0]
        return first if first.startswith(name + "(") else name + "(...)"


def main(out_path):
    package = importlib.import_module(PACKAGE)
    modules = [package] + [importlib.import_module(f"{PACKAGE}.{m.name}")
                           for m in pkgutil.iter_modules(package.__path__) if public(m.name)]
    missing = []
    lines = ["# Python package kestrel {#python_reference}", "",
             "Written by `tools/python_reference.py` from the docstrings of the "
             "installed package (`help(kestrel)` shows the same).", ""]
    for module in modules:
        names = getattr(module, "__all__", None) or [n for n in vars(module) if public(n)]
        lines += [f"## Module {module.__name__}", "", inspect.getdoc(module) or "", ""]
        if not inspect.getdoc(module):
            missing.append(module.__name__)
        for name in names:
            value = getattr(module, name)
            if inspect.ismodule(value) or not (inspect.isclass(value) or callable(value)):
                continue
            if module is not package and getattr(value, "__module__", "") != module.__name__:
                continue  # documented where it is defined
            qualified = f"{module.__name__}.{name}"
            doc = doc_of(value)
            if not doc:
                missing.append(qualified)
            if inspect.isclass(value):
                lines += [f"### class {qualified}", "", "```", doc or "", "```", ""]
                for member, member_value in members(value):
                    member_doc = doc_of(member_value)
                    if member == "__init__" and member_doc == object.__init__.__doc__:
                        continue  # the class's docstring says how to make one
                    if not member_doc and member != "__init__":
                        missing.append(f"{qualified}.{member}")
                    lines += [f"#### {signature(member, member_value)}", "", "```",
                              member_doc or "", "```", ""]
            else:
                lines += [f"### {signature(qualified, value)}", "", "```", doc or "", "```", ""]
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    if missing:
        for name in missing:
            print(f"{out_path}: error: the Python name {name} has no docstring", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
