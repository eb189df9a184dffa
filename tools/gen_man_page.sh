#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Writes docs/kestrel.1 from the tool's own option descriptions:
#   tools/gen_man_page.sh build/cli/kestrel
# (the ctest `cli_man_page` fails when the committed page differs).
set -eu
if [ $# -ne 1 ]; then
  echo "usage: tools/gen_man_page.sh PATH-TO-kestrel" >&2
  exit 2
fi
"$1" --man > "$(dirname "$0")/../docs/kestrel.1"
