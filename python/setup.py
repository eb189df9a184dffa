# SPDX-License-Identifier: Apache-2.0
"""Builds the kestrel package: the _kestrel extension, linked with the
library, which is copied beside it (so a wheel carries it).

The library comes from, in this order: the directory KESTREL_LIBRARY_DIR
names; the source tree's own CMake build directory build/ (brought up to
date, unless it is a sanitizer build, whose library Python cannot load);
a build of its own in build-python/.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from distutils.ccompiler import new_compiler
from distutils.errors import CompileError
from distutils.sysconfig import customize_compiler

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = Path(__file__).resolve().parent
root = here.parent


def project_version():
    text = (root / "CMakeLists.txt").read_text()
    return re.search(r"project\(kestrel VERSION (\S+)", text).group(1)


def fail(message):
    sys.stderr.write(f"\nkestrel: {message}\n\n")
    raise SystemExit(1)


def reusable_build(build):
    cache = build / "CMakeCache.txt"
    return cache.is_file() and "-fsanitize" not in cache.read_text()


def built_library():
    """The directory holding libkestrel.so."""
    given = os.environ.get("KESTREL_LIBRARY_DIR")
    if given:
        if not (Path(given) / "libkestrel.so").exists():
            fail(f"KESTREL_LIBRARY_DIR={given} holds no libkestrel.so")
        return Path(given).resolve()
    build = root / "build"
    if not reusable_build(build):
        build = root / "build-python"
        subprocess.check_call(["cmake", "-S", str(root), "-B", str(build), "-G", "Ninja",
                               "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_C_COMPILER=clang",
                               "-DCMAKE_CXX_COMPILER=clang++", "-DKESTREL_BUILD_TESTS=OFF"])
    subprocess.check_call(["cmake", "--build", str(build), "--target", "kestrel"])
    return build


class BuildWithLibrary(build_ext):
    def run(self):
        try:
            import numpy  # noqa: F401  (the extension needs it at run time only)
        except ImportError:
            fail("numpy is missing: install Debian's python3-numpy "
                 "(tools/install-dependencies.sh), and make the venv with --system-site-packages")
        probe = Path(self.build_temp) / "pybind11_probe.cpp"
        probe.parent.mkdir(parents=True, exist_ok=True)
        probe.write_text("#if !__has_include(<pybind11/pybind11.h>)\n#error no pybind11\n#endif\n")
        compiler = new_compiler()
        customize_compiler(compiler)
        try:
            compiler.compile([str(probe)], output_dir=self.build_temp)
        except CompileError:
            fail("pybind11's headers are missing: install Debian's pybind11-dev "
                 "(tools/install-dependencies.sh)")
        library_dir = built_library()
        for extension in self.extensions:
            extension.library_dirs.append(str(library_dir))
        super().run()
        # libkestrel.so links to the file named by the soname.
        soname = os.readlink(library_dir / "libkestrel.so")
        package = Path(self.build_lib) / "kestrel"
        shutil.copy2(library_dir / soname, package / soname)


setup(
    version=project_version(),
    package_dir={"": "src"},
    packages=["kestrel"],
    package_data={"kestrel": ["py.typed", "*.pyi"]},
    ext_modules=[Extension(
        "kestrel._kestrel", ["ext/_kestrel.cpp"],
        include_dirs=[str(root / "include")], libraries=["kestrel"],
        runtime_library_dirs=["$ORIGIN"], language="c++",
        extra_compile_args=["-std=c++17", "-O2", "-fvisibility=hidden", "-ffp-contract=off"])],
    cmdclass={"build_ext": BuildWithLibrary},
)
