#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The README shows each compiled example exactly as it is.
# usage: check_readme.sh README EXAMPLE...
set -eu
python3 - "$@" <<'PY'
import sys
readme = open(sys.argv[1]).read()
for path in sys.argv[2:]:
    if open(path).read() not in readme:
        sys.exit(f"{sys.argv[1]} does not show {path} as it is")
    print(f"{sys.argv[1]} shows {path}")
PY
