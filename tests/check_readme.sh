#!/bin/sh
# The README shows the compiled calling example exactly as it is.
# usage: check_readme.sh README EXAMPLE
set -eu
python3 - "$1" "$2" <<'PY'
import sys
readme, example = (open(path).read() for path in sys.argv[1:3])
if example not in readme:
    sys.exit(f"{sys.argv[1]} does not show {sys.argv[2]} as it is")
print(f"{sys.argv[1]} shows {sys.argv[2]}")
PY
