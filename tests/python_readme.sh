#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs the README's Python commands (but the first, which installs Debian's
# packages) in a fresh copy of the source tree, with the library of this
# build, and its Python example; then imports the package from three
# folders and checks that `pip wheel` makes a wheel that carries the library.
# usage: python_readme.sh LIBRARY_DIR SOURCE_DIR WORK_DIR
set -eu
library=$(cd "$1" && pwd) source=$(cd "$2" && pwd) work=$3
rm -rf "$work"
mkdir -p "$work/tree" "$work/elsewhere"
work=$(cd "$work" && pwd)
# The fresh copy: the files git knows, committed or not (no build output);
# outside a git checkout, the tree without its build folders.
if git -C "$source" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 tar -cf -) | (cd "$work/tree" && tar -xf -)
else
  (cd "$source" && tar -cf - --exclude='./build*' --exclude=./.venv \
    --exclude=./python/build .) | (cd "$work/tree" && tar -xf -)
fi
commands=$(awk '/tests\/python_readme.sh/ { block = 1; next }
                block && /^```sh/ { inside = 1; next }
                inside && /^```/ { exit }
                inside { print }' "$source/README.md" | tail -n +2)
[ -n "$commands" ] || { echo "README: no Python commands found" >&2; exit 1; }
cd "$work/tree"
echo "$commands"
KESTREL_LIBRARY_DIR=$library sh -eux -c "$commands"
# The README's Python example after them, as it is.
example=$(awk '/tests\/python_readme.sh/ { block = 1; next }
               block && /^```python/ { inside = 1; next }
               inside && /^```/ { exit }
               inside { print }' "$source/README.md")
[ -n "$example" ] || { echo "README: no Python example found" >&2; exit 1; }
(cd "$work/elsewhere" && "$work/tree/.venv/bin/python" -c "$example")
# Not shadowed by the source tree, wherever the interpreter starts.
for folder in "$work/tree" "$work/tree/python" "$work/elsewhere"; do
  (cd "$folder" && "$work/tree/.venv/bin/python" -c "import kestrel, sys
assert kestrel.__file__.startswith(sys.prefix), kestrel.__file__")
done
KESTREL_LIBRARY_DIR=$library "$work/tree/.venv/bin/pip" wheel --quiet --no-build-isolation \
  --no-deps -w "$work/wheels" ./python
"$work/tree/.venv/bin/python" - "$work/wheels" <<'PY'
import glob, sys, zipfile
wheel, = glob.glob(sys.argv[1] + "/kestrel-*.whl")
names = zipfile.ZipFile(wheel).namelist()
for part in ["kestrel/libkestrel.so.", "kestrel/_kestrel.", "kestrel/py.typed",
             "kestrel/_kestrel.pyi", "kestrel/dask.py"]:
    assert any(n.startswith(part) for n in names), (part, names)
metadata = zipfile.ZipFile(wheel).read(next(n for n in names if n.endswith("METADATA"))).decode()
assert "License: Apache-2.0" in metadata, metadata
print("wheel", wheel.rsplit("/", 1)[1], "carries the library")
PY
