#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The quality check of CI: SmallCrush on the raw words of mt19937, rand0 and
# philox4x32_10, on 64 interleaved philox4x32_10 streams of consecutive
# stream ids, and on mt19937's normal doubles through the normal
# distribution function;
# the set of failed tests must equal the committed one in
# tools/quality/expected/ (the seeds are fixed, so the outcome is too).
#
#   tools/quality/ci_check.sh TESTU01-ARCHIVE CACHE-DIR [KESTREL-TOOL]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
kestrel=${3:-$here/../../build/cli/kestrel}
"$here/build.sh" --testu01 "$1" --cache "$2"
status=0
for source in mt19937 rand0 mt19937:normal-double philox4x32_10 philox4x32_10:streams64; do
  name=smallcrush-${source/:/-}
  log=$(mktemp)
  "$here/run.sh" --cache "$2" --kestrel "$kestrel" "$source" smallcrush > "$log" 2>&1 || {
    cat "$log"; echo "FAILED: $name did not run"; exit 1; }
  if diff <(grep '^FAIL' "$log" | cut -f2,3) "$here/expected/$name.txt"; then
    echo "$name: failed tests as committed ($(wc -l < "$here/expected/$name.txt"))"
  else
    echo "FAILED: $name: the failed tests differ from tools/quality/expected/$name.txt (< now, > committed)"
    status=1
  fi
  rm -f "$log"
done
exit $status
