#!/bin/sh
# Fails when a committed generated file differs from what its generator
# writes now.
# usage: check_generated.sh FILE COMMAND...   (run from the project root)
set -eu
file=$1
shift
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
"$@" > "$fresh"
if ! cmp -s "$fresh" "$file"; then
  echo "$file is stale; regenerate it with: $* > $file"
  diff "$file" "$fresh" | head -20
  exit 1
fi
echo "$file is up to date"
