#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs a Windows program under Debian's wine64 without Wine's own messages:
#   tools/wine.sh PROGRAM.exe [ARGUMENTS...]
# Wine's debug channels are off, and its prefix ($WINEPREFIX, by default
# ~/.wine) is made quietly on first use (wineboot's notes on the missing
# display, the 32-bit half and the prefix it creates go to /dev/null).  The
# program's own output and exit status are kept.
set -eu
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "no $wine: tools/install-dependencies.sh --wine" >&2; exit 127; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
prefix=${WINEPREFIX:-$HOME/.wine}
if [ ! -f "$prefix/system.reg" ]; then
  "$wine" wineboot --init > /dev/null 2>&1 || true
fi
exec "$wine" "$@"
