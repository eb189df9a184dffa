#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the Python package with pip into a directory (offline, linked with
# the library of this build) and runs its tests there with pytest, then
# again on sse2 (but the slow dask and typing tests): numpy's values must
# come out of every variant.  Given a COMMAND, it runs that command with the
# package importable instead (the API reference's Python page).
# usage: python_package.sh PYTHON LIBRARY_DIR SOURCE_DIR TARGET_DIR [COMMAND...]
set -eu
python=$1 library=$(cd "$2" && pwd) source=$(cd "$3" && pwd) target=$4
shift 4
rm -rf "$target"
KESTREL_LIBRARY_DIR=$library "$python" -m pip install --quiet --no-build-isolation --no-deps \
  --no-index --root-user-action=ignore --target "$target" "$source/python"
if [ $# -gt 0 ]; then
  PYTHONPATH=$(cd "$target" && pwd) exec "$@"
fi
cd "$target"
PYTHONPATH=$(pwd) "$python" -m pytest -q -p no:cacheprovider "$source/python/tests"
KESTREL_VARIANT=sse2 PYTHONPATH=$(pwd) "$python" -m pytest -q -p no:cacheprovider \
  -k "not dask and not typed" "$source/python/tests"
