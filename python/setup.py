# SPDX-License-Identifier: Apache-2.0
"""Builds the kestrel package: the library from the enclosing source tree (or
takes the one in the directory KESTREL_LIBRARY_DIR names), the _kestrel
extension linked with it, and the library copied beside the extension."""
import os
import re
import shutil
import subprocess
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = Path(__file__).resolve().parent
root = here.parent


def project_version():
    text = (root / "CMakeLists.txt").read_text()
    return re.search(r"project\(kestrel VERSION (\S+)", text).group(1)


def built_library():
    """The directory holding libkestrel.so, built here unless given."""
    given = os.environ.get("KESTREL_LIBRARY_DIR")
    if given:
        return Path(given).resolve()
    build = root / "build-python"
    subprocess.check_call(["cmake", "-S", str(root), "-B", str(build), "-G", "Ninja",
                           "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_C_COMPILER=clang",
                           "-DCMAKE_CXX_COMPILER=clang++", "-DKESTREL_BUILD_TESTS=OFF"])
    subprocess.check_call(["cmake", "--build", str(build), "--target", "kestrel"])
    return build


class BuildWithLibrary(build_ext):
    def run(self):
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
    packages=["kestrel"],
    ext_modules=[Extension(
        "kestrel._kestrel", ["src/kestrel_module.cpp"],
        include_dirs=[str(root / "include")], libraries=["kestrel"],
        runtime_library_dirs=["$ORIGIN"], language="c++",
        extra_compile_args=["-std=c++17", "-O2", "-fvisibility=hidden"])],
    cmdclass={"build_ext": BuildWithLibrary},
)
